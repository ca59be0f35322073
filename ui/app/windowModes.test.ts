import { describe, expect, it } from "vitest";
import { ghostPassThrough, MIN_WINDOW_SIZE, type GhostSample } from "./windowModes";

describe("minimum sizes", () => {
  it("per display mode", () => {
    expect(MIN_WINDOW_SIZE.minimalist).toEqual({ width: 290, height: 120 });
    expect(MIN_WINDOW_SIZE.normal).toEqual({ width: 430, height: 220 });
  });
});

describe("ghost hot strip", () => {
  const win = { x: 200, y: 100, width: 620, height: 620, scale: 1 };
  it.each<[string, Partial<GhostSample>, boolean]>([
    ["20 px from the top: reachable", { cursorX: 400, cursorY: 120 }, false],
    ["40 px from the top: passes through", { cursorX: 400, cursorY: 140 }, true],
    ["exactly 38 px: still the strip", { cursorX: 400, cursorY: 138 }, false],
    ["top-left corner", { cursorX: 200, cursorY: 100 }, false],
    ["right edge", { cursorX: 820, cursorY: 110 }, false],
    ["left of the window", { cursorX: 199, cursorY: 110 }, true],
    ["above the window", { cursorX: 400, cursorY: 99 }, true],
    // Scale 2: 60 physical px down is 30 logical, on the strip; 80 is 40, off it.
    ["scale 2, 30 logical px", { scale: 2, x: 400, y: 200, width: 1240, cursorX: 600, cursorY: 260 }, false],
    ["scale 2, 40 logical px", { scale: 2, x: 400, y: 200, width: 1240, cursorX: 600, cursorY: 280 }, true],
  ])("%s", (_, s, through) => {
    expect(ghostPassThrough({ ...win, cursorX: 0, cursorY: 0, ...s })).toBe(through);
  });
});
