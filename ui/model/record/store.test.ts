import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultSettings, systemLanguage, type Settings } from "./studyRecord";
import { createStudyStore, STORAGE_KEY, type StorageLike } from "./store";
import { MemoryStorage } from "../../testing/memoryStorage";
import { MAX_BACKUP_DEPTH, MAX_UNKNOWN_CHARS, MAX_UNKNOWN_DEPTH } from "./recordBounds";

/** The text of a value nested `depth` levels deep, [[[…]]] (JSON.stringify cannot write a deep one). */
const deepText = (depth: number) => "[".repeat(depth) + "]".repeat(depth);
const nested = (depth: number): unknown => JSON.parse(deepText(depth));

class FakeTarget {
  visibilityState = "visible";
  listeners = new Map<string, Set<() => void>>();
  addEventListener(type: string, fn: () => void) {
    if (!this.listeners.has(type)) this.listeners.set(type, new Set());
    this.listeners.get(type)!.add(fn);
  }
  removeEventListener(type: string, fn: () => void) {
    this.listeners.get(type)?.delete(fn);
  }
  fire(type: string) {
    for (const fn of this.listeners.get(type) ?? []) fn();
  }
}

const fr = () => "fr" as const;
const load = (stored: unknown) =>
  createStudyStore(new MemoryStorage(JSON.stringify(stored)), {
    window: null,
    document: null,
    language: fr,
  }).get();

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("load rules", () => {
  const defaults = defaultSettings("fr");

  it.each<[string, Record<string, unknown>, Partial<Settings>]>([
    ["locked always loads false", { locked: true }, { locked: false }],
    ["unknown reciter", { reciter: "qf-99" }, { reciter: "qf-7" }],
    ["known reciter", { reciter: "qf-11" }, { reciter: "qf-11" }],
    ["playback rate clamped", { playbackRate: 3 }, { playbackRate: 2 }],
    ["playback rate not a number", { playbackRate: "1.5" }, { playbackRate: 1 }],
    ["non-finite number", { opacity: null, readerZoom: 0.1 }, { opacity: 1, readerZoom: 0.75 }],
    ["daily cap 2.6", { srsDailyCap: 2.6 }, { srsDailyCap: 3 }],
    ["daily cap 150", { srsDailyCap: 150 }, { srsDailyCap: 100 }],
    ["scroll line step 2.4", { scrollLineStep: 2.4 }, { scrollLineStep: 2 }],
    ["scroll strength clamped", { scrollTempoStrength: 0.5 }, { scrollTempoStrength: 0.1 }],
    [
      "enumerations",
      { theme: "dark", displayMode: "minimalist", glossLang: "de", translationLang: "en" },
      { theme: "galaxy", displayMode: "minimalist", glossLang: "en", translationLang: "en" },
    ],
    ["booleans only", { tajweedColors: "yes", wordAudio: false }, { tajweedColors: false, wordAudio: false }],
    [
      "tafsir language invalid falls to the system language",
      { tafsirLanguage: "ar" },
      { tafsirLanguage: "fr" },
    ],
    [
      "counters raised to zero, not rounded",
      { ayahsToday: -4, lettersToday: 12.5, decorMinutes: -1 },
      { ayahsToday: 0, lettersToday: 12.5, decorMinutes: 0 },
    ],
    ["decor date must be text", { decorDate: 20250101 }, { decorDate: "" }],
    ["active playlist id", { activePlaylistId: 5 }, { activePlaylistId: null }],
    ["memorised surahs", { memorizedSurahs: [3, 3, 0, 115, "2", 7] }, { memorizedSurahs: [3, 7] }],
    ["memorised surahs not a list", { memorizedSurahs: 3 }, { memorizedSurahs: [] }],
    [
      "progressive never infinite",
      { repeat: { mode: "progressive", count: "infinite", rangeCount: "infinite", pauseSeconds: 9 } },
      { repeat: { mode: "progressive", count: 3, rangeCount: "infinite", pauseSeconds: 5 } },
    ],
    [
      "unknown repeat mode",
      { repeat: { mode: "loop", count: "infinite", rangeCount: 0 } },
      { repeat: { mode: "ayah", count: "infinite", rangeCount: 1, pauseSeconds: 1 } },
    ],
    [
      "repeat counts clamped",
      { repeat: { mode: "range", count: 80, rangeCount: -3, pauseSeconds: -1 } },
      { repeat: { mode: "range", count: 50, rangeCount: 1, pauseSeconds: 0 } },
    ],
    [
      "practice",
      { practice: { mode: "veiled", firstWordsCount: 14 } },
      { practice: { mode: "full", firstWordsCount: 10 } },
    ],
    [
      "practice first words kept",
      { practice: { mode: "firstWords" } },
      { practice: { mode: "firstWords", firstWordsCount: 3 } },
    ],
    ["verse key must be text", { currentVerseKey: 12 }, {}],
    ["verse key kept", { currentVerseKey: "2:255" }, { currentVerseKey: "2:255" }],
    ["verse key beyond its surah dropped", { currentVerseKey: "36:999" }, {}],
    ["verse key 0:0 dropped", { currentVerseKey: "0:0" }, {}],
    ["verse key of a 20-digit surah dropped", { currentVerseKey: "12345678901234567890:1" }, {}],
  ])("%s", (_, stored, expected) => {
    expect(load(stored)).toEqual({ ...defaults, ...expected });
  });

  it.each<[string, unknown, Settings["selection"]]>([
    [
      "empty review list",
      { mode: "review", label: "X", verseKeys: [] },
      { mode: "surah", surahNumber: 1, fromAyah: 1, toAyah: 7 },
    ],
    [
      "review without label, non-text keys dropped",
      { mode: "review", verseKeys: ["2:5", 3, "2:6"] },
      { mode: "review", label: "Révision", verseKeys: ["2:5", "2:6"] },
    ],
    [
      "review keys that name no verse dropped",
      { mode: "review", label: "R", verseKeys: ["0:0", "2:5", "36:999", "12345678901234567890:1", "115:1"] },
      { mode: "review", label: "R", verseKeys: ["2:5"] },
    ],
    [
      "review left with no verse",
      { mode: "review", label: "R", verseKeys: ["0:0", "36:999"] },
      { mode: "surah", surahNumber: 1, fromAyah: 1, toAyah: 7 },
    ],
    [
      "surah range reversed",
      { mode: "surah", surahNumber: 2, fromAyah: 5, toAyah: 2 },
      { mode: "surah", surahNumber: 2, fromAyah: 5, toAyah: 5 },
    ],
    [
      "surah out of range, to missing",
      { mode: "surah", surahNumber: 200, fromAyah: 0 },
      { mode: "surah", surahNumber: 114, fromAyah: 1, toAyah: 1 },
    ],
    [
      "surah beyond its length kept",
      { mode: "surah", surahNumber: 1, fromAyah: 1, toAyah: 99 },
      { mode: "surah", surahNumber: 1, fromAyah: 1, toAyah: 99 },
    ],
    ["juz clamped", { mode: "juz", juzNumber: 31 }, { mode: "juz", juzNumber: 30 }],
    ["juz missing number", { mode: "juz" }, { mode: "juz", juzNumber: 1 }],
    ["unknown mode", { mode: "page", page: 3 }, { mode: "surah", surahNumber: 1, fromAyah: 1, toAyah: 7 }],
    ["not an object", "surah 2", { mode: "surah", surahNumber: 1, fromAyah: 1, toAyah: 7 }],
  ])("selection: %s", (_, selection, expected) => {
    expect(load({ selection }).selection).toEqual(expected);
  });

  it("filters and rebuilds the mark and schedule maps", () => {
    const s = load({
      fragileVerses: {
        "2:5": { markedAt: "2025-01-01T00:00:00.000Z", count: 0 },
        "2:x": {},
        "3:1": 4,
        "4:1": { count: 20000, markedAt: 7 },
        "12345678901234567890:1": { markedAt: "t", count: 2 },
        "36:999": { markedAt: "t", count: 2 },
      },
      masteredVerses: {
        "1:1": { masteredAt: 5 },
        "1:2": [],
        "01:2": { masteredAt: "t" },
        "1:3": { masteredAt: "u" },
        "0:0": { masteredAt: "t" },
      },
      srs: {
        "2:255": { due: "2025-01-02", last: "2025-01-01", interval: 400, ease: 1, reps: 2.7, lapses: -2 },
        "2:256": { due: "2025-1-2", last: "2025-01-01" },
        "1234:1": { due: "2025-01-02", last: "2025-01-01" },
        "36:999": { due: "2025-01-02", last: "2025-01-01" },
        "2:257": { due: "2025-01-02", last: "2025-01-01" },
      },
    });
    expect(s.fragileVerses).toEqual({
      "2:5": { markedAt: "2025-01-01T00:00:00.000Z", count: 1 },
      "4:1": { markedAt: "", count: 9999 },
    });
    // Only keys written as the corpus writes them, of verses that exist.
    expect(s.masteredVerses).toEqual({ "1:1": { masteredAt: "" }, "1:3": { masteredAt: "u" } });
    expect(s.srs).toEqual({
      "2:255": { due: "2025-01-02", last: "2025-01-01", interval: 365, ease: 1.3, reps: 2, lapses: 0 },
      "2:257": { due: "2025-01-02", last: "2025-01-01", interval: 1, ease: 2.3, reps: 0, lapses: 0 },
    });
  });

  it("keeps the 400 most recent review days, newest first, counts rounded down", () => {
    const log: Record<string, unknown> = {};
    const start = Date.UTC(2023, 0, 1);
    for (let i = 0; i < 500; i++) log[new Date(start + i * 86_400_000).toISOString().slice(0, 10)] = 2.9;
    log["2030-01-01"] = 0;
    log["2030-01-02"] = "3";
    log["not-a-day"] = 4;
    const s = load({ reviewLog: log });
    const days = Object.keys(s.reviewLog);
    expect(days).toHaveLength(400);
    expect(days[0]).toBe(new Date(start + 499 * 86_400_000).toISOString().slice(0, 10));
    expect(days.at(-1)).toBe(new Date(start + 100 * 86_400_000).toISOString().slice(0, 10));
    expect(new Set(Object.values(s.reviewLog))).toEqual(new Set([2]));
  });

  it("rebuilds playlists and gives missing ids fresh UUIDs", () => {
    const s = load({
      playlists: [
        {
          id: "p1",
          name: "Matin",
          items: [{ id: "i1", selection: { mode: "juz", juzNumber: 40 }, label: "J" }, { selection: {} }, 3],
        },
        "junk",
        { items: "none" },
      ],
    });
    expect(s.playlists).toHaveLength(2);
    expect(s.playlists[0]).toMatchObject({ id: "p1", name: "Matin" });
    expect(s.playlists[0].items[0]).toEqual({
      id: "i1",
      selection: { mode: "juz", juzNumber: 30 },
      label: "J",
    });
    expect(s.playlists[0].items[1].id).toMatch(/^[0-9a-f-]{36}$/);
    expect(s.playlists[0].items[1].label).toBe("");
    expect(s.playlists[1]).toMatchObject({ name: "Playlist", items: [] });
    expect(s.playlists[1].id).toMatch(/^[0-9a-f-]{36}$/);
  });

  it.each([["not json {"], ["[1,2]"], ["42"], [""]])("reads %j as the defaults", (text) => {
    const storage = new MemoryStorage(text);
    const store = createStudyStore(storage, { window: null, document: null, language: fr });
    expect(store.get()).toEqual(defaults);
    expect(storage.writes).toBe(0);
  });

  it("survives a storage that throws on read", () => {
    const storage: StorageLike = {
      getItem() {
        throw new Error("SecurityError");
      },
      setItem() {},
    };
    expect(createStudyStore(storage, { window: null, document: null, language: fr }).get()).toEqual(defaults);
  });

  it.each([
    ["fr", "fr"],
    ["fr-FR", "fr"],
    ["FR-CA", "fr"],
    ["fra", "en"],
    ["en-US", "en"],
    ["", "en"],
  ])("system language of %j is %s", (reported, expected) => {
    expect(systemLanguage(reported)).toBe(expected);
  });
});

describe("saving", () => {
  const make = (initial?: string) => {
    const storage = new MemoryStorage(initial);
    const win = new FakeTarget();
    const doc = new FakeTarget();
    const store = createStudyStore(storage, { window: win, document: doc, language: fr });
    return { storage, win, doc, store };
  };

  it("writes once, 160 ms after the last of a burst of changes", () => {
    const { storage, store } = make();
    store.update({ opacity: 0.5 });
    vi.advanceTimersByTime(100);
    store.update({ opacity: 0.6 });
    vi.advanceTimersByTime(159);
    expect(storage.writes).toBe(0);
    vi.advanceTimersByTime(1);
    expect(storage.writes).toBe(1);
    expect(storage.stored().opacity).toBe(0.6);
  });

  it("replaces unreadable stored text on the next change", () => {
    const { storage, store } = make("{broken");
    store.update({ theme: "rawda" });
    vi.advanceTimersByTime(160);
    expect(storage.stored()).toMatchObject({ theme: "rawda", selection: { mode: "surah" } });
  });

  it("carries unknown members along and leaves an unset verse key out", () => {
    const { storage, store } = make(
      JSON.stringify({ futureField: { a: 1 }, currentVerseKey: "1:3", opacity: 0.4 }),
    );
    store.update({ currentVerseKey: undefined });
    vi.advanceTimersByTime(160);
    const saved = storage.stored();
    expect(saved.futureField).toEqual({ a: 1 });
    expect(saved.opacity).toBe(0.4);
    expect("currentVerseKey" in saved).toBe(false);
    expect("currentVerseKey" in store.get()).toBe(false);
  });

  it("keeps the last record stored when a write fails, says so, and tries again on the next change", () => {
    const { storage, store } = make(JSON.stringify({ opacity: 0.9 }));
    const told = vi.fn();
    store.saveFailed.subscribe(told);
    storage.failWrites = true;
    store.update({ opacity: 0.5 });
    expect(() => vi.advanceTimersByTime(160)).not.toThrow();
    expect(store.get().opacity).toBe(0.5);
    expect(storage.stored()).toEqual({ opacity: 0.9 });
    expect(store.saveFailed.get()).toBe(true);
    store.update({ opacity: 0.6 });
    vi.advanceTimersByTime(160);
    expect(told).toHaveBeenCalledTimes(1);
    storage.failWrites = false;
    store.update({ theme: "contrast" });
    vi.advanceTimersByTime(160);
    expect(storage.stored()).toMatchObject({ opacity: 0.6, theme: "contrast" });
    expect(store.saveFailed.get()).toBe(false);
    expect(told).toHaveBeenCalledTimes(2);
  });

  it("reports a write the page's quota refuses and keeps the record it last took", () => {
    const { storage, store } = make();
    store.update({ theme: "rawda" });
    vi.advanceTimersByTime(160);
    const kept = storage.data.get(STORAGE_KEY)!;
    storage.quota = kept.length + STORAGE_KEY.length + 1000;
    store.update({
      playlists: Array.from({ length: 100 }, (_, i) => ({ id: `p${i}`, name: "n".repeat(20), items: [] })),
    });
    vi.advanceTimersByTime(160);
    expect(storage.data.get(STORAGE_KEY)).toBe(kept);
    expect(store.saveFailed.get()).toBe(true);
    store.update({ playlists: [] });
    vi.advanceTimersByTime(160);
    expect(store.saveFailed.get()).toBe(false);
    expect(storage.stored()).toMatchObject({ theme: "rawda", playlists: [] });
  });

  it("bounds the unknown members it carries along: too deep or too long ones are dropped", () => {
    const big = "x".repeat(MAX_UNKNOWN_CHARS);
    const { storage, store } = make(
      JSON.stringify({
        opacity: 0.4,
        justDeepEnough: nested(MAX_UNKNOWN_DEPTH),
        oneTooDeep: nested(MAX_UNKNOWN_DEPTH + 1),
        bigFuture: big,
        smallFuture: { a: [1, 2] },
      }).replace(/^\{/, `{"deepFuture":${deepText(9000)},`),
    );
    store.update({ theme: "rawda" });
    vi.advanceTimersByTime(160);
    expect(store.saveFailed.get()).toBe(false);
    const saved = storage.stored();
    expect(saved).toMatchObject({ opacity: 0.4, theme: "rawda", smallFuture: { a: [1, 2] } });
    expect(saved.justDeepEnough).toEqual(nested(MAX_UNKNOWN_DEPTH));
    for (const gone of ["deepFuture", "oneTooDeep", "bigFuture"]) expect(gone in saved).toBe(false);
  });

  it.each([
    ["pagehide", (t: { win: FakeTarget; doc: FakeTarget }) => t.win.fire("pagehide")],
    [
      "visibilitychange to hidden",
      (t: { win: FakeTarget; doc: FakeTarget }) => {
        t.doc.visibilityState = "hidden";
        t.doc.fire("visibilitychange");
      },
    ],
  ])("flushes a pending save on %s", (_, leave) => {
    const t = make();
    t.store.update({ currentVerseKey: "2:7" });
    leave(t);
    expect(t.storage.writes).toBe(1);
    expect(t.storage.stored().currentVerseKey).toBe("2:7");
    vi.advanceTimersByTime(500);
    expect(t.storage.writes).toBe(1);
  });

  it("writes nothing on leaving when nothing is pending, or when the page only becomes visible", () => {
    const t = make();
    t.win.fire("pagehide");
    t.store.update({ opacity: 0.3 });
    t.doc.fire("visibilitychange");
    expect(t.storage.writes).toBe(0);
    vi.advanceTimersByTime(160);
    expect(t.storage.writes).toBe(1);
  });
});

describe("observers", () => {
  it("notifies all observers at once and field observers only on their field", () => {
    const store = createStudyStore(new MemoryStorage(), { window: null, document: null, language: fr });
    const all = vi.fn();
    const theme = vi.fn();
    store.subscribe(all);
    const stop = store.subscribeField("theme", theme);
    store.update({ opacity: 0.5 });
    expect(all).toHaveBeenCalledTimes(1);
    expect(theme).not.toHaveBeenCalled();
    store.update({ theme: "rawda" });
    expect(theme).toHaveBeenCalledWith("rawda", "galaxy");
    stop();
    store.update({ theme: "contrast" });
    expect(theme).toHaveBeenCalledTimes(1);
    expect(all).toHaveBeenCalledTimes(3);
  });
});

describe("backup", () => {
  const make = (initial?: unknown) => {
    const storage = new MemoryStorage(initial === undefined ? undefined : JSON.stringify(initial));
    const store = createStudyStore(storage, {
      window: null,
      document: null,
      language: fr,
      now: () => new Date("2026-01-02T03:04:05.678Z"),
    });
    return { storage, store };
  };

  it("exports the record in field order with its header, indented by two spaces", () => {
    const { store } = make({ unknownThing: 1, currentVerseKey: "3:4" });
    const text = store.exportData();
    const parsed = JSON.parse(text);
    expect(Object.keys(parsed)).toEqual(["app", "version", "exportedAt", "settings"]);
    expect(parsed).toMatchObject({
      app: "nurvela2",
      version: STORAGE_KEY,
      exportedAt: "2026-01-02T03:04:05.678Z",
    });
    expect(Object.keys(parsed.settings)[0]).toBe("selection");
    expect(Object.keys(parsed.settings).at(-1)).toBe("currentVerseKey");
    expect(Object.keys(parsed.settings)).toHaveLength(45);
    expect("unknownThing" in parsed.settings).toBe(false);
    expect(text).toContain('\n  "app": "nurvela2"');
  });

  it("round-trips every field through export and import", async () => {
    const { store } = make();
    store.update({
      selection: { mode: "review", label: "L", verseKeys: ["2:1", "2:2"] },
      reciter: "qf-3",
      repeat: { mode: "range", count: "infinite", rangeCount: 4, pauseSeconds: 2.5 },
      fragileVerses: { "2:1": { markedAt: "2025-01-01T00:00:00.000Z", count: 3 } },
      srs: { "2:2": { due: "2025-02-01", last: "2025-01-01", interval: 31, ease: 2.45, reps: 3, lapses: 1 } },
      reviewLog: { "2025-01-01": 4 },
      playlists: [
        { id: "p", name: "N", items: [{ id: "i", selection: { mode: "juz", juzNumber: 2 }, label: "x" }] },
      ],
      memorizedSurahs: [112, 1],
      currentVerseKey: "2:2",
      theme: "parchemin",
    });
    const before = store.get();
    const backup = store.exportData();
    const other = make().store;
    expect(await other.importData(backup)).toBe("restored");
    expect(other.get()).toEqual(before);
  });

  it.each([
    ["[1,2]", "[1,2]"],
    ["12", "12"],
    ['"text"', '"text"'],
    ["null", "null"],
    ["{not json", "{not json"],
    ['{"settings": [1]}', '{"settings": [1]}'],
    // Objects holding none of the record's fields: another program's JSON.
    ["{}", "{}"],
    ['{"settings": null}', '{"settings": null}'],
    ['{"settings": {}}', '{"settings": {}}'],
    [
      "a package.json",
      '{"name": "demo", "version": "1.0.0", "scripts": {"test": "vitest"}, "dependencies": {"react": "19"}}',
    ],
    // Deeper than any backup: JSON.stringify could not write it back.
    ["a member 9,000 deep", `{"theme": "contrast", "future": ${deepText(9000)}}`],
    ["a member just past the depth bound", `{"theme": "contrast", "future": ${deepText(MAX_BACKUP_DEPTH)}}`],
  ])("rejects %s and changes nothing", async (_, text) => {
    const { storage, store } = make({ theme: "rawda" });
    const before = store.get();
    expect(store.prepareRestore(text)).toBeNull();
    expect(await store.importData(text)).toBe("invalid");
    expect(store.get()).toBe(before);
    vi.advanceTimersByTime(500);
    expect(storage.writes).toBe(0);
  });

  it("rejects a backup too large for the page's storage before anything changes", async () => {
    const { storage, store } = make({ theme: "rawda" });
    const before = store.get();
    // A valid backup whose record passes the bound (3.2 M characters of playlists).
    const playlists = Array.from({ length: 400 }, (_, i) => ({
      id: `p${i}`,
      name: "n".repeat(8_000),
      items: [],
    }));
    expect(await store.importData(JSON.stringify({ settings: { theme: "contrast", playlists } }))).toBe(
      "invalid",
    );
    // Megabytes of a member carried along unread: the file itself is too long.
    const long = JSON.stringify({ theme: "contrast", future: "x".repeat(9_000_000) });
    expect(await store.importData(long)).toBe("invalid");
    expect(store.get()).toBe(before);
    vi.advanceTimersByTime(500);
    expect(storage.writes).toBe(0);
  });

  it("says a restore the storage refuses failed, and changes nothing", async () => {
    const { storage, store } = make({ theme: "rawda" });
    const before = store.get();
    storage.quota = 3000;
    const playlists = Array.from({ length: 200 }, (_, i) => ({ id: `p${i}`, name: "Soir", items: [] }));
    expect(await store.importData(JSON.stringify({ theme: "contrast", playlists }))).toBe("unsaved");
    expect(store.get()).toBe(before);
    expect(storage.stored()).toEqual({ theme: "rawda" });
    // Saves go on as before.
    store.update({ opacity: 0.5 });
    vi.advanceTimersByTime(160);
    expect(storage.stored()).toMatchObject({ theme: "rawda", opacity: 0.5 });
    expect(store.saveFailed.get()).toBe(false);
  });

  it("keeps saving after a backup whose unknown members are deep or long: they are dropped", async () => {
    const { storage, store } = make({ theme: "rawda" });
    const text = `{"settings": {"theme": "contrast", "small": 1, "deep": ${deepText(MAX_UNKNOWN_DEPTH + 5)}, "long": "${"y".repeat(MAX_UNKNOWN_CHARS)}"}}`;
    expect(await store.importData(text)).toBe("restored");
    expect(storage.stored()).toMatchObject({ theme: "contrast", small: 1 });
    expect("deep" in storage.stored()).toBe(false);
    expect("long" in storage.stored()).toBe(false);
    store.update({ opacity: 0.5 });
    vi.advanceTimersByTime(160);
    expect(storage.stored()).toMatchObject({ theme: "contrast", opacity: 0.5, small: 1 });
    expect(store.saveFailed.get()).toBe(false);
  });

  it("resets every field a backup leaves out and keeps the imported unknown members only", async () => {
    const { storage, store } = make({ theme: "rawda", oldUnknown: 1 });
    expect(await store.importData('{"opacity": 0.5}')).toBe("restored");
    expect(store.get()).toEqual({ ...defaultSettings("fr"), opacity: 0.5 });
    expect(
      await store.importData(JSON.stringify({ settings: { opacity: 0.5, newUnknown: true }, app: "x" })),
    ).toBe("restored");
    vi.advanceTimersByTime(160);
    const saved = storage.stored();
    expect(saved.newUnknown).toBe(true);
    expect("oldUnknown" in saved).toBe(false);
    expect(saved.opacity).toBe(0.5);
  });

  it("accepts a bare settings object and treats a null settings member as absent", async () => {
    const { store } = make();
    expect(await store.importData(JSON.stringify({ theme: "contrast", locked: true }))).toBe("restored");
    expect(store.get()).toMatchObject({ theme: "contrast", locked: false });
    expect(await store.importData(JSON.stringify({ settings: null, theme: "rawda" }))).toBe("restored");
    expect(store.get().theme).toBe("rawda");
  });

  it("stores the restored record before it becomes the record", async () => {
    const { storage, store } = make({ theme: "rawda" });
    const seen: string[] = [];
    store.subscribe((s) => seen.push(`${s.theme} ${storage.stored()?.theme as string}`));
    expect(await store.importData('{"theme": "contrast"}')).toBe("restored");
    expect(seen).toEqual(["contrast contrast"]);
  });

  it("tells whether a restore would replace progress", () => {
    const { store } = make({ theme: "rawda" });
    expect(store.prepareRestore('{"theme": "contrast"}')?.replacesProgress).toBe(false);
    for (const progress of [
      { fragileVerses: { "2:5": { markedAt: "t", count: 1 } } },
      { masteredVerses: { "2:5": { masteredAt: "t" } } },
      { srs: { "2:5": { due: "2025-01-02", last: "2025-01-01" } } },
      { reviewLog: { "2025-01-01": 2 } },
      { playlists: [{ id: "p", name: "n", items: [] }] },
      { memorizedSurahs: [2] },
    ]) {
      expect(make(progress).store.prepareRestore('{"theme": "contrast"}')?.replacesProgress).toBe(true);
    }
  });
});

describe("restore with a copy beyond the page", () => {
  /** The page's storage plus a second copy that acknowledges (or refuses) each kept write. */
  const make = (hostTakes: boolean) => {
    const storage = new MemoryStorage(JSON.stringify({ theme: "rawda", opacity: 0.7 }));
    const host: string[] = [];
    const kept: StorageLike = {
      getItem: (k) => storage.getItem(k),
      setItem: (k, v) => storage.setItem(k, v),
      async setItemKept(k, v) {
        storage.setItem(k, v);
        await Promise.resolve();
        if (hostTakes) host.push(v);
        return hostTakes;
      },
    };
    const store = createStudyStore(kept, { window: null, document: null, language: fr });
    return { storage, store, host };
  };

  it("reports success once both copies hold the restored record", async () => {
    const { storage, store, host } = make(true);
    expect(await store.importData('{"theme": "contrast"}')).toBe("restored");
    expect(store.get().theme).toBe("contrast");
    expect(storage.stored().theme).toBe("contrast");
    expect(JSON.parse(host[0]).theme).toBe("contrast");
  });

  it("when the host refuses it: the failure is said, the record and the page's storage stay as they were", async () => {
    const { storage, store } = make(false);
    const before = store.get();
    const outcome = store.importData('{"theme": "contrast"}');
    // A change while the copies are written waits for the restore's end.
    store.update({ opacity: 0.3 });
    vi.advanceTimersByTime(160);
    expect(await outcome).toBe("unsaved");
    expect(store.get()).toEqual({ ...before, opacity: 0.3 });
    expect(storage.stored()).toMatchObject({ theme: "rawda", opacity: 0.3 });
  });
});
