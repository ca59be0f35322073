import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { ensureCorpus } from "../quran/quranData";
import {
  dailyReviewPanel,
  forecastColumns,
  gradeButtons,
  NO_SCHEDULE_TEXT,
  readDailyCap,
  regularityGrid,
  regularityLevel,
  reviewSubtitle,
} from "./activity";
import type { SrsRecord } from "../record/studyRecord";
import { dueForecast } from "./scheduler";
import { memoryStore } from "../../testing/memoryStore";

beforeAll(() => {
  ensureCorpus();
});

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

describe("daily review panel", () => {
  it.each<[number, number, number, string]>([
    [0, 0, 0, NO_SCHEDULE_TEXT],
    [1, 0, 0, "Rien d'échu. 1 verset suivi."],
    [12, 0, 0, "Rien d'échu. 12 versets suivis."],
    [5, 1, 1, "1 verset échu · ~1 min"],
    [5, 2, 2, "2 versets échus · ~1 min"],
    [9, 4, 4, "4 versets échus · ~2 min"],
    [40, 23, 15, "23 versets échus — 15 proposés aujourd'hui · ~6 min"],
    [200, 101, 100, "101 versets échus — 100 proposés aujourd'hui · ~40 min"],
  ])("with %i tracked, %i due and %i proposed: %s", (tracked, due, proposed, text) => {
    expect(reviewSubtitle(tracked, due, proposed)).toBe(text);
  });

  it("proposes the capped batch of the due list", () => {
    const srs: Record<string, SrsRecord> = {};
    for (let a = 1; a <= 23; a++) srs[`2:${a}`] = rec("2026-03-10");
    srs["3:1"] = rec("2026-03-20");
    const panel = dailyReviewPanel({ srs, reviewLog: {}, srsDailyCap: 15 }, TODAY);
    expect(panel).toMatchObject({
      dueAll: 23,
      tracked: 24,
      subtitle: "23 versets échus — 15 proposés aujourd'hui · ~6 min",
      startText: "Commencer (15)",
      startDisabled: false,
      showGraphs: true,
    });
    expect(panel.proposed).toHaveLength(15);
    expect(panel.forecast.map((c) => c.count)).toEqual([23, 0, 0, 0, 0, 0, 0]);
  });

  it("offers nothing and shows no graphs without any schedule", () => {
    const panel = dailyReviewPanel({ srs: {}, reviewLog: {}, srsDailyCap: 15 }, TODAY);
    expect(panel).toMatchObject({
      proposed: [],
      subtitle: NO_SCHEDULE_TEXT,
      startText: "Commencer (0)",
      startDisabled: true,
      showGraphs: false,
    });
  });

  it("draws the forecast with overdue verses on today's column", () => {
    const srs = {
      "1:1": rec("2026-03-08"),
      "1:2": rec("2026-03-12"),
      "1:3": rec("2026-03-12"),
      "1:4": rec("2026-03-17"),
    };
    const columns = forecastColumns(dueForecast(srs, TODAY));
    expect(columns.map((c) => [c.label, c.count, c.height])).toEqual([
      ["Auj.", 1, 0.5],
      ["Dem.", 2, 1],
      ["J+2", 0, 0],
      ["J+3", 0, 0],
      ["J+4", 0, 0],
      ["J+5", 0, 0],
      ["J+6", 1, 0.5],
    ]);
    expect(columns[1].tooltip).toBe("Dem. : 2 verset(s)");
    expect(forecastColumns([0, 0, 0, 0, 0, 0, 0]).every((c) => c.height === 0)).toBe(true);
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
    expect(grid.title).toBe("Régularité : 3 jours actifs sur 15 semaines");
    expect(grid.footer).toBe("3 jours de révision sur 15 semaines");
    const cell = (day: string) => grid.cells.find((c) => c.day === day)!;
    expect(cell("2026-01-15")).toMatchObject({ level: 4, tooltip: "2026-01-15 : 30 évaluation(s)" });
    expect(cell("2025-12-01").level).toBe(1);
    expect(cell("2026-03-11")).toMatchObject({ level: 2, future: false });
    expect(cell("2026-03-12")).toMatchObject({ count: 0, level: 0, future: true });
  });
});

describe("grade bar", () => {
  it("previews each grade's interval on its button", () => {
    expect(gradeButtons(null, TODAY, "normal")).toEqual([
      {
        key: "1",
        label: "Raté",
        grade: "again",
        interval: 1,
        intervalText: "demain",
        tooltip: "Raté — revient demain (touche 1)",
      },
      {
        key: "2",
        label: "Hésité",
        grade: "hard",
        interval: 1,
        intervalText: "demain",
        tooltip: "Hésité — revient demain (touche 2)",
      },
      {
        key: "3",
        label: "Su",
        grade: "good",
        interval: 2,
        intervalText: "2 j",
        tooltip: "Su — revient 2 j (touche 3)",
      },
    ]);
    const buttons = gradeButtons({ ...rec(TODAY), interval: 73, reps: 5, ease: 2.55 }, TODAY, "normal");
    expect(buttons.map((b) => b.intervalText)).toEqual(["demain", "3 mois", "6 mois"]);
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
