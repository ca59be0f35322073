import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createOverlayStore } from "./overlays";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function overlays(welcome = true) {
  const seen = vi.fn();
  return { store: createOverlayStore({ welcome, onCoachmarkSeen: seen }), seen };
}

describe("overlays", () => {
  it("closes the help, then the sheets top first, then reports nothing left", () => {
    const { store, seen } = overlays();
    store.openSheet({ kind: "passage", tab: "fragile" });
    store.openSheet({ kind: "atlas" });
    store.toggleHelp();
    expect(store.getState()).toMatchObject({ helpOpen: true, welcomeShown: false, sheet: { kind: "atlas" } });
    const order: string[] = [];
    while (store.escape()) {
      const s = store.getState();
      order.push(s.helpOpen ? "help" : (s.sheet?.kind ?? "none"));
    }
    // The atlas goes together with the passage sheet it was opened from.
    expect(order).toEqual(["atlas", "none"]);
    expect(seen).toHaveBeenCalledTimes(1);
    expect(store.getState().welcomeShown).toBe(false);
  });

  it("the help key closes the help without marking the coachmark seen; Escape inside it marks it", () => {
    const { store, seen } = overlays();
    store.toggleHelp();
    store.toggleHelp();
    expect(store.getState()).toMatchObject({ helpOpen: false, welcomeShown: true });
    expect(seen).not.toHaveBeenCalled();
    store.toggleHelp();
    expect(store.escape()).toBe(true);
    expect(seen).toHaveBeenCalledTimes(1);
    expect(store.getState().welcomeShown).toBe(false);
  });

  it.each([
    [["passage", "atlas"], []],
    [["settings", "download"], []],
    [["atlas"], []],
    [["download"], []],
    [["passage", "surahPicker"], ["passage"]],
    [["settings", "passage", "atlas"], ["settings"]],
  ] as const)("Escape on %j leaves %j", (open, left) => {
    const { store } = overlays(false);
    for (const kind of open) store.openSheet({ kind });
    expect(store.escape()).toBe(true);
    expect(store.getState().sheets.map((s) => s.kind)).toEqual(left);
  });

  it("replaces a sheet of the same kind on top and closes a named sheet with what lies over it", () => {
    const { store } = overlays(false);
    store.openSheet({ kind: "passage" });
    store.openSheet({ kind: "passage", tab: "playlist" });
    expect(store.getState().sheets).toEqual([{ kind: "passage", tab: "playlist" }]);
    store.openSheet({ kind: "surahPicker" });
    store.closeSheet("passage");
    expect(store.getState().sheets).toEqual([]);
  });

  it("shows a notice for its time, and a new one restarts the clock", () => {
    const { store } = overlays(false);
    const heard = vi.fn();
    store.subscribe(heard);
    store.showNotice("reviewDone", 6000);
    vi.advanceTimersByTime(5000);
    store.showNotice("reviewDone", 6000);
    vi.advanceTimersByTime(5999);
    expect(store.getState().notice).toBe("reviewDone");
    vi.advanceTimersByTime(1);
    expect(store.getState().notice).toBeNull();
    expect(heard).toHaveBeenCalledTimes(3);
  });
});
