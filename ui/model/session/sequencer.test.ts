import { describe, expect, it } from "vitest";
import type { RepeatSettings } from "../record/studyRecord";
import { INITIAL_SEQUENCER, step, type SequencerState } from "./sequencer";

const repeat = (r: Partial<RepeatSettings>): RepeatSettings => ({
  mode: "ayah",
  count: 1,
  rangeCount: 1,
  pauseSeconds: 2,
  ...r,
});

/**
 * Runs the step function alone over a passage of n verses from the first one:
 * each verse heard (1-based), with "~" before it when the pause came first.
 */
function run(n: number, r: RepeatSettings, limit = 100): string[] {
  let state: SequencerState = { ...INITIAL_SEQUENCER, restartPending: false };
  let index = 0;
  const heard = ["1"];
  for (let i = 0; i < limit; i++) {
    const next = step(state, { index, count: n, repeat: r });
    state = next.state;
    const mark = next.delayMs > 0 ? "~" : "";
    if (next.effect.kind === "endPassage") return heard;
    if (next.effect.kind === "goTo") index = next.effect.index;
    heard.push(`${mark}${index + 1}`);
  }
  throw new Error("never ended");
}

describe("sequencer step", () => {
  it.each<[string, number, Partial<RepeatSettings>, string]>([
    ["ayah, count 2, range count 2, one verse", 1, { mode: "ayah", count: 2, rangeCount: 2 }, "1 ~1 ~1 ~1"],
    ["ayah, count 1, three verses", 3, { mode: "ayah" }, "1 ~2 ~3"],
    ["range, count 2: no pause inside a pass", 3, { mode: "range", count: 2 }, "1 2 3 ~1 2 3"],
    ["progressive, count 1", 3, { mode: "progressive", count: 1 }, "1 ~2 ~1 ~2 ~3 ~1 ~2 ~3"],
    [
      "progressive, count 2",
      3,
      { mode: "progressive", count: 2 },
      "1 ~1 ~2 ~2 ~1 ~2 ~1 ~2 ~3 ~3 ~1 ~2 ~3 ~1 ~2 ~3",
    ],
    ["no pause at all", 2, { mode: "ayah", count: 2, pauseSeconds: 0 }, "1 1 2 2"],
  ])("%s", (_, n, r, expected) => {
    expect(run(n, repeat(r)).join(" ")).toBe(expected);
  });

  it("ends at once, asks a progressive restart after a finished build-up, and does nothing on an empty passage", () => {
    const end = step(
      { ...INITIAL_SEQUENCER },
      { index: 0, count: 1, repeat: repeat({ mode: "progressive" }) },
    );
    expect(end).toMatchObject({
      effect: { kind: "endPassage" },
      delayMs: 0,
      state: { restartPending: true },
    });
    const none = step({ ...INITIAL_SEQUENCER }, { index: 0, count: 0, repeat: repeat({}) });
    expect(none.effect).toEqual({ kind: "none" });
  });

  it("never changes the state it was given", () => {
    const state = Object.freeze({ ...INITIAL_SEQUENCER });
    expect(() => step(state, { index: 0, count: 3, repeat: repeat({ count: 3 }) })).not.toThrow();
    expect(state.repetition).toBe(1);
  });
});
