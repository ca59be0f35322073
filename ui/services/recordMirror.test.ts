import { describe, expect, it } from "vitest";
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
    await restoreRecordFromHost(storage, KEY, host);
    expect(storage.getItem(KEY)).toBe(expected);
    expect(asked).toEqual([sent]);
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

  it("outside the host writes only the page's storage", () => {
    const storage = memory();
    const { host, saved } = fakeHost(() => "", false);
    mirroredStorage(storage, KEY, host).setItem(KEY, "{}");
    expect(saved).toEqual([]);
    expect(storage.getItem(KEY)).toBe("{}");
  });
});
