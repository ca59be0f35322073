// A study store over in-memory storage, for the study model's tests.
import type { Settings } from "../model/record/studyRecord";
import { createStudyStore, type StudyStore } from "../model/record/store";
import { MemoryStorage } from "./memoryStorage";

export function memoryStore(initial?: Partial<Settings>): StudyStore {
  return createStudyStore(new MemoryStorage(initial && JSON.stringify(initial)), {
    window: null,
    document: null,
    language: () => "fr",
  });
}
