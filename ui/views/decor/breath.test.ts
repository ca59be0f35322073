import { describe, expect, it } from "vitest";
import { BREATH_PERIOD_MS, BREATH_STEPS_PER_SECOND, SWELL_PEAK, breathAt, startBreath } from "./breath";

describe("breathAt", () => {
  it("rests at the start of each cycle, is fullest halfway and eases symmetrically", () => {
    expect(breathAt(0)).toBe(0);
    expect(breathAt(BREATH_PERIOD_MS)).toBe(0);
    expect(breathAt(BREATH_PERIOD_MS / 2)).toBeCloseTo(1, 12);
    expect(breathAt(BREATH_PERIOD_MS / 4)).toBeCloseTo(0.5, 12);
    expect(breathAt((3 * BREATH_PERIOD_MS) / 4)).toBeCloseTo(0.5, 12);
    expect(breathAt(BREATH_PERIOD_MS * 7 + 1000)).toBeCloseTo(breathAt(1000), 12);
  });

  it("moves the light by less than the eye notices between two steps", () => {
    let largest = 0;
    for (let t = 0; t < BREATH_PERIOD_MS; t += 10)
      largest = Math.max(largest, Math.abs(breathAt(t + 1000 / BREATH_STEPS_PER_SECOND) - breathAt(t)));
    // The swell's colour is itself well under half opaque: a step of under 5 % of
    // its opacity shifts a pixel by about one level in 255.
    expect(largest).toBeGreaterThan(0);
    expect(largest * SWELL_PEAK).toBeLessThan(0.05);
  });
});

describe("startBreath", () => {
  it("draws at once, then once per step, and comes back to rest when stopped", () => {
    let now = 0;
    let tick: (() => void) | null = null;
    let period = 0;
    const drawn: (number | null)[] = [];
    const stop = startBreath((b) => drawn.push(b), {
      now: () => now,
      setInterval: (fn, ms) => ((tick = fn), (period = ms), 7),
      clearInterval: (id) => {
        expect(id).toBe(7);
        tick = null;
      },
    });
    expect(period).toBe(1000 / BREATH_STEPS_PER_SECOND);
    expect(drawn).toEqual([0]);
    now = BREATH_PERIOD_MS / 2;
    tick!();
    expect(drawn[1]).toBeCloseTo(1, 12);
    stop();
    expect(tick).toBeNull();
    expect(drawn.at(-1)).toBeNull();
  });
});
