// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render } from "@testing-library/react";
import { memoryStore } from "../../testing/memoryStore";
import { AmbientDecor } from "./AmbientDecor";

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-03-01T10:00:00Z"));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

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
});
