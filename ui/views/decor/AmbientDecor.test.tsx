// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render } from "@testing-library/react";
import { memoryStore } from "../../testing/memoryStore";
import { AmbientDecor } from "./AmbientDecor";
import { SWELL_FLOOR, SWELL_PEAK } from "./breath";

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-03-01T10:00:00Z"));
});
let visibility: DocumentVisibilityState = "visible";
let toggleReduced: ((on: boolean) => void) | null = null;
Object.defineProperty(document, "visibilityState", { configurable: true, get: () => visibility });
const setVisibility = (v: DocumentVisibilityState) => {
  visibility = v;
  document.dispatchEvent(new Event("visibilitychange"));
};

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  visibility = "visible";
  delete (window as { matchMedia?: unknown }).matchMedia;
});

/** A reduced-motion preference the test can turn on and off. */
function reducedMotion(initially: boolean) {
  const listeners = new Set<() => void>();
  const query = {
    matches: initially,
    addEventListener: (_: string, l: () => void) => listeners.add(l),
    removeEventListener: (_: string, l: () => void) => listeners.delete(l),
  };
  Object.assign(window, { matchMedia: () => query });
  return (on: boolean) => {
    query.matches = on;
    listeners.forEach((l) => l());
  };
}

const layer = (name: string) => document.querySelector<HTMLElement>(`[data-decor="${name}"]`)!;

describe("AmbientDecor", () => {
  it("is hidden from assistive technology and draws the stored level in the mode's strength", () => {
    const store = memoryStore({ decorDate: "2026-03-01", decorMinutes: 60 });
    render(<AmbientDecor store={store} mode="focus" />);
    const decor = document.querySelector<HTMLElement>('[data-part="decor"]')!;
    expect(decor.getAttribute("aria-hidden")).toBe("true");
    expect(decor.dataset.level).toBe("4");
    expect(Number(layer("glow").style.opacity)).toBeCloseTo(0.62 * 0.42, 6);
    expect(Number(layer("frame").style.opacity)).toBeCloseTo(0.5 * 0.42, 6);
  });

  it("warms up with reading and stores the seconds left when it goes away", () => {
    const store = memoryStore({ decorDate: "2026-03-01", decorMinutes: 4.5 });
    const { unmount } = render(<AmbientDecor store={store} mode="normal" />);
    expect(layer("glow").style.opacity).toBe("0");
    act(() => {
      for (let i = 0; i < 30; i++) {
        window.dispatchEvent(new Event("pointermove"));
        vi.advanceTimersByTime(1000);
      }
    });
    expect(document.querySelector<HTMLElement>('[data-part="decor"]')!.dataset.level).toBe("1");
    expect(Number(layer("glow").style.opacity)).toBeCloseTo(0.3, 6);
    act(() => vi.advanceTimersByTime(15_000));
    unmount();
    expect(store.get().decorMinutes).toBeCloseTo(4.5 + 45 / 60, 9);
  });

  it("breathes a step a second while shown and lit, up to the swell's peak and back to rest", () => {
    render(<AmbientDecor store={memoryStore({ decorDate: "2026-03-01", decorMinutes: 60 })} mode="normal" />);
    const steps: number[] = [];
    for (let i = 0; i < 9; i++) {
      act(() => vi.advanceTimersByTime(1000));
      steps.push(Number(layer("swell").style.opacity));
    }
    // Rising for half the 9-second cycle, falling back through the same values, at
    // its floor after a whole one: never 0 while it breathes.
    expect(steps.slice(0, 4)).toEqual([...steps.slice(0, 4)].sort((a, b) => a - b));
    expect(new Set(steps.slice(0, 4)).size).toBe(4);
    expect(steps.slice(4, 8)).toEqual(steps.slice(0, 4).reverse());
    expect(Math.max(...steps)).toBeLessThanOrEqual(0.62 * SWELL_PEAK);
    expect(Math.max(...steps)).toBeGreaterThan(0.95 * 0.62 * SWELL_PEAK);
    expect(steps[8]).toBe(SWELL_FLOOR);
    expect(Number(layer("glow").style.opacity)).toBeCloseTo(0.62, 6);
  });

  it("does not breathe an unlit glow", () => {
    render(<AmbientDecor store={memoryStore({ decorDate: "2026-03-01", decorMinutes: 0 })} mode="normal" />);
    const timers = vi.getTimerCount();
    act(() => vi.advanceTimersByTime(3000));
    expect(layer("swell").style.opacity).toBe("");
    // Only the reading clock runs.
    expect(timers).toBe(1);
  });

  it.each([
    ["while the page is hidden", (on: boolean) => setVisibility(on ? "hidden" : "visible"), () => undefined],
    [
      "while motion is reduced",
      (on: boolean) => toggleReduced!(on),
      () => (toggleReduced = reducedMotion(false)),
    ],
  ])("stops, at rest, %s, and starts again after", (_, still, prepare) => {
    prepare();
    render(<AmbientDecor store={memoryStore({ decorDate: "2026-03-01", decorMinutes: 60 })} mode="normal" />);
    act(() => vi.advanceTimersByTime(2000));
    expect(layer("swell").style.opacity).not.toBe("");
    const moving = vi.getTimerCount();
    act(() => still(true));
    expect(layer("swell").style.opacity).toBe("");
    expect(vi.getTimerCount()).toBe(moving - 1);
    act(() => vi.advanceTimersByTime(3000));
    expect(layer("swell").style.opacity).toBe("");
    act(() => still(false));
    act(() => vi.advanceTimersByTime(2000));
    expect(layer("swell").style.opacity).not.toBe("");
    expect(vi.getTimerCount()).toBe(moving);
  });

  it("never starts when motion is reduced from the outset", () => {
    reducedMotion(true);
    render(<AmbientDecor store={memoryStore({ decorDate: "2026-03-01", decorMinutes: 60 })} mode="normal" />);
    act(() => vi.advanceTimersByTime(5000));
    expect(layer("swell").style.opacity).toBe("");
    expect(vi.getTimerCount()).toBe(1);
  });
});
