import { describe, expect, it } from "vitest";
import { createIdleDetector, idleEnabled, idleSuspended, type IdleTimers } from "./idleDetector";

/** Timers on a clock the test moves. */
function fakeTimers() {
  let now = 0;
  let id = 0;
  const pending = new Map<number, { at: number; run: () => void }>();
  const timers: IdleTimers = {
    set(run, ms) {
      pending.set(++id, { at: now + ms, run });
      return id;
    },
    clear(h) {
      pending.delete(h as number);
    },
  };
  return {
    timers,
    advance(ms: number) {
      now += ms;
      for (const [k, t] of [...pending]) {
        if (t.at <= now) {
          pending.delete(k);
          t.run();
        }
      }
    },
    count: () => pending.size,
  };
}

describe("idle detector", () => {
  it.each([
    [true, "normal", true],
    [true, "minimalist", false],
    [false, "normal", false],
  ] as const)("calm chrome %s in %s: enabled %s", (calm, mode, on) => {
    expect(idleEnabled(calm, mode)).toBe(on);
  });

  it.each([
    [[{ kind: "passage" }], true],
    [[{ kind: "settings" }, { kind: "atlas" }], true],
    [[{ kind: "atlas" }], false],
    [[], false],
  ] as const)("sheets %j suspend it: %s (the help is not a sheet)", (sheets, suspended) => {
    expect(idleSuspended(sheets)).toBe(suspended);
  });

  it("goes idle 5 s after enabling or after the last input, and wakes on input", () => {
    const t = fakeTimers();
    const seen: boolean[] = [];
    const d = createIdleDetector((v) => seen.push(v), t.timers);
    d.configure(true, false);
    t.advance(4999);
    expect(d.idle).toBe(false);
    t.advance(1);
    expect(d.idle).toBe(true);
    d.activity();
    expect(d.idle).toBe(false);
    t.advance(3000);
    d.activity();
    t.advance(3000);
    expect(d.idle).toBe(false);
    t.advance(2000);
    expect(d.idle).toBe(true);
    expect(seen).toEqual([true, false, true]);
  });

  it("suspended or disabled: never idle, and input is ignored", () => {
    const t = fakeTimers();
    const d = createIdleDetector(() => undefined, t.timers);
    d.configure(true, false);
    t.advance(5000);
    expect(d.idle).toBe(true);
    d.configure(true, true);
    expect(d.idle).toBe(false);
    d.activity();
    t.advance(60000);
    expect(d.idle).toBe(false);
    expect(t.count()).toBe(0);
    d.configure(true, false);
    t.advance(5000);
    expect(d.idle).toBe(true);
    d.dispose();
    expect(t.count()).toBe(0);
  });
});
