// A study store over in-memory storage, for the study model's tests.
import type { Settings } from "../model/record/studyRecord";
import { createStudyStore, STORAGE_KEY, type StudyStore } from "../model/record/store";

export function memoryStore(initial?: Partial<Settings>): StudyStore {
  const data = new Map<string, string>();
  if (initial) data.set(STORAGE_KEY, JSON.stringify(initial));
  return createStudyStore(
    { getItem: (k) => data.get(k) ?? null, setItem: (k, v) => void data.set(k, v) },
    { window: null, document: null, language: () => "fr" },
  );
}
