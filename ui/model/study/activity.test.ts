import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dailyReview, readDailyCap, regularityGrid, regularityLevel } from "./activity";
import type { SrsRecord } from "../record/studyRecord";
import { memoryStore } from "../../testing/memoryStore";

const TODAY = "2026-03-11"; // a Wednesday
const rec = (due: string): SrsRecord => ({
  due,
  last: "2026-01-01",
  interval: 5,
  ease: 2.3,
  reps: 2,
  lapses: 0,
});
/** Weekday of a day text, Monday 0 … Sunday 6, computed apart from the code under test. */
const weekday = (day: string) => (new Date(`${day}T00:00:00Z`).getUTCDay() + 6) % 7;

describe("daily review", () => {
  it("proposes the capped batch of the due list, in Quran order, and forecasts the week", () => {
    const srs: Record<string, SrsRecord> = {};
    for (let a = 23; a >= 1; a--) srs[`2:${a}`] = rec(a <= 3 ? "2026-03-01" : "2026-03-10");
    srs["3:1"] = rec("2026-03-20");
    srs["1:1"] = rec("2026-03-13");
    const review = dailyReview({ srs, srsDailyCap: 15 }, TODAY);
    expect(review).toMatchObject({ dueAll: 23, tracked: 25, forecast: [23, 0, 1, 0, 0, 0, 0] });
    // the three most overdue, then the first twelve graded of the ties (2:23 down to 2:12)
    const later = Array.from({ length: 12 }, (_, i) => `2:${12 + i}`);
    expect(review.proposed).toEqual(["2:1", "2:2", "2:3", ...later]);
    expect(dailyReview({ srs: {}, srsDailyCap: 15 }, TODAY)).toEqual({
      proposed: [],
      dueAll: 0,
      tracked: 0,
      forecast: [0, 0, 0, 0, 0, 0, 0],
    });
  });
});

describe("regularity grid", () => {
  it.each<[string, string, number]>([
    // today, first cell, number of days after today in the grid
    ["2026-03-09", "2025-12-01", 6], // Monday
    ["2026-03-10", "2025-12-01", 5],
    ["2026-03-11", "2025-12-01", 4], // Wednesday: 100 days earlier
    ["2026-03-12", "2025-12-01", 3],
    ["2026-03-13", "2025-12-01", 2],
    ["2026-03-14", "2025-12-01", 1],
    ["2026-03-15", "2025-12-01", 0], // Sunday
    ["2026-03-16", "2025-12-08", 6],
    ["2026-01-01", "2025-09-22", 3], // a Thursday across the year end
  ])("on %s the grid starts on %s with %i days to come", (today, first, future) => {
    const grid = regularityGrid({}, today);
    expect(grid.cells).toHaveLength(105);
    expect(grid.cells[0].day).toBe(first);
    expect(grid.cells.filter((c) => c.future)).toHaveLength(future);
    expect(grid.cells.findIndex((c) => c.day === today)).toBe(104 - future);
    // column-major: each cell sits on its weekday row
    expect(grid.cells.every((c, i) => weekday(c.day) === i % 7)).toBe(true);
  });

  it.each<[number, number]>([
    [0, 0],
    [1, 1],
    [4, 1],
    [5, 2],
    [14, 2],
    [15, 3],
    [29, 3],
    [30, 4],
    [250, 4],
  ])("%i grades in a day give level %i", (count, level) => {
    expect(regularityLevel(count)).toBe(level);
  });

  it("counts the active days inside the window only and shades them", () => {
    const grid = regularityGrid(
      { "2025-11-30": 9, "2025-12-01": 4, "2026-01-15": 30, "2026-03-11": 5 },
      TODAY,
    );
    expect(grid.activeDays).toBe(3);
    const cell = (day: string) => grid.cells.find((c) => c.day === day)!;
    expect(cell("2026-01-15")).toMatchObject({ count: 30, level: 4 });
    expect(cell("2025-12-01").level).toBe(1);
    expect(cell("2026-03-11")).toMatchObject({ level: 2, future: false });
    expect(cell("2026-03-12")).toMatchObject({ count: 0, level: 0, future: true });
  });
});

describe("review settings", () => {
  it.each<[string | number, number]>([
    ["", 15],
    ["  ", 15],
    ["abc", 15],
    ["2", 3],
    ["150", 100],
    ["20", 20],
    ["7.6", 8],
    [42, 42],
  ])("the daily cap field %j reads %i", (value, cap) => {
    expect(readDailyCap(value)).toBe(cap);
  });
});

describe("recordRecitation", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("adds to today's counters and restarts them at the first verse after UTC midnight", () => {
    vi.setSystemTime(new Date("2026-03-11T23:59:59.000Z"));
    const store = memoryStore({
      ambientDecor: true,
      decorDate: "2026-03-11",
      ayahsToday: 4,
      lettersToday: 120,
      decorMinutes: 17,
    });
    store.recordRecitation(30);
    expect(store.get()).toMatchObject({
      decorDate: "2026-03-11",
      ayahsToday: 5,
      lettersToday: 150,
      decorMinutes: 17,
    });
    vi.setSystemTime(new Date("2026-03-12T00:00:00.000Z"));
    store.recordRecitation(42);
    expect(store.get()).toMatchObject({
      decorDate: "2026-03-12",
      ayahsToday: 1,
      lettersToday: 42,
      decorMinutes: 0,
    });
  });

  it("counts a verse with a negative letter count without adding letters", () => {
    vi.setSystemTime(new Date("2026-03-11T10:00:00.000Z"));
    const store = memoryStore({ decorDate: "2026-03-11", ayahsToday: 2, lettersToday: 50, decorMinutes: 3 });
    store.recordRecitation(-8);
    expect(store.get()).toMatchObject({ ayahsToday: 3, lettersToday: 50, decorMinutes: 3 });
    const fresh = memoryStore();
    fresh.recordRecitation(-1);
    expect(fresh.get()).toMatchObject({
      decorDate: "2026-03-11",
      ayahsToday: 1,
      lettersToday: 0,
      decorMinutes: 0,
    });
  });
});
