import { describe, expect, it } from "vitest";
import type { SrsRecord } from "../../../model/record/studyRecord";
import { gradeButtons, intervalLabel } from "./gradeBarModel";

const TODAY = "2026-03-11";
const rec = (due: string): SrsRecord => ({
  due,
  last: "2026-01-01",
  interval: 5,
  ease: 2.3,
  reps: 2,
  lapses: 0,
});

describe("intervalLabel", () => {
  it.each<[number, string]>([
    [0, "demain"],
    [1, "demain"],
    [2, "2 j"],
    [29, "29 j"],
    [30, "1 mois"],
    [44, "1 mois"],
    [45, "2 mois"],
    [364, "12 mois"],
    [365, "1 an"],
  ])("%i days read %s", (days, label) => {
    expect(intervalLabel(days)).toBe(label);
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
