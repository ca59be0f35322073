import { afterEach, describe, expect, it, vi } from "vitest";
import type { ShellWindow } from "../services/bridge";
import { memoryStore } from "../testing/memoryStore";
import { createWindowSync, type WindowEvents } from "./windowSync";

/** A window shell that records calls; geometry and cursor are set by the test. */
function fakeShell() {
  const calls: string[] = [];
  const geo = { x: 100, y: 50, width: 600, height: 600, scale: 1, minimized: false };
  const fail = new Set<string>();
  const op =
    <T>(name: string, answer: () => T) =>
    (...args: unknown[]) => {
      calls.push(args.length ? `${name}(${args.join(",")})` : name);
      return fail.has(name) ? Promise.reject("refused") : Promise.resolve(answer());
    };
  const shell = {
    close: op("close", () => undefined),
    hide: op("hide", () => undefined),
    minimize: op("minimize", () => undefined),
    toggleMaximize: op("toggleMaximize", () => undefined),
    startDragging: op("startDragging", () => true),
    setAlwaysOnTop: op("setAlwaysOnTop", () => undefined),
    setIgnoreCursorEvents: op("setIgnoreCursorEvents", () => undefined),
    setResizable: op("setResizable", () => undefined),
    setMinSize: op("setMinSize", () => undefined),
    outerPosition: () => Promise.resolve({ x: geo.x, y: geo.y }),
    outerSize: () => Promise.resolve({ width: geo.width, height: geo.height }),
    scaleFactor: () => Promise.resolve(geo.scale),
    isMinimized: () => Promise.resolve(geo.minimized),
    saveWindowState: op("saveWindowState", () => true),
    restoreWindowState: op("restoreWindowState", () => true),
  } as unknown as ShellWindow;
  return { shell, calls, geo, fail };
}

function fakeEvents() {
  const map = new Map<string, Set<() => void>>();
  const events: WindowEvents = {
    addEventListener: (t, l) => void (map.get(t) ?? map.set(t, new Set()).get(t)!).add(l),
    removeEventListener: (t, l) => void map.get(t)?.delete(l),
  };
  return { events, fire: (t: string) => map.get(t)?.forEach((l) => l()) };
}

function setup(opts: { inside?: boolean; cursor?: { x: number; y: number } | "fail" } = {}) {
  vi.useFakeTimers();
  const store = memoryStore({ alwaysOnTop: true, displayMode: "normal" });
  const f = fakeShell();
  const ev = fakeEvents();
  let cursor = opts.cursor ?? { x: 300, y: 60 };
  const sync = createWindowSync({
    store,
    shell: f.shell,
    insideShell: () => opts.inside ?? true,
    cursorPosition: () => (cursor === "fail" ? Promise.reject("no cursor") : Promise.resolve(cursor)),
    events: ev.events,
  });
  return { store, sync, ...f, ...ev, moveCursor: (c: { x: number; y: number } | "fail") => (cursor = c) };
}

async function ticks(n: number) {
  for (let i = 0; i < n; i++) {
    await vi.advanceTimersByTimeAsync(80);
  }
}

afterEach(() => {
  vi.useRealTimers();
});

describe("window sync", () => {
  it("applies pin, resizability, minimum size and the saved geometry at start, then follows the settings", async () => {
    const { store, calls } = setup();
    expect(calls).toEqual([
      "setAlwaysOnTop(true)",
      "setResizable(true)",
      "setMinSize(430,220)",
      "restoreWindowState(7)",
    ]);
    calls.length = 0;
    store.update({ displayMode: "minimalist" });
    store.update({ locked: true });
    store.update({ alwaysOnTop: false });
    store.update({ displayMode: "normal" });
    expect(calls).toEqual([
      "setMinSize(290,120)",
      "setResizable(false)",
      "setAlwaysOnTop(false)",
      "setMinSize(430,220)",
    ]);
  });

  it("ghost mode: click-through except over the 38 px strip, one call per change", async () => {
    const { sync, calls, moveCursor } = setup({ cursor: { x: 300, y: 150 } });
    calls.length = 0;
    let told = 0;
    sync.subscribe(() => told++);
    sync.toggleGhost();
    expect(sync.ghostMode()).toBe(true);
    expect(calls).toEqual(["setIgnoreCursorEvents(true)"]);
    await ticks(3);
    expect(calls).toEqual(["setIgnoreCursorEvents(true)"]);
    expect(sync.hotStrip()).toBe(false);
    told = 0;
    moveCursor({ x: 300, y: 70 }); // 20 px from the top
    await ticks(3);
    expect(calls).toEqual(["setIgnoreCursorEvents(true)", "setIgnoreCursorEvents(false)"]);
    // The views hear of the strip at once, without a pointer event.
    expect([sync.hotStrip(), told]).toEqual([true, 1]);
    moveCursor({ x: 300, y: 90 }); // 40 px from the top
    await ticks(1);
    expect(calls.at(-1)).toBe("setIgnoreCursorEvents(true)");
    expect(sync.hotStrip()).toBe(false);
    moveCursor({ x: 300, y: 70 });
    await ticks(1);
    expect(sync.hotStrip()).toBe(true);
    sync.toggleGhost();
    expect(calls.at(-1)).toBe("setIgnoreCursorEvents(false)");
    expect(sync.hotStrip()).toBe(false);
    const n = calls.length;
    moveCursor({ x: 300, y: 70 });
    await ticks(5);
    expect(calls.length).toBe(n);
  });

  it("skips ticks while minimised or when the cursor query fails", async () => {
    const { sync, calls, geo, moveCursor } = setup({ cursor: "fail" });
    sync.setGhostMode(true);
    calls.length = 0;
    await ticks(3);
    moveCursor({ x: 300, y: 60 });
    geo.minimized = true;
    await ticks(3);
    expect(calls).toEqual([]);
    geo.minimized = false;
    await ticks(1);
    expect(calls).toEqual(["setIgnoreCursorEvents(false)"]);
    sync.dispose();
  });

  it("focus ends ghost mode and tells the listeners", async () => {
    const { sync, fire } = setup();
    const seen: boolean[] = [];
    sync.subscribe(() => seen.push(sync.ghostMode()));
    sync.setGhostMode(true);
    fire("focus");
    expect(sync.ghostMode()).toBe(false);
    expect(seen).toEqual([true, false]);
  });

  it("the click that focuses the window on the ghost button does not turn ghost mode back on", async () => {
    const { sync, fire } = setup();
    sync.setGhostMode(true);
    fire("focus");
    sync.toggleGhost();
    expect(sync.ghostMode()).toBe(false);
    await vi.advanceTimersByTimeAsync(1000);
    sync.toggleGhost();
    expect(sync.ghostMode()).toBe(true);
    // A focus while ghost mode is off changes nothing and does not swallow the G key.
    sync.toggleGhost();
    fire("focus");
    sync.toggleGhost();
    expect(sync.ghostMode()).toBe(true);
  });

  it("saves before unload and before hiding, and hides even when the save fails", async () => {
    const { sync, calls, fire, fail } = setup();
    calls.length = 0;
    fire("beforeunload");
    expect(calls).toEqual(["saveWindowState(7)"]);
    fail.add("saveWindowState");
    sync.hideToTray();
    await vi.runAllTimersAsync();
    expect(calls).toEqual(["saveWindowState(7)", "saveWindowState(7)", "hide"]);
    sync.minimizeWindow();
    sync.toggleMaximizeWindow();
    sync.closeWindow();
    expect(calls.slice(3)).toEqual(["minimize", "toggleMaximize", "close"]);
  });

  it("swallows every failure and keeps its own state", async () => {
    const { sync, fail } = setup();
    for (const name of ["setIgnoreCursorEvents", "minimize", "close", "hide", "saveWindowState"])
      fail.add(name);
    sync.setGhostMode(true);
    sync.minimizeWindow();
    sync.closeWindow();
    sync.hideToTray();
    await vi.runOnlyPendingTimersAsync();
    expect(sync.ghostMode()).toBe(true);
  });

  it("outside the shell does nothing at all", async () => {
    const { sync, calls } = setup({ inside: false });
    sync.toggleGhost();
    sync.hideToTray();
    sync.closeWindow();
    await ticks(2);
    expect(sync.ghostMode()).toBe(false);
    expect(calls).toEqual([]);
  });
});
