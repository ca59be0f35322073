import { describe, expect, it } from "vitest";
import type { SrsRecord } from "../../../model/record/studyRecord";
import { dueForecast } from "../../../model/study/scheduler";
import {
  currentReviewPanel,
  dailyReviewPanel,
  forecastColumns,
  NO_SCHEDULE_TEXT,
  regularityView,
  reviewSubtitle,
} from "./reviewPanelModel";

const TODAY = "2026-03-11"; // a Wednesday
const rec = (due: string): SrsRecord => ({
  due,
  last: "2026-01-01",
  interval: 5,
  ease: 2.3,
  reps: 2,
  lapses: 0,
});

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

describe("regularity grid texts", () => {
  it("counts the active days and titles the grid with them", () => {
    const view = regularityView(
      { "2025-11-30": 9, "2025-12-01": 4, "2026-01-15": 30, "2026-03-11": 5 },
      TODAY,
    );
    expect(view.activeDays).toBe(3);
    expect(view.title).toBe("Régularité : 3 jours actifs sur 15 semaines");
    expect(view.footer).toBe("3 jours de révision sur 15 semaines");
    const cell = (day: string) => view.cells.find((c) => c.day === day)!;
    expect(cell("2026-01-15")).toMatchObject({ level: 4, tooltip: "2026-01-15 : 30 évaluation(s)" });
    expect(cell("2026-03-12")).toMatchObject({
      count: 0,
      future: true,
      tooltip: "2026-03-12 : 0 évaluation(s)",
    });
  });
});

describe("regularity texts agree with the count (French: singular below 2)", () => {
  it.each([
    [{}, "Régularité : 0 jour actif sur 15 semaines", "0 jour de révision sur 15 semaines"],
    [{ "2026-01-15": 2 }, "Régularité : 1 jour actif sur 15 semaines", "1 jour de révision sur 15 semaines"],
    [
      { "2026-01-15": 2, "2026-01-16": 1 },
      "Régularité : 2 jours actifs sur 15 semaines",
      "2 jours de révision sur 15 semaines",
    ],
  ])("%j", (log, title, footer) => {
    expect(regularityView(log, TODAY)).toMatchObject({ title, footer });
  });
});

describe("review panel kept between openings", () => {
  it("is the same panel while the schedule, the log, the cap and the day stay the same", () => {
    const input = { srs: { "1:1": rec(TODAY), "1:2": rec("2026-03-20") }, reviewLog: {}, srsDailyCap: 10 };
    const first = currentReviewPanel(input, TODAY);
    expect(first).toEqual(dailyReviewPanel(input, TODAY));
    expect(currentReviewPanel({ ...input }, TODAY)).toBe(first);
    expect(currentReviewPanel(input, "2026-03-12")).not.toBe(first);
    const graded = { ...input, srs: { ...input.srs, "1:1": rec("2026-03-15") } };
    expect(currentReviewPanel(graded, "2026-03-12").dueAll).toBe(0);
  });
});
