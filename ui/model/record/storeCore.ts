// What every part of the study model may ask of the store: read, write,
// observe, back up. The named actions are built on it (./actions), so the
// modules that own the data see only this and not the finished store.
import type { StoreApi } from "zustand/vanilla";
import type { Settings } from "./studyRecord";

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
  importData(text: string): boolean;
  /** Writes a pending save now (the page is going away). */
  flush(): void;
  /** Stops listening to the page's lifecycle; a pending save is written first. */
  dispose(): void;
  /** The underlying store, for React's useStore. */
  readonly api: StoreApi<Settings>;
}
