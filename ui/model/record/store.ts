// The study store: the one state container of the page. Loads the study record
// from persistent storage, validates it field by field, notifies observers on
// every change and writes the whole record back 160 ms after the last change.
// A write the storage refuses is never taken for done: the storage keeps the
// last record it took, the store says so (saveFailed) and tries again at the
// next change. A restore changes the record only once it is stored.
import { createStore } from "zustand/vanilla";
import { createActions, type StoreActions } from "./actions";
import {
  boundedUnknown,
  depthOf,
  MAX_BACKUP_CHARS,
  MAX_BACKUP_DEPTH,
  MAX_RECORD_CHARS,
} from "./recordBounds";
import { createReadable } from "../readable";
import type { PreparedRestore, RestoreOutcome, StoreCore } from "./storeCore";
import {
  isPlainObject,
  readSettings,
  settingsObject,
  systemLanguage,
  defaultSettings,
  SETTINGS_FIELDS,
  type Language,
  type Settings,
} from "./studyRecord";

export const STORAGE_KEY = "nurvela.settings.v15";
const SAVE_DELAY_MS = 160;

export interface StorageLike {
  getItem(key: string): string | null;
  /** Throws when the text is not stored (quota, storage unavailable). */
  setItem(key: string, value: string): void;
  /**
   * As setItem, then resolves once every copy kept beyond the page has the
   * text too (false when one refused it). Without it the page's storage is
   * the only copy.
   */
  setItemKept?(key: string, value: string): Promise<boolean>;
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

const KNOWN_FIELDS: ReadonlySet<string> = new Set(SETTINGS_FIELDS);

/** Progress a restore would replace: marks, schedule, review history, playlists, memorised surahs. */
function holdsProgress(s: Settings): boolean {
  return (
    Object.keys(s.fragileVerses).length > 0 ||
    Object.keys(s.masteredVerses).length > 0 ||
    Object.keys(s.srs).length > 0 ||
    Object.keys(s.reviewLog).length > 0 ||
    s.playlists.length > 0 ||
    s.memorizedSurahs.length > 0
  );
}

/** The stored text: the record's fields in order, then the members carried along. */
function recordText(state: Settings, carried: Record<string, unknown>): string {
  const out: Record<string, unknown> = { ...settingsObject(state), ...carried };
  if (state.currentVerseKey === undefined) delete out.currentVerseKey;
  return JSON.stringify(out);
}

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
  // Members this version does not know are carried along on every save, within bounds.
  let carried: Record<string, unknown> = stored ? boundedUnknown(stored, KNOWN_FIELDS) : {};
  const api = createStore<Settings>(() =>
    stored ? readSettings(stored, language) : defaultSettings(language()),
  );

  let pendingSave: ReturnType<typeof setTimeout> | null = null;
  // While a restore waits for its copies, saves wait for it.
  let restoring = false;
  let changedWhileRestoring = false;
  const saveFailed = createReadable(false);

  const write = () => {
    pendingSave = null;
    // The restore writes the record that comes out of it either way.
    if (restoring) {
      changedWhileRestoring = true;
      return;
    }
    let text: string;
    try {
      text = recordText(api.getState(), carried);
    } catch {
      // Only the members carried along can be beyond writing: the record goes on without them.
      carried = {};
      try {
        text = recordText(api.getState(), carried);
      } catch {
        saveFailed.set(true);
        return;
      }
    }
    try {
      storage.setItem(STORAGE_KEY, text);
    } catch {
      // Storage full or unavailable: it keeps the last record it took; the next change tries again.
      saveFailed.set(true);
      return;
    }
    saveFailed.set(false);
  };

  const restore = async (settings: Settings, unknown: Record<string, unknown>, text: string) => {
    if (restoring) return "unsaved" as const;
    changedWhileRestoring = pendingSave !== null;
    if (pendingSave !== null) {
      clearTimeout(pendingSave);
      pendingSave = null;
    }
    restoring = true;
    let kept: boolean | "refused";
    try {
      if (storage.setItemKept) kept = await storage.setItemKept(STORAGE_KEY, text);
      else {
        storage.setItem(STORAGE_KEY, text);
        kept = true;
      }
    } catch {
      kept = "refused";
    }
    restoring = false;
    if (kept !== true) {
      // The page's storage took the restored text but a copy did not: the current record goes back.
      if (kept === false || changedWhileRestoring) write();
      return "unsaved" as const;
    }
    carried = unknown;
    api.setState(settings, true);
    saveFailed.set(false);
    return "restored" as const;
  };

  const prepareRestore = (text: string): PreparedRestore | null => {
    if (text.length > MAX_BACKUP_CHARS) return null;
    let parsed: unknown;
    try {
      parsed = JSON.parse(text);
    } catch {
      return null;
    }
    if (depthOf(parsed, MAX_BACKUP_DEPTH) > MAX_BACKUP_DEPTH) return null;
    const candidate =
      isPlainObject(parsed) && parsed.settings !== undefined && parsed.settings !== null
        ? parsed.settings
        : parsed;
    if (!isPlainObject(candidate)) return null;
    // Another program's JSON holds none of the record's fields.
    if (!SETTINGS_FIELDS.some((field) => Object.hasOwn(candidate, field))) return null;
    const settings = readSettings(candidate, language);
    const unknown = boundedUnknown(candidate, KNOWN_FIELDS);
    let stored: string;
    try {
      stored = recordText(settings, unknown);
    } catch {
      return null;
    }
    if (stored.length > MAX_RECORD_CHARS) return null;
    return {
      replacesProgress: holdsProgress(api.getState()),
      apply: () => restore(settings, unknown, stored),
    };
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
    prepareRestore,
    importData(text): Promise<RestoreOutcome> {
      const prepared = prepareRestore(text);
      return prepared ? prepared.apply() : Promise.resolve("invalid");
    },
    saveFailed: {
      get: saveFailed.getState,
      getState: saveFailed.getState,
      getInitialState: saveFailed.getInitialState,
      subscribe: saveFailed.subscribe,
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
