import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  atlasReviewSelection,
  atlasTiles,
  cycleDrillCell,
  drillCells,
  drillChanges,
  fadingVerseKeys,
  leaveDrillGrid,
  masterWholeSurah,
  openDrillGrid,
  surahHeat,
  surahReviewSelection,
  verseHeat,
  verseMarkState,
  type Heat,
  type Marks,
  type MasteryProfile,
} from "./marks";
import { memoryStore } from "../../testing/memoryStore";

const NOW = Date.UTC(2026, 5, 1, 12);
const DAY = 86_400_000;
const ago = (days: number) => new Date(NOW - days * DAY).toISOString();

function marks(
  fragile: Record<string, [days: number | string, count: number]> = {},
  mastered: Record<string, number | string> = {},
): Marks {
  const at = (d: number | string) => (typeof d === "string" ? d : ago(d));
  return {
    fragileVerses: Object.fromEntries(
      Object.entries(fragile).map(([k, [d, count]]) => [k, { markedAt: at(d), count }]),
    ),
    masteredVerses: Object.fromEntries(Object.entries(mastered).map(([k, d]) => [k, { masteredAt: at(d) }])),
  };
}

describe("which mark counts", () => {
  it.each<[string, Marks, ReturnType<typeof verseMarkState>]>([
    ["no mark", marks(), { state: "blank", scarred: false, failureCount: 0 }],
    ["fragile only", marks({ "1:1": [3, 2] }), { state: "fragile", scarred: false, failureCount: 2 }],
    ["mastered only", marks({}, { "1:1": 3 }), { state: "mastered", scarred: false, failureCount: 0 }],
    [
      "fragile marked after mastering",
      marks({ "1:1": [1, 3] }, { "1:1": 5 }),
      { state: "fragile", scarred: false, failureCount: 3 },
    ],
    [
      "mastered after the fragile mark: scarred",
      marks({ "1:1": [5, 3] }, { "1:1": 1 }),
      { state: "mastered", scarred: true, failureCount: 3 },
    ],
    [
      "same instant: mastered",
      marks({ "1:1": [2, 1] }, { "1:1": 2 }),
      { state: "mastered", scarred: true, failureCount: 1 },
    ],
    [
      "unreadable markedAt loses",
      marks({ "1:1": ["", 4] }, { "1:1": 100 }),
      { state: "mastered", scarred: true, failureCount: 4 },
    ],
    [
      "unreadable masteredAt still wins",
      marks({ "1:1": [1, 4] }, { "1:1": "hier" }),
      { state: "mastered", scarred: true, failureCount: 4 },
    ],
  ])("%s", (_, m, expected) => {
    expect(verseMarkState("1:1", m)).toEqual(expected);
  });
});

describe("verse heat", () => {
  // Age in days of the mastered mark, fragile count, expected heat per profile.
  it.each<[number, number, Heat, Heat]>([
    [0, 0, "fresh", "fresh"],
    [20, 0, "fresh", "fresh"],
    [29.99, 0, "fresh", "fresh"],
    [30, 0, "fresh", "fading"],
    [89.99, 0, "fresh", "fading"],
    [90, 0, "fresh", "stale"],
    [179.99, 0, "fresh", "stale"],
    [180, 0, "fading", "stale"],
    [200, 0, "fading", "stale"],
    [364.99, 0, "fading", "stale"],
    [365, 0, "stale", "stale"],
    // 2 failures: divisor 1.3 → serenity 138.5 / 280.8, excellence 23.1 / 69.2
    [23, 2, "fresh", "fresh"],
    [23.1, 2, "fresh", "fading"],
    [69.2, 2, "fresh", "fading"],
    [69.3, 2, "fresh", "stale"],
    [138.4, 2, "fresh", "stale"],
    [138.5, 2, "fading", "stale"],
    [280.7, 2, "fading", "stale"],
    [280.8, 2, "stale", "stale"],
    // 4 failures: divisor 1.6 and no cap yet → serenity fresh below 112.5, excellence below 18.75
    [112.4, 4, "fresh", "stale"],
    [18.7, 4, "fresh", "fresh"],
    [18.8, 4, "fresh", "fading"],
    // 5 failures: divisor 1.75, fresh capped at 7 / 3 days; fading below 208.6 / 51.4
    [2.99, 5, "fresh", "fresh"],
    [3, 5, "fresh", "fading"],
    [6.99, 5, "fresh", "fading"],
    [7, 5, "fading", "fading"],
    [10, 5, "fading", "fading"],
    [51.4, 5, "fading", "fading"],
    [51.5, 5, "fading", "stale"],
    [208.5, 5, "fading", "stale"],
    [208.6, 5, "stale", "stale"],
    // 10 failures and more: divisor stays 2.5 → fading below 146 / 36
    [35.99, 10, "fading", "fading"],
    [36, 10, "fading", "stale"],
    [145.99, 10, "fading", "stale"],
    [146, 10, "stale", "stale"],
    [145.99, 40, "fading", "stale"],
    [146, 40, "stale", "stale"],
  ])(
    "mastered %f days ago with %i failures: serenity %s, excellence %s",
    (age, failures, serenity, excellence) => {
      // the fragile mark is older than the mastered one, so only the count matters
      const m = failures ? marks({ "1:1": [1000, failures] }, { "1:1": age }) : marks({}, { "1:1": age });
      expect(verseHeat("1:1", m, "serenity", NOW)).toBe(serenity);
      expect(verseHeat("1:1", m, "excellence", new Date(NOW))).toBe(excellence);
    },
  );

  it.each<[string, Marks, Heat]>([
    ["no mark", marks(), "blank"],
    ["fragile only", marks({ "1:1": [400, 1] }), "fragile"],
    ["fragile mark newer than the mastered one", marks({ "1:1": [1, 1] }, { "1:1": 2 }), "fragile"],
    ["unreadable masteredAt: infinitely old", marks({}, { "1:1": "" }), "stale"],
    ["masteredAt in the future: age 0", marks({}, { "1:1": -3 }), "fresh"],
  ])("%s → %s", (_, m, heat) => {
    for (const profile of ["serenity", "excellence"] as MasteryProfile[]) {
      expect(verseHeat("1:1", m, profile, NOW)).toBe(heat);
    }
  });
});

describe("surah heat and the atlas", () => {
  it("takes the hottest verse as dominant and counts what needs review", () => {
    expect(surahHeat(112, 4, marks(), "serenity", NOW)).toEqual({
      hasFragile: false,
      needsReview: 0,
      total: 4,
      dominant: "blank",
    });
    const m = marks({ "112:3": [1, 1], "113:1": [1, 1] }, { "112:1": 10, "112:2": 200 });
    expect(surahHeat(112, 4, m, "serenity", NOW)).toEqual({
      hasFragile: true,
      needsReview: 2,
      total: 4,
      dominant: "fragile",
    });
    expect(surahHeat(112, 4, m, "excellence", NOW)).toMatchObject({ needsReview: 2, dominant: "fragile" });
    const noFragile = marks({}, { "112:1": 10, "112:2": 200 });
    expect(surahHeat(112, 4, noFragile, "serenity", NOW)).toMatchObject({
      dominant: "fading",
      needsReview: 1,
    });
    expect(surahHeat(112, 4, noFragile, "excellence", NOW)).toMatchObject({
      dominant: "stale",
      needsReview: 1,
    });
  });

  it("gives 114 tiles and the total to review", () => {
    const m = marks({ "2:7": [1, 1] }, { "2:1": 400, "2:2": 200, "2:3": 1, "114:6": 500 });
    const { tiles, needsReview } = atlasTiles(m, "serenity", NOW);
    expect(tiles).toHaveLength(114);
    expect(tiles[1]).toMatchObject({
      surah: 2,
      needsReview: 3,
      total: 286,
      dominant: "fragile",
      hasFragile: true,
    });
    expect(tiles[113]).toMatchObject({ needsReview: 1, dominant: "stale", hasFragile: false });
    expect(tiles[0]).toMatchObject({ dominant: "blank", needsReview: 0, total: 7 });
    expect(needsReview).toBe(4);
  });

  it("lists what fades: fragile by count then Quran order, then stale, then fading", () => {
    const m = marks(
      {
        "10:1": [1, 2],
        "2:5": [1, 2],
        "3:3": [1, 5],
        "1:1": [1, 1],
        "4:4": [900, 6], // older than its mastered mark: a scar, not fragile
      },
      { "4:4": 100, "5:5": 400, "1:2": 200, "1:3": 400, "1:4": 10, "6:1": 250 },
    );
    // 4:4, 6 failures, mastered 100 days ago: fading below 365 ÷ 1.9 ≈ 192 days; its count puts it before 1:2
    expect(fadingVerseKeys(m, "serenity", NOW)).toEqual([
      "3:3",
      "2:5",
      "10:1",
      "1:1",
      "1:3",
      "5:5",
      "4:4",
      "1:2",
      "6:1",
    ]);
    expect(atlasReviewSelection(m, "serenity", NOW)).toEqual({
      mode: "review",
      label: "Versets à réviser",
      verseKeys: fadingVerseKeys(m, "serenity", NOW),
    });
    expect(atlasReviewSelection(marks({}, { "1:1": 1 }), "serenity", NOW)).toBeNull();
  });

  it("reviews one surah's fading verses in ayah order under the surah's title", () => {
    const m = marks({ "36:9": [1, 1] }, { "36:2": 400, "36:5": 10, "36:7": 200, "37:1": 400 });
    expect(surahReviewSelection(36, m, "serenity", NOW)).toEqual({
      mode: "review",
      label: "36. Yaseen",
      verseKeys: ["36:2", "36:7", "36:9"],
    });
    expect(surahReviewSelection(1, m, "serenity", NOW)).toBeNull();
  });
});

describe("drill grid", () => {
  it("cycles a cell blank → mastered → fragile → blank and writes nothing when back at the start", () => {
    const m = marks({ "112:2": [1, 1] }, { "112:3": 10 });
    let grid = openDrillGrid(112, m);
    expect(grid.snapshot).toEqual(["blank", "fragile", "mastered", "blank"]);
    const seen: string[] = [];
    for (let i = 0; i < 3; i++) {
      grid = cycleDrillCell(grid, 1);
      seen.push(grid.pending[0]);
    }
    expect(seen).toEqual(["mastered", "fragile", "blank"]);
    expect(drillChanges(grid)).toEqual([]);
    const store = memoryStore(m);
    const before = store.get();
    leaveDrillGrid(grid, store);
    expect(store.get()).toBe(before);
    expect(cycleDrillCell(grid, 0)).toBe(grid);
    expect(cycleDrillCell(grid, 5)).toBe(grid);
  });

  it.each<[string, number, string, { fragile: number | null; mastered: boolean }]>([
    ["blank clicked once", 1, "112:1", { fragile: null, mastered: true }],
    ["blank clicked twice", 2, "112:1", { fragile: 1, mastered: false }],
    ["fragile clicked once: blank, both marks gone", 1, "112:2", { fragile: null, mastered: false }],
    ["fragile clicked twice: mastered, scar kept", 2, "112:2", { fragile: 3, mastered: true }],
    ["mastered clicked once: fragile, mastered mark kept", 1, "112:3", { fragile: 1, mastered: true }],
    ["mastered clicked twice: blank", 2, "112:3", { fragile: null, mastered: false }],
    ["mastered clicked three times: unchanged", 3, "112:3", { fragile: null, mastered: true }],
  ])("write-back: %s", (_, clicks, key, expected) => {
    vi.useFakeTimers();
    try {
      vi.setSystemTime(NOW);
      const store = memoryStore(marks({ "112:2": [1, 3] }, { "112:3": 10 }));
      let grid = openDrillGrid(112, store.get());
      for (let i = 0; i < clicks; i++) grid = cycleDrillCell(grid, Number(key.split(":")[1]));
      leaveDrillGrid(grid, store);
      const s = store.get();
      expect(s.fragileVerses[key]?.count ?? null).toBe(expected.fragile);
      expect(key in s.masteredVerses).toBe(expected.mastered);
      const shown = drillCells(grid, store.get(), "serenity", NOW)[Number(key.split(":")[1]) - 1].heat;
      const after = verseMarkState(key, s).state;
      // what the grid showed is what the store now holds
      expect(shown === "fragile" ? "fragile" : shown === "blank" ? "blank" : "mastered").toBe(after);
    } finally {
      vi.useRealTimers();
    }
  });

  it("shows pending states, the stored heat of verses mastered at opening, and scar counts", () => {
    const m = marks({ "112:2": [300, 4], "112:4": [1, 10] }, { "112:1": 200, "112:2": 100 });
    let grid = openDrillGrid(112, m);
    grid = cycleDrillCell(grid, 3); // blank → mastered: shown fresh
    let cells = drillCells(grid, m, "serenity", NOW);
    expect(cells.map((c) => c.heat)).toEqual(["fading", "fresh", "fresh", "fragile"]);
    // 112:2: mastered 100 days ago with 4 failures, fresh limit 180 ÷ 1.6 = 112.5
    expect(cells.map((c) => c.scarCount)).toEqual([0, 4, 0, 0]);
    // the fragile verse clicked to blank, the mastered one to fragile
    grid = cycleDrillCell(grid, 4);
    grid = cycleDrillCell(grid, 1);
    cells = drillCells(grid, m, "serenity", NOW);
    expect(cells.map((c) => c.heat)).toEqual(["fragile", "fresh", "fresh", "blank"]);
    expect(cells[3].scarCount).toBe(0);
  });

  it("refreshes the whole grid after marking the whole surah mastered, dropping earlier clicks", () => {
    vi.useFakeTimers();
    try {
      vi.setSystemTime(NOW);
      const store = memoryStore(marks({ "112:2": [5, 2] }));
      let grid = openDrillGrid(112, store.get());
      grid = cycleDrillCell(grid, 1);
      grid = cycleDrillCell(grid, 1); // pending fragile
      vi.setSystemTime(NOW + 1000);
      grid = masterWholeSurah(grid, store);
      expect(grid.pending).toEqual(["mastered", "mastered", "mastered", "mastered"]);
      expect(drillChanges(grid)).toEqual([]);
      const cells = drillCells(grid, store.get(), "serenity", NOW + 1000);
      expect(cells.map((c) => c.heat)).toEqual(["fresh", "fresh", "fresh", "fresh"]);
      expect(cells[1].scarCount).toBe(2);
      // clicks after the button start from what it wrote
      vi.setSystemTime(NOW + 5000);
      grid = cycleDrillCell(grid, 4);
      leaveDrillGrid(grid, store);
      expect(verseMarkState("112:4", store.get()).state).toBe("fragile");
      expect(verseMarkState("112:1", store.get()).state).toBe("mastered");
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("mark actions", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(NOW);
  });
  afterEach(() => {
    vi.useRealTimers();
  });
  const tick = () => vi.setSystemTime(Date.now() + 60_000);

  it("intensifies a fragile mark up to 9999 and leaves the mastered mark alone", () => {
    const store = memoryStore({
      fragileVerses: { "2:2": { markedAt: ago(3), count: 9999 } },
      masteredVerses: { "2:1": { masteredAt: ago(9) } },
    });
    store.markFragile("2:1");
    store.markFragile("2:2");
    tick();
    store.markFragile("2:1");
    const s = store.get();
    expect(s.fragileVerses["2:1"]).toEqual({ markedAt: new Date(NOW + 60_000).toISOString(), count: 2 });
    expect(s.fragileVerses["2:2"]).toEqual({ markedAt: new Date(NOW).toISOString(), count: 9999 });
    expect(s.masteredVerses["2:1"]).toEqual({ masteredAt: ago(9) });
  });

  it("turns a mastered verse fragile, then mastered and scarred, then plain mastered once the flame is removed", () => {
    const store = memoryStore();
    store.markMastered("3:7");
    tick();
    store.markFragile("3:7");
    expect(verseMarkState("3:7", store.get())).toEqual({ state: "fragile", scarred: false, failureCount: 1 });
    tick();
    store.markMastered("3:7");
    expect(verseMarkState("3:7", store.get())).toEqual({ state: "mastered", scarred: true, failureCount: 1 });
    store.removeFragile("3:7");
    expect(verseMarkState("3:7", store.get())).toEqual({
      state: "mastered",
      scarred: false,
      failureCount: 0,
    });
    store.unmarkMastered("3:7");
    expect(verseMarkState("3:7", store.get()).state).toBe("blank");
  });

  it("changes nothing when removing a mark that is not there", () => {
    const store = memoryStore({ masteredVerses: { "1:1": { masteredAt: ago(1) } } });
    const seen = vi.fn();
    store.subscribe(seen);
    store.removeFragile("1:1");
    store.unmarkMastered("1:2");
    expect(seen).not.toHaveBeenCalled();
  });

  it("masters a whole surah at one instant in one update", () => {
    const store = memoryStore({
      masteredVerses: { "1:1": { masteredAt: ago(400) }, "2:1": { masteredAt: ago(3) } },
    });
    const seen = vi.fn();
    store.subscribe(seen);
    store.markSurahMastered(1, 7);
    expect(seen).toHaveBeenCalledTimes(1);
    const mastered = store.get().masteredVerses;
    const at = new Date(NOW).toISOString();
    for (let a = 1; a <= 7; a++) expect(mastered[`1:${a}`]).toEqual({ masteredAt: at });
    expect(mastered["2:1"]).toEqual({ masteredAt: ago(3) });
    expect(Object.keys(mastered)).toHaveLength(8);
  });

  it.each<[string, Partial<Marks>, { fragile: number | null; mastered: boolean }]>([
    ["none → mastered", {}, { fragile: null, mastered: true }],
    [
      "mastered → fragile",
      { masteredVerses: { "5:5": { masteredAt: ago(2) } } },
      { fragile: 1, mastered: false },
    ],
    [
      "fragile → none (mastered mark kept)",
      {
        fragileVerses: { "5:5": { markedAt: ago(1), count: 3 } },
        masteredVerses: { "5:5": { masteredAt: ago(2) } },
      },
      { fragile: null, mastered: true },
    ],
    [
      "scarred mastered: the fragile mark present is removed",
      {
        fragileVerses: { "5:5": { markedAt: ago(5), count: 3 } },
        masteredVerses: { "5:5": { masteredAt: ago(2) } },
      },
      { fragile: null, mastered: true },
    ],
  ])("cycleVerse: %s", (_, initial, expected) => {
    const store = memoryStore(initial);
    store.cycleVerse("5:5");
    expect(store.get().fragileVerses["5:5"]?.count ?? null).toBe(expected.fragile);
    expect("5:5" in store.get().masteredVerses).toBe(expected.mastered);
  });

  it("sets and flips automatic mastering", () => {
    const store = memoryStore();
    store.setAutoMaster(true);
    expect(store.get().autoMaster).toBe(true);
    store.toggleAutoMaster();
    expect(store.get().autoMaster).toBe(false);
    store.toggleAutoMaster();
    expect(store.get().autoMaster).toBe(true);
  });

  it("keeps memorised surahs ascending and toggling twice changes nothing", () => {
    const store = memoryStore({ memorizedSurahs: [67, 2, 36] });
    store.toggleMemorized(18);
    expect(store.get().memorizedSurahs).toEqual([2, 18, 36, 67]);
    store.toggleMemorized(18);
    expect(store.get().memorizedSurahs).toEqual([2, 36, 67]);
    store.toggleMemorized(2);
    store.toggleMemorized(2);
    expect(store.get().memorizedSurahs).toEqual([2, 36, 67]);
  });
});
