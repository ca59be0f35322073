import { describe, expect, it } from "vitest";
import { fakeCommands, type Handler } from "../testing/fakeCommands";
import { createContentClient } from "./contentClient";
import type { ResourceKey, TranslationClient } from "./translationClient";

function translations(maps: Partial<Record<ResourceKey, [number, string][]>>): TranslationClient {
  return {
    loadResourceSura: async (key) => new Map(maps[key] ?? []),
    loadResourceVersions: async () => new Map(),
    resourceCredit: async () => "",
    lookupTafsir: async () => ({ text: "", resourceName: "", error: true }),
  };
}

const STORED = JSON.stringify({
  "2:1": { w: [{ ar: "الٓمٓ", en: "Alif Lam Meem", fr: "Alif Lam Mim" }] },
  "2:2": { w: [{ ar: "ذَٰلِكَ", en: "That", fr: "Ce" }] },
});
const EN: [number, string][] = [
  [1, "Alif, Lam, Meem."],
  [2, "This is the Book."],
  [3, "Who believe."],
];

function setup(read: Handler, maps = { english_saheeh: EN }) {
  const { client, sent } = fakeCommands({ read_content_sura: read });
  return { content: createContentClient(client, translations(maps)), reads: () => sent.length };
}

describe("word-by-word content client", () => {
  it("builds a surah once for callers that arrive together, merging both translations by ayah", async () => {
    const t = setup(() => STORED);
    const [a, b] = await Promise.all([t.content.loadSuraContent(2), t.content.loadSuraContent(2)]);
    expect(a).toBe(b);
    expect(t.reads()).toBe(1);
    // 2:3 is only in the translations: a stored surah does not gain it.
    expect(Object.keys(a)).toEqual(["2:1", "2:2"]);
    expect(a["2:2"]).toEqual({ w: [{ ar: "ذَٰلِكَ", en: "That", fr: "Ce" }], en: "This is the Book.", fr: "" });
  });

  it.each<[string, Handler]>([
    ["no stored content", () => Promise.reject(new Error("Contenu non synchronise"))],
    ["an empty stored file", () => ""],
  ])("with %s gives translation-only verses and reads the store again next time", async (_, read) => {
    const t = setup(read);
    const map = await t.content.loadSuraContent(2);
    expect(Object.keys(map)).toEqual(["2:1", "2:2", "2:3"]);
    expect(map["2:3"]).toEqual({ w: [], en: "Who believe.", fr: "" });
    await t.content.loadSuraContent(2);
    expect(t.reads()).toBe(2);
  });

  it.each([["{not json"], ["[1, 2]"], ['{"2:1": 5, "2:2": {"w": "x"}}']])(
    "still gives the translation lines of a surah whose stored file is corrupt (%s), and reads it again next time",
    async (text) => {
      const bad = setup(() => text);
      const map = await bad.content.loadSuraContent(2);
      expect(Object.keys(map)).toEqual(["2:1", "2:2", "2:3"]);
      expect(map["2:1"]).toEqual({ w: [], en: "Alif, Lam, Meem.", fr: "" });
      await bad.content.loadSuraContent(2);
      expect(bad.reads()).toBe(2);
    },
  );

  it("reads again after the cache is cleared", async () => {
    const good = setup(() => STORED);
    await good.content.loadSuraContent(2);
    good.content.clearSuraContentCache();
    await good.content.loadSuraContent(2);
    expect(good.reads()).toBe(2);
  });

  it("a build begun before the cache was cleared does not drop the build that replaced it", async () => {
    // First start: the reader asks before the sync has stored anything, the
    // sync then clears the cache and the reader asks again.
    let failFirst: (e: Error) => void = () => undefined;
    let calls = 0;
    const t = setup(() =>
      ++calls === 1 ? new Promise<string>((_, reject) => (failFirst = reject)) : STORED,
    );
    const before = t.content.loadSuraContent(2);
    t.content.clearSuraContentCache();
    const after = await t.content.loadSuraContent(2);
    failFirst(new Error("Contenu non synchronise."));
    expect(Object.keys(await before)).toEqual(["2:1", "2:2", "2:3"]);
    expect(await t.content.loadSuraContent(2)).toBe(after);
    expect(t.reads()).toBe(2);
  });

  it("gives the stored words before the translations answer", async () => {
    const { client } = fakeCommands({ read_content_sura: () => STORED });
    const never = new Promise<Map<number, string>>(() => undefined);
    const c = createContentClient(client, { ...translations({}), loadResourceSura: () => never });
    const words = await c.loadSuraWords(2);
    expect(words["2:1"]).toEqual({
      w: [{ ar: "الٓمٓ", en: "Alif Lam Meem", fr: "Alif Lam Mim" }],
      en: "",
      fr: "",
    });
    let settled = false;
    void c.loadSuraContent(2).then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
  });

  it("asks again for failed translations once a wait that doubles with each failure is over", async () => {
    const { client } = fakeCommands({ read_content_sura: () => STORED });
    let clock = 0;
    let asked = 0;
    let up = false;
    const tr: TranslationClient = {
      ...translations({}),
      loadResourceSura: async (key) => {
        asked++;
        return up ? new Map(key === "english_saheeh" ? EN : [[1, "Alif, Lam, Mim."]]) : new Map();
      },
    };
    const c = createContentClient(client, tr, () => clock);
    expect((await c.loadSuraContent(2))["2:1"].en).toBe("");
    expect(asked).toBe(2);
    expect(c.translationRetryIn(2)).toBe(5_000);
    // Within the wait: the same answer, nothing asked.
    clock = 4_999;
    await c.loadSuraContent(2);
    expect(asked).toBe(2);
    expect(c.translationRetryIn(2)).toBe(1);
    clock = 5_000;
    await c.loadSuraContent(2);
    expect(asked).toBe(4);
    expect(c.translationRetryIn(2)).toBe(10_000);
    clock = 15_000;
    up = true;
    const map = await c.loadSuraContent(2);
    expect(map["2:1"]).toMatchObject({ en: "Alif, Lam, Meem.", fr: "Alif, Lam, Mim." });
    expect(c.translationRetryIn(2)).toBeNull();
    expect(await c.loadSuraContent(2)).toBe(map);
    expect(asked).toBe(6);
  });

  it("answers not ready and sends nothing outside the host; a failed sync answers the status", async () => {
    const outside = fakeCommands({ content_status: () => ({ ready: true, syncedAt: 9 }) }, false);
    const c = createContentClient(outside.client, translations({}));
    expect(await c.loadContentStatus()).toEqual({ ready: false, syncedAt: 0 });
    expect(await c.syncContent()).toEqual({ ready: false, syncedAt: 0 });
    expect(await c.loadSuraContent(1)).toEqual({});
    expect(outside.sent).toEqual([]);
    const inside = fakeCommands({
      content_status: () => ({ ready: true, syncedAt: 9 }),
      sync_content: () => Promise.reject(new Error("Tache de synchronisation interrompue: x")),
    });
    expect(await createContentClient(inside.client, translations({})).syncContent()).toEqual({
      ready: true,
      syncedAt: 9,
    });
    expect(inside.sent.map((s) => s[0])).toEqual(["sync_content", "content_status"]);
  });
});
