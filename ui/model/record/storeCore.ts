// What every part of the study model may ask of the store: read, write,
// observe, back up. The named actions are built on it (./actions), so the
// modules that own the data see only this and not the finished store.
import type { StoreApi } from "zustand/vanilla";
import type { Readable } from "../readable";
import type { Settings } from "./studyRecord";

/** "invalid": not a backup the store can hold; "unsaved": it could not be stored, nothing changed. */
export type RestoreOutcome = "restored" | "invalid" | "unsaved";

export interface PreparedRestore {
  /** The current record holds progress the restore would replace. */
  readonly replacesProgress: boolean;
  /** Stores the restored record (every copy), and only then makes it the record. */
  apply(): Promise<RestoreOutcome>;
}

export interface StoreFlag extends Readable<boolean> {
  get(): boolean;
}

export interface StoreCore {
  /** The current record. */
  get(): Settings;
  /** Replaces the given top-level fields wholesale; validates nothing. */
  update(patch: Partial<Settings>): void;
  subscribe(listener: (state: Settings, previous: Settings) => void): () => void;
  /** Calls the listener only when that field's value changed. */
  subscribeField<K extends keyof Settings>(
    field: K,
    listener: (value: Settings[K], previous: Settings[K]) => void,
  ): () => void;
  exportData(): string;
  /** A backup's text checked and read; null when it is not one the store can hold. */
  prepareRestore(text: string): PreparedRestore | null;
  /** prepareRestore then apply, without asking. */
  importData(text: string): Promise<RestoreOutcome>;
  /** True from a save the storage refused until the next one it takes. */
  readonly saveFailed: StoreFlag;
  /** Writes a pending save now (the page is going away). */
  flush(): void;
  /** Stops listening to the page's lifecycle; a pending save is written first. */
  dispose(): void;
  /** The underlying store, for React's useStore. */
  readonly api: StoreApi<Settings>;
}
