// The page's storage held in memory: records what the study store writes and
// can be made to refuse writes, as a full disk or a quota would.
import { STORAGE_KEY, type StorageLike } from "../model/record/store";

export class MemoryStorage implements StorageLike {
  readonly data = new Map<string, string>();
  writes = 0;
  failWrites = false;
  /** Characters (keys and values) the storage holds at most, as the page's quota; none when null. */
  quota: number | null = null;

  /** `record`: the text of a study record already stored, if any. */
  constructor(record?: string) {
    if (record !== undefined) this.data.set(STORAGE_KEY, record);
  }
  getItem(key: string): string | null {
    return this.data.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    if (this.failWrites) throw new Error("QuotaExceededError");
    if (this.quota !== null) {
      let used = key.length + value.length;
      for (const [k, v] of this.data) if (k !== key) used += k.length + v.length;
      if (used > this.quota) throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    }
    this.writes++;
    this.data.set(key, value);
  }
  /** The stored study record, parsed; null before any write. */
  stored(): Record<string, unknown> {
    return JSON.parse(this.data.get(STORAGE_KEY) ?? "null");
  }
}
