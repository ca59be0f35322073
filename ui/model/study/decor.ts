// The ambient decor's day: active reading minutes counted second by second,
// stored once a minute (and when the decor goes away), and the warmth they
// buy — a level from 0 to 4 and the opacity of each light layer.
import { utcDay } from "../quran/days";
import { createReadable, type Readable } from "../readable";
import type { Settings } from "../record/studyRecord";
import type { StoreCore } from "../record/storeCore";

/** Minutes of reading that reach levels 1 to 4. */
const DECOR_THRESHOLDS = [5, 15, 30, 60] as const;
/** After this long without input a tick counts nothing, even while a reciter plays. */
const IDLE_LIMIT_MS = 60_000;
const TICK_MS = 1000;
const FLUSH_EVERY_SECONDS = 60;

export type DecorMode = "normal" | "minimal" | "focus";
const MODE_STRENGTH: Readonly<Record<DecorMode, number>> = { normal: 1, minimal: 0.7, focus: 0.42 };

export type DecorLayer = "glow" | "corners" | "frame" | "horizon";
/** Opacity of each layer at levels 0–4, before the mode's strength. */
const LAYER_LEVELS: Readonly<Record<DecorLayer, readonly number[]>> = {
  // Slightly weaker at 4 than at 3: the frame takes over there.
  glow: [0, 0.3, 0.5, 0.64, 0.62],
  corners: [0, 0, 0, 0.36, 0.48],
  frame: [0, 0, 0, 0, 0.5],
  horizon: [0, 0.35, 0.55, 0.75, 0.75],
};

type DecorDay = Pick<Settings, "decorMinutes" | "decorDate" | "ayahsToday" | "lettersToday">;

/** What the decor counts while it is shown; never stored as such. */
export interface DecorCounter {
  /** The displayed minutes, kept in seconds so that 300 ticks make exactly 5 minutes. */
  displayedSeconds: number;
  unflushedSeconds: number;
  secondsSinceFlush: number;
  /** Milliseconds (same clock as `now`). */
  lastActivity: number;
}

export function decorMode(displayMode: Settings["displayMode"], minimalFocusMode: boolean): DecorMode {
  if (displayMode !== "minimalist") return "normal";
  return minimalFocusMode ? "focus" : "minimal";
}

export function decorLevel(minutes: number): number {
  return DECOR_THRESHOLDS.filter((t) => minutes >= t).length;
}

export function layerOpacities(level: number, mode: DecorMode): Record<DecorLayer, number> {
  const at = Math.min(4, Math.max(0, Math.floor(level)));
  const k = MODE_STRENGTH[mode];
  return {
    glow: LAYER_LEVELS.glow[at] * k,
    corners: LAYER_LEVELS.corners[at] * k,
    frame: LAYER_LEVELS.frame[at] * k,
    horizon: LAYER_LEVELS.horizon[at] * k,
  };
}

/**
 * The day check when the decor appears: the minutes it starts from, and the
 * update that opens a new day (none when the stored day is today).
 */
export function startDecor(
  stored: DecorDay,
  today: string,
  now: number,
): { counter: DecorCounter; patch: Partial<DecorDay> | null } {
  const same = stored.decorDate === today;
  return {
    counter: {
      displayedSeconds: same ? stored.decorMinutes * 60 : 0,
      unflushedSeconds: 0,
      secondsSinceFlush: 0,
      lastActivity: now,
    },
    patch: same ? null : { decorMinutes: 0, decorDate: today, ayahsToday: 0, lettersToday: 0 },
  };
}

export function displayedMinutes(c: DecorCounter): number {
  return c.displayedSeconds / 60;
}

function recordActivity(c: DecorCounter, now: number): DecorCounter {
  return { ...c, lastActivity: now };
}

/** One timer tick; `flush` says a flush is due now. */
export function tickDecor(c: DecorCounter, now: number): { counter: DecorCounter; flush: boolean } {
  if (now - c.lastActivity > IDLE_LIMIT_MS) return { counter: c, flush: false };
  const counter = {
    ...c,
    unflushedSeconds: c.unflushedSeconds + 1,
    secondsSinceFlush: c.secondsSinceFlush + 1,
    displayedSeconds: c.displayedSeconds + 1,
  };
  return { counter, flush: counter.secondsSinceFlush >= FLUSH_EVERY_SECONDS };
}

/**
 * Stores the unflushed seconds on today's minutes. A flush that moves the
 * stored day also restarts the day's verse and letter counts. The displayed
 * minutes are left alone: the level shown never drops while the decor is up.
 */
export function flushDecor(
  stored: DecorDay,
  c: DecorCounter,
  today: string,
): { counter: DecorCounter; patch: Partial<DecorDay> } {
  const same = stored.decorDate === today;
  const patch: Partial<DecorDay> = {
    decorMinutes: (same ? stored.decorMinutes : 0) + c.unflushedSeconds / 60,
    decorDate: today,
  };
  if (!same) Object.assign(patch, { ayahsToday: 0, lettersToday: 0 });
  return { counter: { ...c, unflushedSeconds: 0, secondsSinceFlush: 0 }, patch };
}

// ------------------------------------------------------------------ the running counter

interface ActivityTarget {
  addEventListener(
    type: string,
    listener: () => void,
    options?: { passive?: boolean; capture?: boolean },
  ): void;
  removeEventListener(type: string, listener: () => void, options?: { capture?: boolean }): void;
}

export interface DecorClockDeps {
  store: Pick<StoreCore, "get" | "update">;
  /** Where pointer, key and wheel input is heard (the window). */
  input: ActivityTarget;
  now?: () => number;
  today?: () => string;
  setInterval?: (fn: () => void, ms: number) => unknown;
  clearInterval?: (id: unknown) => void;
}

export interface DecorClock extends Readable<number> {
  /** The minutes to draw from (the state). */
  minutes(): number;
  /** Stops counting and stores what is left; call when the decor goes away. */
  stop(): void;
}

const INPUT_EVENTS = ["pointermove", "pointerdown", "keydown", "wheel"] as const;

/** Starts counting for a decor that has just appeared (runs the day check first). */
export function startDecorClock(deps: DecorClockDeps): DecorClock {
  const now = deps.now ?? (() => Date.now());
  const today = deps.today ?? (() => utcDay());
  const set = deps.setInterval ?? ((fn, ms) => setInterval(fn, ms));
  const clear = deps.clearInterval ?? ((id) => clearInterval(id as ReturnType<typeof setInterval>));

  const start = startDecor(deps.store.get(), today(), now());
  let counter = start.counter;
  if (start.patch) deps.store.update(start.patch);
  // The minutes drawn from, told after each tick that changed them.
  const shown = createReadable(displayedMinutes(counter));

  const flush = () => {
    const done = flushDecor(deps.store.get(), counter, today());
    counter = done.counter;
    deps.store.update(done.patch);
  };
  // Passive: the decor only watches input, it never consumes it.
  const onInput = () => {
    counter = recordActivity(counter, now());
  };
  for (const type of INPUT_EVENTS)
    deps.input.addEventListener(type, onInput, { passive: true, capture: true });
  const timer = set(() => {
    const before = counter.displayedSeconds;
    const t = tickDecor(counter, now());
    counter = t.counter;
    if (t.flush) flush();
    if (counter.displayedSeconds !== before) shown.set(displayedMinutes(counter));
  }, TICK_MS);

  let stopped = false;
  return {
    minutes: shown.getState,
    getState: shown.getState,
    getInitialState: shown.getInitialState,
    subscribe: shown.subscribe,
    stop() {
      if (stopped) return;
      stopped = true;
      clear(timer);
      for (const type of INPUT_EVENTS) deps.input.removeEventListener(type, onInput, { capture: true });
      flush();
      shown.clear();
    },
  };
}
