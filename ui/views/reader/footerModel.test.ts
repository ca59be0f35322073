import { describe, expect, it } from "vitest";
import type { RepeatCount, RepeatSettings } from "../../model/record/studyRecord";
import { transport } from "../chrome/transportModel";
import {
  dueButton,
  effortCounter,
  footerTierRules,
  nextPause,
  nextRepeatCount,
  nextSpeed,
  pauseLabel,
  positionCounter,
  repeatChipLabel,
  speedLabel,
} from "./footerModel";

describe("position counter", () => {
  it.each([
    [0, 0, false, "0/0", "Position dans le passage", false],
    [0, 7, false, "1/7", "Position dans le passage", false],
    [6, 7, true, "7/7", "Audio indisponible", true],
  ])("index %i of %i, error %s", (i, n, error, text, title, mark) => {
    expect(positionCounter(i, n, error)).toEqual({ text, title, errorMark: mark });
  });
});

describe("transport", () => {
  it.each([
    [0, 3, false, true, "Lecture (Espace)", false],
    [1, 3, true, false, "Pause (Espace)", false],
    [2, 3, false, false, "Lecture (Espace)", true],
    [0, 1, false, true, "Lecture (Espace)", true],
    [0, 0, false, true, "Lecture (Espace)", true],
  ])("index %i of %i, playing %s", (i, n, playing, prevOff, playTitle, nextOff) => {
    const t = transport(i, n, playing);
    expect(t.prev).toEqual({ title: "Verset précédent (←)", disabled: prevOff });
    expect(t.play.title).toBe(playTitle);
    expect(t.next).toEqual({ title: "Verset suivant (→)", disabled: nextOff });
  });
});

describe("repeat chip", () => {
  it.each<[RepeatCount, boolean, RepeatCount]>([
    [1, false, 2],
    [2, false, 3],
    [3, false, 5],
    [5, false, 10],
    [10, false, "infinite"],
    ["infinite", false, 1],
    [7, false, 1],
    [20, false, 1],
    [10, true, 1],
    [5, true, 10],
    ["infinite", true, 1],
  ])("%s (progressive %s) → %s", (count, progressive, next) => {
    expect(nextRepeatCount(count, progressive)).toBe(next);
  });

  it("progressive never reaches infinity", () => {
    let c: RepeatCount = 7;
    const seen = new Set<RepeatCount>();
    for (let i = 0; i < 12; i++) seen.add((c = nextRepeatCount(c, true)));
    expect(seen).toEqual(new Set([1, 2, 3, 5, 10]));
  });

  const rep = (mode: RepeatSettings["mode"], count: RepeatCount): RepeatSettings => ({
    mode,
    count,
    rangeCount: 1,
    pauseSeconds: 1,
  });
  it.each<[RepeatSettings, boolean, number, number, string]>([
    [rep("ayah", 3), true, 10, 0, "×3"],
    [rep("range", "infinite"), false, 10, 0, "∞"],
    [rep("progressive", 2), true, 10, 3, "P 4/10"],
    [rep("progressive", 2), true, 10, 12, "P 10/10"],
    [rep("progressive", 2), false, 10, 3, "P ×2"],
    [rep("progressive", 5), true, 0, 0, "P ×5"],
  ])("label %o playing %s", (r, playing, n, frontier, label) => {
    expect(repeatChipLabel(r, playing, n, frontier)).toBe(label);
  });
});

describe("speed and pause chips", () => {
  it.each([
    [0.5, 0.75],
    [1, 1.25],
    [1.0004, 1.25],
    [2, 0.5],
    [1.05, 0.5],
    [0.3, 0.5],
  ])("speed %f → %f", (rate, next) => {
    expect(nextSpeed(rate)).toBe(next);
  });

  it.each([
    [0, 0.5],
    [0.5, 1],
    [3, 5],
    [5, 0],
    [1.5, 0],
    [0.9995, 2],
  ])("pause %f → %f", (p, next) => {
    expect(nextPause(p)).toBe(next);
  });

  it.each([
    [1, "1×"],
    [0.75, "0.75×"],
    [1.5, "1.5×"],
    [1.05, "1.05×"],
    [1.333, "1.33×"],
  ])("speed label %f", (rate, label) => {
    expect(speedLabel(rate)).toBe(label);
  });

  it.each([
    [0, "0s"],
    [0.5, "0.5s"],
    [1, "1s"],
    [2.25, "2.3s"],
  ])("pause label %f", (p, label) => {
    expect(pauseLabel(p)).toBe(label);
  });
});

describe("due and effort", () => {
  it.each([
    [4, false, { text: "4 à réviser", title: "Lancer la révision du jour" }],
    [0, false, null],
    [4, true, null],
  ])("due %i, review passage %s", (n, review, expected) => {
    expect(dueButton(n, review)).toEqual(expected);
  });

  it.each([
    [true, 12, 12345, "12 ayahs · 12\u202f345 lettres"],
    [true, 1, 980, "1 ayahs · 980 lettres"],
    [true, 3, 1000, "3 ayahs · 1\u202f000 lettres"],
    [true, 114, 1234567, "114 ayahs · 1\u202f234\u202f567 lettres"],
    [false, 12, 12345, null],
    [true, 0, 0, null],
  ])("decor %s, %i ayahs, %i letters", (decor, ayahs, letters, text) => {
    const e = effortCounter(decor, ayahs, letters);
    expect(e?.text ?? null).toBe(text);
    if (e) expect(e.title).toBe("Effort du jour");
  });
});

describe("footer by tier", () => {
  it.each([
    ["micro", false, "hidden"],
    ["compact", true, "narrow"],
    ["normal", true, "full"],
    ["large", true, "full"],
  ] as const)("%s", (tier, chips, label) => {
    expect(footerTierRules(tier)).toEqual({ chips, passageLabel: label });
  });
});
