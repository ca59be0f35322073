// The study store: the one state container of the page. Loads the study record
// from persistent storage, validates it field by field, notifies observers on
// every change and writes the whole record back 160 ms after the last change.
import { createStore } from "zustand/vanilla";
import { createActions, type StoreActions } from "./actions";
import type { StoreCore } from "./storeCore";
import {
  isPlainObject,
  readSettings,
  settingsObject,
  systemLanguage,
  defaultSettings,
  type Language,
  type Settings,
} from "./studyRecord";

export const STORAGE_KEY = "nurvela.settings.v15";
export const SAVE_DELAY_MS = 160;

export interface StorageLike {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

interface LifecycleTarget {
  addEventListener(type: string, listener: () => void): void;
  removeEventListener(type: string, listener: () => void): void;
}

export interface StoreOptions {
  /** Where pagehide is heard (the window); none outside a page. */
  window?: LifecycleTarget | null;
  /** Where visibilitychange is heard (the document); none outside a page. */
  document?: (LifecycleTarget & { visibilityState?: string }) | null;
  /** The environment's language, read for defaults and an invalid stored tafsir language. */
  language?: () => Language;
  now?: () => Date;
}

export type StudyStore = StoreCore & StoreActions;

function loadRaw(storage: StorageLike): Record<string, unknown> | null {
  let text: string | null;
  try {
    text = storage.getItem(STORAGE_KEY);
  } catch {
    return null;
  }
  if (!text) return null;
  try {
    const parsed: unknown = JSON.parse(text);
    return isPlainObject(parsed) ? parsed : {};
  } catch {
    return null;
  }
}

const pageWindow = (): LifecycleTarget | null =>
  typeof window !== "undefined" && typeof window.addEventListener === "function" ? window : null;
const pageDocument = () =>
  typeof document !== "undefined" && typeof document.addEventListener === "function" ? document : null;

export function createStudyStore(storage: StorageLike, options: StoreOptions = {}): StudyStore {
  const language = options.language ?? (() => systemLanguage());
  const now = options.now ?? (() => new Date());

  const stored = loadRaw(storage);
  // Members this version does not know are carried along on every save.
  let rawStored: Record<string, unknown> = stored ?? {};
  const api = createStore<Settings>(() =>
    stored ? readSettings(stored, language) : defaultSettings(language()),
  );

  let pendingSave: ReturnType<typeof setTimeout> | null = null;

  const write = () => {
    pendingSave = null;
    const out: Record<string, unknown> = { ...rawStored, ...settingsObject(api.getState()) };
    if (api.getState().currentVerseKey === undefined) delete out.currentVerseKey;
    try {
      storage.setItem(STORAGE_KEY, JSON.stringify(out));
    } catch {
      // Storage full or unavailable: the record stays in memory and the next change tries again.
    }
  };

  const scheduleSave = () => {
    if (pendingSave !== null) clearTimeout(pendingSave);
    pendingSave = setTimeout(write, SAVE_DELAY_MS);
  };

  const flush = () => {
    if (pendingSave === null) return;
    clearTimeout(pendingSave);
    write();
  };

  // Without this a change made in the last 160 ms before the window closes is lost.
  const win = options.window === undefined ? pageWindow() : options.window;
  const doc = options.document === undefined ? pageDocument() : options.document;
  const onVisibility = () => {
    if (doc?.visibilityState === "hidden") flush();
  };
  win?.addEventListener("pagehide", flush);
  doc?.addEventListener("visibilitychange", onVisibility);

  const core: StoreCore = {
    api,
    get: () => api.getState(),
    update(patch) {
      const next: Settings = { ...api.getState(), ...patch };
      // An explicit undefined unsets the verse key rather than storing a hole.
      if ("currentVerseKey" in patch && patch.currentVerseKey === undefined) delete next.currentVerseKey;
      api.setState(next, true);
      scheduleSave();
    },
    subscribe: (listener) => api.subscribe(listener),
    subscribeField(field, listener) {
      return api.subscribe((state, previous) => {
        if (!Object.is(state[field], previous[field])) listener(state[field], previous[field]);
      });
    },
    exportData() {
      return JSON.stringify(
        {
          app: "nurvela2",
          version: STORAGE_KEY,
          exportedAt: now().toISOString(),
          settings: settingsObject(api.getState()),
        },
        null,
        2,
      );
    },
    importData(text) {
      let parsed: unknown;
      try {
        parsed = JSON.parse(text);
      } catch {
        return false;
      }
      const candidate =
        isPlainObject(parsed) && parsed.settings !== undefined && parsed.settings !== null
          ? parsed.settings
          : parsed;
      if (!isPlainObject(candidate)) return false;
      rawStored = candidate;
      api.setState(readSettings(candidate, language), true);
      scheduleSave();
      return true;
    },
    flush,
    dispose() {
      flush();
      win?.removeEventListener("pagehide", flush);
      doc?.removeEventListener("visibilitychange", onVisibility);
    },
  };

  const store = core as StudyStore;
  Object.assign(store, createActions(store));
  return store;
}
