import { describe, expect, it } from "vitest";
import { memoryStore } from "../../testing/memoryStore";
import {
  decorLevel,
  decorMode,
  displayedMinutes,
  flushDecor,
  layerOpacities,
  startDecor,
  startDecorClock,
  tickDecor,
  type DecorCounter,
} from "./decor";

describe("warmth", () => {
  it.each([
    [0, 0],
    [4.99, 0],
    [5, 1],
    [14.9, 1],
    [15, 2],
    [30, 3],
    [59.99, 3],
    [60, 4],
    [600, 4],
  ])("%f minutes → level %i", (minutes, level) => {
    expect(decorLevel(minutes)).toBe(level);
  });

  it.each([
    ["normal", false, "normal"],
    ["normal", true, "normal"],
    ["minimalist", false, "minimal"],
    ["minimalist", true, "focus"],
  ] as const)("display %s, focus loupe %s → mode %s", (display, focus, mode) => {
    expect(decorMode(display, focus)).toBe(mode);
  });

  it.each([
    [0, "normal", { glow: 0, corners: 0, frame: 0, horizon: 0 }],
    [1, "normal", { glow: 0.3, corners: 0, frame: 0, horizon: 0.35 }],
    [2, "normal", { glow: 0.5, corners: 0, frame: 0, horizon: 0.55 }],
    [3, "normal", { glow: 0.64, corners: 0.36, frame: 0, horizon: 0.75 }],
    [4, "normal", { glow: 0.62, corners: 0.48, frame: 0.5, horizon: 0.75 }],
    [4, "minimal", { glow: 0.434, corners: 0.336, frame: 0.35, horizon: 0.525 }],
    [4, "focus", { glow: 0.2604, corners: 0.2016, frame: 0.21, horizon: 0.315 }],
    [1, "focus", { glow: 0.126, corners: 0, frame: 0, horizon: 0.147 }],
  ] as const)("level %i in %s", (level, mode, want) => {
    const got = layerOpacities(level, mode);
    for (const k of Object.keys(want) as (keyof typeof want)[]) expect(got[k], k).toBeCloseTo(want[k], 6);
  });
});

const day = (
  over: Partial<{ decorMinutes: number; decorDate: string; ayahsToday: number; lettersToday: number }>,
) => ({
  decorMinutes: 0,
  decorDate: "",
  ayahsToday: 0,
  lettersToday: 0,
  ...over,
});

describe("minute accounting", () => {
  it.each([
    ["same day", day({ decorMinutes: 12.5, decorDate: "2026-03-01", ayahsToday: 4 }), 12.5, null],
    [
      "another day",
      day({ decorMinutes: 12.5, decorDate: "2026-02-28", ayahsToday: 4, lettersToday: 90 }),
      0,
      { decorMinutes: 0, decorDate: "2026-03-01", ayahsToday: 0, lettersToday: 0 },
    ],
    ["never", day({}), 0, { decorMinutes: 0, decorDate: "2026-03-01", ayahsToday: 0, lettersToday: 0 }],
  ])("the day check, %s", (_label, stored, minutes, patch) => {
    const s = startDecor(stored, "2026-03-01", 1000);
    expect(s.counter).toEqual({
      displayedSeconds: minutes * 60,
      unflushedSeconds: 0,
      secondsSinceFlush: 0,
      lastActivity: 1000,
    });
    expect(s.patch).toEqual(patch);
  });

  const c0: DecorCounter = {
    displayedSeconds: 120,
    unflushedSeconds: 10,
    secondsSinceFlush: 10,
    lastActivity: 0,
  };
  it.each([
    ["just after input", 1000, 11, false],
    ["exactly a minute after input", 60_000, 11, false],
    ["more than a minute after input", 60_001, 10, false],
  ])("a tick %s", (_label, now, unflushed, flush) => {
    const t = tickDecor(c0, now);
    expect(t.counter.unflushedSeconds).toBe(unflushed);
    expect(t.flush).toBe(flush);
    expect(displayedMinutes(t.counter)).toBeCloseTo(unflushed === 11 ? 2 + 1 / 60 : 2, 9);
  });

  it("asks for a flush on the 60th counted second", () => {
    const t = tickDecor({ ...c0, secondsSinceFlush: 59 }, 0);
    expect(t.flush).toBe(true);
  });

  it.each([
    [
      "same day",
      day({ decorMinutes: 3, decorDate: "2026-03-01", ayahsToday: 7 }),
      { decorMinutes: 3.5, decorDate: "2026-03-01" },
    ],
    [
      "after midnight",
      day({ decorMinutes: 3, decorDate: "2026-02-28", ayahsToday: 7, lettersToday: 300 }),
      { decorMinutes: 0.5, decorDate: "2026-03-01", ayahsToday: 0, lettersToday: 0 },
    ],
  ])("a flush, %s", (_label, stored, patch) => {
    const f = flushDecor(
      stored,
      { displayedSeconds: 540, unflushedSeconds: 30, secondsSinceFlush: 30, lastActivity: 0 },
      "2026-03-01",
    );
    expect(f.patch).toEqual(patch);
    expect(f.counter).toEqual({
      displayedSeconds: 540,
      unflushedSeconds: 0,
      secondsSinceFlush: 0,
      lastActivity: 0,
    });
  });
});

/** A decor clock over a real store, a manual clock and a manual timer. */
function rig(initial: Parameters<typeof memoryStore>[0], startDay = "2026-03-01") {
  const store = memoryStore(initial);
  const input = new EventTarget();
  let now = 0;
  let today = startDay;
  let tick: (() => void) | null = null;
  const clock = startDecorClock({
    store,
    input,
    now: () => now,
    today: () => today,
    setInterval: (fn) => ((tick = fn), 1),
    clearInterval: () => (tick = null),
  });
  return {
    store,
    clock,
    setDay: (d: string) => (today = d),
    /** Seconds of reading, with a key press every `inputEvery` seconds (never when 0). */
    run(seconds: number, inputEvery = 20) {
      for (let i = 1; i <= seconds; i++) {
        now += 1000;
        if (inputEvery > 0 && i % inputEvery === 0) input.dispatchEvent(new Event("keydown"));
        tick?.();
      }
    },
    ticking: () => tick !== null,
  };
}

describe("the decor clock", () => {
  it.each([
    [5, 1],
    [15, 2],
    [30, 3],
    [60, 4],
  ])("reading with input for %i minutes reaches level %i", (minutes, level) => {
    const r = rig({ decorDate: "2026-03-01", decorMinutes: 0 });
    r.run(minutes * 60 - 1);
    expect(decorLevel(r.clock.minutes())).toBe(level - 1);
    r.run(1);
    expect(decorLevel(r.clock.minutes())).toBe(level);
    expect(r.store.get().decorMinutes).toBeCloseTo(minutes, 9);
    r.clock.stop();
  });

  it("stops growing after a minute without input, also while a reciter plays", () => {
    const r = rig({ decorDate: "2026-03-01" });
    r.run(30, 0);
    expect(r.clock.minutes()).toBeCloseTo(30 / 60, 9);
    r.run(300, 0);
    // The first 60 s after the decor appeared count, then nothing.
    expect(r.clock.minutes()).toBeCloseTo(1, 9);
    r.clock.stop();
  });

  it("turned off after 90 active seconds stores 1.5 more minutes", () => {
    const r = rig({ decorDate: "2026-03-01", decorMinutes: 10 });
    r.run(90);
    expect(r.store.get().decorMinutes).toBeCloseTo(11, 9);
    r.clock.stop();
    expect(r.store.get().decorMinutes).toBeCloseTo(11.5, 9);
    expect(r.ticking()).toBe(false);
    r.run(30);
    expect(r.store.get().decorMinutes).toBeCloseTo(11.5, 9);
  });

  it("opening on a new UTC day resets the day's counters before any counting", () => {
    const r = rig({ decorDate: "2026-02-28", decorMinutes: 42, ayahsToday: 12, lettersToday: 800 });
    const s = r.store.get();
    expect([s.decorDate, s.decorMinutes, s.ayahsToday, s.lettersToday]).toEqual(["2026-03-01", 0, 0, 0]);
    expect(r.clock.minutes()).toBe(0);
    r.clock.stop();
  });

  it("across UTC midnight the first flush stores only the new day's minutes, and the level shown stays", () => {
    const r = rig({ decorDate: "2026-02-28", decorMinutes: 0 }, "2026-02-28");
    r.run(30 * 60 + 30);
    expect(decorLevel(r.clock.minutes())).toBe(3);
    r.store.update({ ayahsToday: 50, lettersToday: 2000 });
    r.setDay("2026-03-01");
    r.run(30);
    const s = r.store.get();
    expect(s.decorDate).toBe("2026-03-01");
    // The 30 s before midnight and 30 s after, since the last flush, all go to the new day.
    expect(s.decorMinutes).toBeCloseTo(1, 9);
    expect([s.ayahsToday, s.lettersToday]).toEqual([0, 0]);
    expect(decorLevel(r.clock.minutes())).toBe(3);
    r.clock.stop();
  });

  it("tells its subscribers when the minutes move", () => {
    const r = rig({ decorDate: "2026-03-01" });
    let calls = 0;
    r.clock.subscribe(() => calls++);
    r.run(3);
    expect(calls).toBe(3);
    r.clock.stop();
  });
});
