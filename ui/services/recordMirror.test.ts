import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createStudyStore } from "../model/record/store";
import { MemoryStorage } from "../testing/memoryStorage";
import { mirroredStorage, restoreRecordFromHost, type MirrorHost } from "./recordMirror";

const KEY = "nurvela.settings.v15";

function memory(initial: Record<string, string> = {}, failWrites = false) {
  const data = new Map(Object.entries(initial));
  return {
    data,
    getItem: (k: string) => data.get(k) ?? null,
    setItem(k: string, v: string) {
      if (failWrites) throw new Error("quota");
      data.set(k, v);
    },
  };
}

function fakeHost(answer: (own: string) => Promise<string> | string, inside = true) {
  const saved: string[] = [];
  const asked: string[] = [];
  const host: MirrorHost = {
    insideShell: () => inside,
    saveRecord: async (t) => {
      saved.push(t);
      return true;
    },
    recordAtStart: async (own) => {
      asked.push(own);
      return answer(own);
    },
  };
  return { host, saved, asked };
}

describe("restoreRecordFromHost", () => {
  it.each([
    ["no own record, the host has one", {}, '{"theme":"rawda"}', '{"theme":"rawda"}', ""],
    ["own record replaced by the host's", { [KEY]: '{"a":1}' }, '{"a":2}', '{"a":2}', '{"a":1}'],
    ["the host keeps the page's own", { [KEY]: '{"a":1}' }, "", '{"a":1}', '{"a":1}'],
    ["the host answers the same text", { [KEY]: '{"a":1}' }, '{"a":1}', '{"a":1}', '{"a":1}'],
    ["no record anywhere", {}, "", null, ""],
  ])("%s", async (_what, initial, answer, expected, sent) => {
    const storage = memory(initial as Record<string, string>);
    const { host, asked } = fakeHost(() => answer);
    expect(await restoreRecordFromHost(storage, KEY, host)).toBeNull();
    expect(storage.getItem(KEY)).toBe(expected);
    expect(asked).toEqual([sent]);
  });

  it("answers the host's copy when the page's storage refuses it, leaving the page's own in place", async () => {
    const storage = memory({ [KEY]: '{"a":1}' }, true);
    const { host } = fakeHost(() => '{"a":2}');
    expect(await restoreRecordFromHost(storage, KEY, host)).toBe('{"a":2}');
    expect(storage.getItem(KEY)).toBe('{"a":1}');
  });

  it("does nothing outside the host", async () => {
    const storage = memory({ [KEY]: '{"a":1}' });
    const { host, asked } = fakeHost(() => '{"a":2}', false);
    await restoreRecordFromHost(storage, KEY, host);
    expect(storage.getItem(KEY)).toBe('{"a":1}');
    expect(asked).toEqual([]);
  });

  it("goes on with the page's own record when the host fails or does not answer", async () => {
    for (const answer of [() => Promise.reject("x"), () => new Promise<string>(() => {})]) {
      const storage = memory({ [KEY]: '{"a":1}' });
      const { host } = fakeHost(answer);
      await restoreRecordFromHost(storage, KEY, host, 20);
      expect(storage.getItem(KEY)).toBe('{"a":1}');
    }
  });
});

describe("mirroredStorage", () => {
  it("hands every write of the record to the host, and only that key", () => {
    const storage = memory();
    const { host, saved } = fakeHost(() => "");
    const s = mirroredStorage(storage, KEY, host);
    s.setItem(KEY, '{"a":1}');
    s.setItem("other", "x");
    s.setItem(KEY, '{"a":2}');
    expect(saved).toEqual(['{"a":1}', '{"a":2}']);
    expect(s.getItem(KEY)).toBe('{"a":2}');
  });

  it("still hands the record over when the page's storage refuses it, and reports the refusal", () => {
    const { host, saved } = fakeHost(() => "");
    const s = mirroredStorage(memory({}, true), KEY, host);
    expect(() => s.setItem(KEY, '{"a":1}')).toThrow("quota");
    expect(saved).toEqual(['{"a":1}']);
  });

  it("reads the copy handed in at start until a write of the record is taken", () => {
    const storage = memory({ [KEY]: '{"a":1}', other: "o" });
    const { host } = fakeHost(() => "");
    const s = mirroredStorage(storage, KEY, host, '{"a":2}');
    expect(s.getItem(KEY)).toBe('{"a":2}');
    expect(s.getItem("other")).toBe("o");
    s.setItem(KEY, '{"a":3}');
    expect(s.getItem(KEY)).toBe('{"a":3}');
  });

  it("keeps a write: the page's storage first, then the host's answer", async () => {
    for (const [inside, answer, expected] of [
      [true, true, true],
      [true, false, false],
      [false, false, true],
    ] as const) {
      const storage = memory();
      const saved: string[] = [];
      const host: MirrorHost = {
        insideShell: () => inside,
        saveRecord: async (t) => (saved.push(t), answer),
        recordAtStart: async () => "",
      };
      const s = mirroredStorage(storage, KEY, host);
      expect(await s.setItemKept(KEY, '{"a":1}')).toBe(expected);
      expect(storage.getItem(KEY)).toBe('{"a":1}');
      expect(saved).toEqual(inside ? ['{"a":1}'] : []);
    }
    const { host, saved } = fakeHost(() => "");
    await expect(mirroredStorage(memory({}, true), KEY, host).setItemKept(KEY, "{}")).rejects.toThrow(
      "quota",
    );
    expect(saved).toEqual([]);
  });

  it("outside the host writes only the page's storage", () => {
    const storage = memory();
    const { host, saved } = fakeHost(() => "", false);
    mirroredStorage(storage, KEY, host).setItem(KEY, "{}");
    expect(saved).toEqual([]);
    expect(storage.getItem(KEY)).toBe("{}");
  });
});

// The host's mirror as the page meets it: the copy, and the hashes (here the
// texts) of every record it received; a page record it received is outdated.
function mirrorHost() {
  let copy = "";
  const seen = new Set<string>();
  const host: MirrorHost = {
    insideShell: () => true,
    async saveRecord(text) {
      seen.add(text);
      copy = text;
      return true;
    },
    async recordAtStart(own) {
      if (own === "" || own === copy) return copy;
      if (seen.has(own)) return copy;
      seen.add(own);
      copy = own;
      return own;
    },
  };
  return { host, copy: () => copy };
}

describe("a record the page's storage cannot hold", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());
  const options = { window: null, document: null, language: () => "fr" as const };

  it("is not lost at the next start: the store starts from the host's copy and keeps it", async () => {
    const pageStorage = new MemoryStorage();
    const mirror = mirrorHost();
    // First run: a record small enough for the page, then one the page's quota refuses.
    let store = createStudyStore(mirroredStorage(pageStorage, KEY, mirror.host), options);
    store.update({ theme: "rawda" });
    vi.advanceTimersByTime(160);
    await vi.runAllTimersAsync();
    pageStorage.quota = pageStorage.data.get(KEY)!.length + KEY.length + 200;
    const playlists = Array.from({ length: 20 }, (_, i) => ({ id: `p${i}`, name: "Soir", items: [] }));
    store.update({ playlists });
    vi.advanceTimersByTime(160);
    expect(store.saveFailed.get()).toBe(true);
    await vi.runAllTimersAsync();
    expect(JSON.parse(mirror.copy()).playlists).toHaveLength(20);
    store.dispose();

    // Restart: the host answers its newer copy, which the page's storage still refuses.
    const held = await restoreRecordFromHost(pageStorage, KEY, mirror.host);
    expect(held).toBe(mirror.copy());
    store = createStudyStore(mirroredStorage(pageStorage, KEY, mirror.host, held), options);
    expect(store.get().playlists).toHaveLength(20);
    // The first change must not put the page's older record over the host's copy.
    store.update({ opacity: 0.5 });
    vi.advanceTimersByTime(160);
    await vi.runAllTimersAsync();
    const copy = JSON.parse(mirror.copy());
    expect(copy.playlists).toHaveLength(20);
    expect(copy).toMatchObject({ theme: "rawda", opacity: 0.5 });
    store.dispose();
  });
});
