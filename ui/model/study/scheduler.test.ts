import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { localDay } from "../quran/days";
import type { SrsRecord } from "../record/studyRecord";
import { dueForecast, dueVerseKeys, previewIntervals, scheduleNext, type Pace } from "./scheduler";
import { memoryStore } from "../../testing/memoryStore";

const TODAY = "2026-03-10";

/** Grades a new verse `times` times in a row, each on the day it falls due. */
function gradeSeries(grade: string, times: number, pace: Pace = "normal"): SrsRecord[] {
  const out: SrsRecord[] = [];
  let record: SrsRecord | null = null;
  let day = TODAY;
  for (let i = 0; i < times; i++) {
    record = scheduleNext(record, grade, day, pace);
    out.push(record);
    day = record.due;
  }
  return out;
}

const rec = (r: Partial<SrsRecord>): SrsRecord => ({
  due: TODAY,
  last: TODAY,
  interval: 1,
  ease: 2.3,
  reps: 0,
  lapses: 0,
  ...r,
});

describe("scheduleNext", () => {
  it.each<[Pace, number[]]>([
    ["normal", [2, 5, 12, 29, 73, 186, 365, 365, 365]],
    ["tight", [1, 4, 7, 12]],
    ["relaxed", [3, 7, 24, 82]],
  ])("successive good grades at %s pace give %j days", (pace, intervals) => {
    expect(gradeSeries("good", intervals.length, pace).map((r) => r.interval)).toEqual(intervals);
  });

  it("raises the ease by 0.05 per good grade up to 2.8, lowers it by 0.2 per again grade down to 1.3", () => {
    expect(gradeSeries("good", 11).map((r) => r.ease)).toEqual([
      2.35, 2.4, 2.45, 2.5, 2.55, 2.6, 2.65, 2.7, 2.75, 2.8, 2.8,
    ]);
    expect(gradeSeries("again", 6).map((r) => r.ease)).toEqual([2.1, 1.9, 1.7, 1.5, 1.3, 1.3]);
  });

  it("builds the whole record of a first good grade, dated from today", () => {
    expect(scheduleNext(null, "good", TODAY)).toEqual({
      due: "2026-03-12",
      last: TODAY,
      interval: 2,
      ease: 2.35,
      reps: 1,
      lapses: 0,
    });
    const [, second, third] = gradeSeries("good", 3);
    expect(second).toMatchObject({ interval: 5, ease: 2.4, reps: 2 });
    expect(third).toMatchObject({ interval: 12, ease: 2.45, reps: 3 });
    // the default day is today's local day and the default pace normal
    expect(scheduleNext(undefined, "good")).toMatchObject({ last: localDay(), interval: 2 });
  });

  it.each<[string, SrsRecord | null, string, Pace, Partial<SrsRecord>]>([
    ["again on a new verse", null, "again", "normal", { interval: 1, ease: 2.1, reps: 0, lapses: 0 }],
    [
      "again on a record adds a lapse and restarts the reps",
      rec({ interval: 29, ease: 2.5, reps: 4, lapses: 1 }),
      "again",
      "normal",
      { interval: 1, ease: 2.3, reps: 0, lapses: 2 },
    ],
    ["hard on a new verse", null, "hard", "normal", { interval: 1, ease: 2.15, reps: 1, lapses: 0 }],
    [
      "hard on interval 10",
      rec({ interval: 10, reps: 2, lapses: 3 }),
      "hard",
      "normal",
      { interval: 12, ease: 2.15, reps: 3, lapses: 3 },
    ],
    // 10 × 1.2 × 0.7 = 8.4 is less than one day more
    [
      "hard at tight pace grows by at least one day",
      rec({ interval: 10, reps: 2 }),
      "hard",
      "tight",
      { interval: 11 },
    ],
    [
      "hard after a lapse with reps 0",
      rec({ interval: 40, reps: 0, lapses: 1 }),
      "hard",
      "normal",
      { interval: 1 },
    ],
    ["hard stops at one year", rec({ interval: 300, reps: 5 }), "hard", "relaxed", { interval: 365 }],
    ["ease never below 1.3", rec({ ease: 1.35, reps: 2, interval: 3 }), "hard", "normal", { ease: 1.3 }],
    ["an unknown grade counts as good", null, "meh", "normal", { interval: 2, ease: 2.35, reps: 1 }],
    // 2 × 0.7 = 1.4 rounds to 1, 5 × 0.7 = 3.5 rounds up to 4
    [
      "second good at tight pace rounds the half up",
      rec({ reps: 1, interval: 1 }),
      "good",
      "tight",
      { interval: 4 },
    ],
  ])("%s", (_, record, grade, pace, expected) => {
    expect(scheduleNext(record, grade, TODAY, pace)).toMatchObject(expected);
  });

  it("previews the interval of each grade without changing anything", () => {
    expect(previewIntervals(null, TODAY, "normal")).toEqual({ again: 1, hard: 1, good: 2 });
    const r = rec({ interval: 12, reps: 3, ease: 2.45 });
    expect(previewIntervals(r, TODAY, "normal")).toEqual({ again: 1, hard: 14, good: 29 });
    expect(r).toEqual(rec({ interval: 12, reps: 3, ease: 2.45 }));
  });
});

describe("due list", () => {
  it("chooses the longest overdue, then the most lapsed, and returns them in Quran order", () => {
    const srs = {
      "3:1": rec({ due: "2026-03-09" }), // 1 day
      "2:7": rec({ due: "2026-03-05", lapses: 0 }), // 5 days
      "2:5": rec({ due: "2026-03-05", lapses: 2 }), // 5 days
    };
    expect(dueVerseKeys(srs, TODAY, 2)).toEqual(["2:5", "2:7"]);
    expect(dueVerseKeys(srs, TODAY, 1)).toEqual(["2:5"]);
    expect(dueVerseKeys(srs, TODAY)).toEqual(["2:5", "2:7", "3:1"]);
  });

  it("keeps the order of first grading for full ties, and leaves out verses not yet due", () => {
    const srs = {
      "10:1": rec({ due: "2026-03-08" }),
      "2:9": rec({ due: "2026-03-08" }),
      "2:10": rec({ due: "2026-03-08" }),
      "1:1": rec({ due: "2026-03-11" }), // tomorrow
      "1:2": rec({ due: TODAY }),
    };
    // the cap of 2 keeps the first two graded, returned numerically ordered
    expect(dueVerseKeys(srs, TODAY, 2)).toEqual(["2:9", "10:1"]);
    expect(dueVerseKeys(srs, TODAY)).toEqual(["1:2", "2:9", "2:10", "10:1"]);
    expect(dueVerseKeys({}, TODAY, 15)).toEqual([]);
  });

  it("reads a record due yesterday as overdue by one day", () => {
    const srs = { "1:1": rec({ due: "2026-03-09" }), "1:2": rec({ due: TODAY, lapses: 9 }) };
    expect(dueVerseKeys(srs, TODAY, 1)).toEqual(["1:1"]);
  });
});

describe("dueForecast", () => {
  it("counts overdue records for today and drops those beyond the window", () => {
    const srs = {
      "1:1": rec({ due: "2026-03-07" }), // 3 days overdue
      "1:2": rec({ due: "2026-03-09" }), // yesterday
      "1:3": rec({ due: TODAY }),
      "1:4": rec({ due: "2026-03-11" }),
      "1:5": rec({ due: "2026-03-16" }), // day 6
      "1:6": rec({ due: "2026-03-17" }), // day 7: outside
    };
    expect(dueForecast(srs, TODAY)).toEqual([3, 1, 0, 0, 0, 0, 1]);
    expect(dueForecast(srs, TODAY, 8)).toEqual([3, 1, 0, 0, 0, 0, 1, 1]);
  });

  it("crosses month and year ends", () => {
    expect(dueForecast({ "1:1": rec({ due: "2027-01-02" }) }, "2026-12-31", 3)).toEqual([0, 0, 1]);
  });
});

describe("store actions", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 2, 10, 12, 0, 0));
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("schedules a graded verse in place, appends a new one and counts today's grades", () => {
    const store = memoryStore({
      srs: { "2:1": rec({ due: "2026-03-10", interval: 5, reps: 2, ease: 2.4 }), "2:2": rec({}) },
      reviewLog: { "2026-03-09": 4 },
      srsPace: "relaxed",
    });
    store.gradeVerse("1:1", "hard");
    store.gradeVerse("2:1", "good");
    const s = store.get();
    expect(Object.keys(s.srs)).toEqual(["2:1", "2:2", "1:1"]);
    // 5 × 2.4 × 1.4 = 16.8
    expect(s.srs["2:1"]).toMatchObject({ interval: 17, due: "2026-03-27", last: "2026-03-10", ease: 2.45 });
    expect(s.reviewLog).toEqual({ "2026-03-09": 4, "2026-03-10": 2 });
  });

  it.each<[string, boolean, boolean]>([
    ["again", true, false],
    ["hard", false, false],
    ["good", false, true],
  ])("grading %s also marks fragile: %s, mastered: %s", (grade, fragile, mastered) => {
    const store = memoryStore();
    store.gradeVerse("2:255", grade as "again" | "hard" | "good");
    expect("2:255" in store.get().fragileVerses).toBe(fragile);
    expect("2:255" in store.get().masteredVerses).toBe(mastered);
  });

  it("unschedules a verse with a record and leaves the store alone otherwise", () => {
    const store = memoryStore({ srs: { "1:1": rec({}), "1:2": rec({}) } });
    const seen = vi.fn();
    store.subscribe(seen);
    store.unscheduleVerse("9:9");
    expect(seen).not.toHaveBeenCalled();
    store.unscheduleVerse("1:1");
    expect(Object.keys(store.get().srs)).toEqual(["1:2"]);
    expect(seen).toHaveBeenCalledTimes(1);
  });

  it.each<["full" | "firstWords" | "hidden", string]>([
    ["full", "hidden"],
    ["firstWords", "firstWords"],
    ["hidden", "hidden"],
  ])("startReview from practice mode %s opens the list in mode %s", (mode, expected) => {
    const store = memoryStore({ practice: { mode, firstWordsCount: 4 }, currentVerseKey: "1:3" });
    store.startReview(["2:5", "1:1"]);
    const s = store.get();
    expect(s.selection).toEqual({ mode: "review", label: "Révision du jour", verseKeys: ["2:5", "1:1"] });
    expect(s.currentVerseKey).toBeUndefined();
    expect(s.practice).toEqual({ mode: expected, firstWordsCount: 4 });
  });

  it("does nothing for an empty review list and takes a given label", () => {
    const store = memoryStore();
    const before = store.get();
    store.startReview([]);
    expect(store.get()).toBe(before);
    store.startReview(["1:1"], "Versets à réviser");
    expect(store.get().selection).toMatchObject({ label: "Versets à réviser" });
  });
});
