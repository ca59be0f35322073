import { describe, expect, it } from "vitest";
import {
  coalesceToFrames,
  createTierTracker,
  nextTier,
  plainTier,
  type FrameClock,
  type SizeTier,
} from "./sizeTier";

/** A frame clock the test advances by hand. */
function fakeClock() {
  let next = 1;
  const queued = new Map<number, () => void>();
  const clock: FrameClock = {
    request(run) {
      queued.set(next, run);
      return next++;
    },
    cancel(h) {
      queued.delete(h);
    },
  };
  return {
    clock,
    pending: () => queued.size,
    frame() {
      const runs = [...queued.values()];
      queued.clear();
      runs.forEach((r) => r());
    },
  };
}

describe("plain tier", () => {
  it.each<[number, number, SizeTier]>([
    [519, 800, "micro"],
    [800, 259, "micro"],
    [520, 260, "compact"],
    [759, 900, "compact"],
    [900, 459, "compact"],
    [760, 460, "normal"],
    [1099, 900, "normal"],
    [1200, 699, "normal"],
    [1100, 700, "large"],
  ])("%i×%i is %s", (w, h, tier) => {
    expect(plainTier(w, h)).toBe(tier);
  });
});

describe("tier with hysteresis", () => {
  it.each<[SizeTier | null, number, number, SizeTier]>([
    [null, 1100, 700, "large"],
    ["large", 1099, 700, "normal"],
    ["normal", 1100, 700, "normal"],
    ["normal", 1123, 724, "normal"],
    ["normal", 1124, 723, "normal"],
    ["normal", 1124, 724, "large"],
    ["micro", 543, 400, "micro"],
    ["micro", 544, 400, "compact"],
    // A jump over two thresholds lands on the damped tier.
    ["micro", 1200, 800, "large"],
    ["micro", 1110, 710, "normal"],
    // Shrinking switches at once, even by one pixel.
    ["compact", 519, 400, "micro"],
    ["large", 500, 200, "micro"],
  ])("from %s at %i×%i: %s", (prev, w, h, tier) => {
    expect(nextTier(prev, w, h)).toBe(tier);
  });
});

describe("once per frame", () => {
  it("collapses many schedules into one run per frame", () => {
    const f = fakeClock();
    let runs = 0;
    const c = coalesceToFrames(() => runs++, f.clock);
    for (let i = 0; i < 60; i++) c.schedule();
    expect(f.pending()).toBe(1);
    f.frame();
    expect(runs).toBe(1);
    c.schedule();
    c.cancel();
    f.frame();
    expect(runs).toBe(1);
  });

  it("the tracker computes the first tier at once and later ones at the frame", () => {
    const f = fakeClock();
    let size = { width: 1100, height: 700 };
    let reads = 0;
    const changes: SizeTier[] = [];
    const t = createTierTracker(
      () => (reads++, size),
      (tier) => changes.push(tier),
      f.clock,
    );
    expect(t.tier).toBe("large");
    size = { width: 1099, height: 700 };
    t.resized();
    size = { width: 1110, height: 710 };
    t.resized();
    expect(t.tier).toBe("large");
    expect(reads).toBe(1);
    f.frame();
    // Only the size at the frame counts: 1110×710 never left "large".
    expect(reads).toBe(2);
    expect(changes).toEqual([]);
    size = { width: 1099, height: 700 };
    t.resized();
    f.frame();
    size = { width: 1110, height: 710 };
    t.resized();
    f.frame();
    expect(changes).toEqual(["normal"]);
    expect(t.tier).toBe("normal");
  });

  it.each([
    [
      "a restored window (620×620 → 1100×700)",
      { width: 620, height: 620 },
      { width: 1100, height: 700 },
      "large",
    ],
    [
      "a maximised window (600×400 → 1280×800)",
      { width: 600, height: 400 },
      { width: 1280, height: 800 },
      "large",
    ],
    [
      "a border dragged 10 px past the line",
      { width: 1090, height: 700 },
      { width: 1100, height: 700 },
      "normal",
    ],
  ] as const)("%s gets the tier of its new size unless it only crept past", (_name, from, to, tier) => {
    const f = fakeClock();
    let size: { width: number; height: number } = from;
    const t = createTierTracker(
      () => size,
      () => {},
      f.clock,
    );
    size = to;
    t.resized();
    f.frame();
    expect(t.tier).toBe(tier);
  });
});
