// The host's durable copy of the study record. The web engine writes the
// page's storage to disk seconds (or minutes) after the page stores a record;
// the host's copy is on disk at once. The page hands over every record it
// stores, and at start loads the host's copy when its own record is missing,
// unreadable or one the host has since replaced. Outside the host: nothing.
import { hostRecordCopy, insideShell } from "./bridge";

interface RecordStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export interface MirrorHost {
  insideShell(): boolean;
  saveRecord(text: string): Promise<boolean>;
  /** The record to start from given the page's own ("" for none); "" keeps the page's own. */
  recordAtStart(pageText: string): Promise<string>;
}

export const hostRecordMirror: MirrorHost = {
  insideShell,
  saveRecord: (text) => hostRecordCopy.saveRecord(text),
  recordAtStart: (pageText) => hostRecordCopy.recordAtStart(pageText),
};

/** How long the start waits for the host before going on with the page's own record. */
const START_WAIT_MS = 3000;

function within<T>(promise: Promise<T>, ms: number, fallback: T): Promise<T> {
  return new Promise<T>((resolve) => {
    const timer = setTimeout(() => resolve(fallback), ms);
    promise.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      () => {
        clearTimeout(timer);
        resolve(fallback);
      },
    );
  });
}

/**
 * Before the store loads: puts the host's copy under `key` when that is the
 * record to start from. Answers that copy when the page's storage refused it
 * (too large for its quota): the store must then start from it, or its first
 * save would put the older page record over the host's newer one.
 */
export async function restoreRecordFromHost(
  storage: RecordStorage,
  key: string,
  host: MirrorHost = hostRecordMirror,
  waitMs: number = START_WAIT_MS,
): Promise<string | null> {
  if (!host.insideShell()) return null;
  let own: string | null;
  try {
    own = storage.getItem(key);
  } catch {
    own = null;
  }
  const chosen = await within(host.recordAtStart(own ?? ""), waitMs, "");
  if (typeof chosen !== "string" || chosen === "" || chosen === own) return null;
  try {
    storage.setItem(key, chosen);
    return null;
  } catch {
    return chosen;
  }
}

/**
 * The same storage, except that every write of `key` is also handed to the
 * host. `startText`, the host's copy the page's storage refused at start, is
 * what `key` reads until a write of it is taken.
 */
export function mirroredStorage(
  storage: RecordStorage,
  key: string,
  host: MirrorHost = hostRecordMirror,
  startText: string | null = null,
): RecordStorage & { setItemKept(key: string, value: string): Promise<boolean> } {
  let held = startText;
  const writePage = (k: string, value: string) => {
    storage.setItem(k, value);
    if (k === key) held = null;
  };
  return {
    getItem: (k) => (k === key && held !== null ? held : storage.getItem(k)),
    setItem(k, value) {
      try {
        writePage(k, value);
      } finally {
        // Even when the page's storage refused it, the host keeps the newest record.
        if (k === key && host.insideShell()) host.saveRecord(value).catch(() => undefined);
      }
    },
    async setItemKept(k, value) {
      // The page's storage first: when it refuses, the host is not told either.
      writePage(k, value);
      if (k !== key || !host.insideShell()) return true;
      return host.saveRecord(value).catch(() => false);
    },
  };
}
