// The window controller: applies pin, lock, minimum size and ghost mode to
// the host window, restores and saves its geometry, and offers the window
// actions of the bars and keys. Every host call may fail; failures are
// swallowed and the page's own state stays as set. Outside the host every
// operation does nothing.
import { createReadable, type Readable } from "../model/readable";
import type { StudyStore } from "../model/record/store";
import type { Settings } from "../model/record/studyRecord";
import type { ShellWindow } from "../services/bridge";
import { WindowStateFlags } from "../services/bridge";
import { GHOST_POLL_MS, MIN_WINDOW_SIZE, ghostPassThrough } from "./windowModes";

export interface WindowEvents {
  addEventListener(type: string, listener: () => void): void;
  removeEventListener(type: string, listener: () => void): void;
}

interface WindowSyncDeps {
  store: StudyStore;
  shell: ShellWindow;
  insideShell(): boolean;
  /** The host's get_cursor_position command: physical screen pixels. */
  cursorPosition(): Promise<{ x: number; y: number }>;
  /** Where focus and beforeunload are heard; the page's window by default. */
  events?: WindowEvents | null;
  setInterval?: (run: () => void, ms: number) => unknown;
  now?: () => number;
  clearInterval?: (handle: unknown) => void;
}

export interface WindowSync extends Readable<GhostView> {
  ghostMode(): boolean;
  setGhostMode(on: boolean): void;
  toggleGhost(): void;
  minimizeWindow(): void;
  toggleMaximizeWindow(): void;
  hideToTray(): void;
  closeWindow(): void;
  /** A press on a drag region: the window follows the pointer. */
  startDragging(): void;
  insideShell(): boolean;
  /** During ghost mode, whether the pointer is over the hot strip (the bar must show at once). */
  hotStrip(): boolean;
  dispose(): void;
}

/** Ghost mode and the hot strip, as the bar's ghost button and the bar's reveal show them. */
export interface GhostView {
  ghost: boolean;
  hotStrip: boolean;
}

/** A toggle this soon after focus ended ghost mode belongs to the same click. */
const FOCUS_CLICK_MS = 600;

const quiet = (p: Promise<unknown> | undefined) => {
  p?.catch(() => undefined);
};

export function createWindowSync(deps: WindowSyncDeps): WindowSync {
  const { store, shell } = deps;
  const every = deps.setInterval ?? ((run, ms) => setInterval(run, ms));
  const stopEvery = deps.clearInterval ?? ((h) => clearInterval(h as ReturnType<typeof setInterval>));
  const events = deps.events === undefined ? (typeof window !== "undefined" ? window : null) : deps.events;
  const inside = () => deps.insideShell();
  const now = deps.now ?? (() => Date.now());
  const call = (run: () => Promise<unknown>) => {
    if (!inside()) return;
    try {
      quiet(run());
    } catch {
      // A shell that throws synchronously is treated like one that rejects.
    }
  };

  let ghost = false;
  let poll: unknown = null;
  // Each ghost session has its own number, so late poll answers of an ended one are dropped.
  let session = 0;
  let lastApplied = true;
  let inStrip = false;

  const applyMode = (mode: Settings["displayMode"]) => {
    const min = MIN_WINDOW_SIZE[mode];
    call(() => shell.setMinSize(min.width, min.height));
  };

  // Start: pin, resizability, minimum size, saved geometry.
  const start = store.get();
  call(() => shell.setAlwaysOnTop(start.alwaysOnTop));
  call(() => shell.setResizable(!start.locked));
  applyMode(start.displayMode);
  call(() => shell.restoreWindowState(WindowStateFlags.geometry));

  const unsubscribers = [
    store.subscribeField("alwaysOnTop", (on) => call(() => shell.setAlwaysOnTop(on))),
    store.subscribeField("locked", (locked) => call(() => shell.setResizable(!locked))),
    store.subscribeField("displayMode", (mode) => applyMode(mode)),
  ];

  async function tick(mine: number) {
    if (await shell.isMinimized()) return;
    const [pos, size, scale, cursor] = await Promise.all([
      shell.outerPosition(),
      shell.outerSize(),
      shell.scaleFactor(),
      deps.cursorPosition(),
    ]);
    if (mine !== session || !ghost) return;
    const through = ghostPassThrough({
      x: pos.x,
      y: pos.y,
      width: size.width,
      height: size.height,
      scale,
      cursorX: cursor.x,
      cursorY: cursor.y,
    });
    if (through === lastApplied) return;
    lastApplied = through;
    // The page sees no pointer event until the pointer moves again: say it here.
    inStrip = !through;
    notify();
    await shell.setIgnoreCursorEvents(through);
  }

  const view = createReadable<GhostView>(
    { ghost, hotStrip: inStrip },
    (a, b) => a.ghost === b.ghost && a.hotStrip === b.hotStrip,
  );
  const notify = () => view.set({ ghost, hotStrip: inStrip });

  function setGhostMode(on: boolean) {
    if (!inside()) return;
    if (on === ghost) return;
    ghost = on;
    inStrip = false;
    session++;
    if (poll !== null) stopEvery(poll);
    poll = null;
    if (on) {
      lastApplied = true;
      call(() => shell.setIgnoreCursorEvents(true));
      const mine = session;
      poll = every(() => quiet(tick(mine).catch(() => undefined)), GHOST_POLL_MS);
    } else {
      call(() => shell.setIgnoreCursorEvents(false));
    }
    notify();
  }

  // Clicking the window (only possible on the hot strip) focuses it, which ends ghost mode.
  // That click is often on the ghost button itself: its toggle must not turn ghost mode back on.
  let endedByFocusAt = -Infinity;
  const onFocus = () => {
    if (!ghost) return;
    endedByFocusAt = now();
    setGhostMode(false);
  };
  const onUnload = () => call(() => shell.saveWindowState(WindowStateFlags.geometry));
  events?.addEventListener("focus", onFocus);
  events?.addEventListener("beforeunload", onUnload);

  return {
    ghostMode: () => ghost,
    setGhostMode,
    toggleGhost() {
      if (!ghost && now() - endedByFocusAt < FOCUS_CLICK_MS) return;
      setGhostMode(!ghost);
    },
    minimizeWindow: () => call(() => shell.minimize()),
    toggleMaximizeWindow: () => call(() => shell.toggleMaximize()),
    hideToTray() {
      if (!inside()) return;
      const save = (async () => shell.saveWindowState(WindowStateFlags.geometry))();
      // Hidden even when the save failed.
      quiet(save.catch(() => undefined).then(() => shell.hide()));
    },
    closeWindow: () => call(() => shell.close()),
    startDragging: () => call(() => shell.startDragging()),
    insideShell: inside,
    hotStrip: () => inStrip,
    getState: view.getState,
    getInitialState: view.getInitialState,
    subscribe: view.subscribe,
    dispose() {
      setGhostMode(false);
      unsubscribers.forEach((u) => u());
      events?.removeEventListener("focus", onFocus);
      events?.removeEventListener("beforeunload", onUnload);
      view.clear();
    },
  };
}
