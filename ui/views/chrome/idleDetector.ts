// The calm-chrome idle detector: the chrome fades 5 s after the last input.
import type { Settings } from "../../model/record/studyRecord";
import type { SheetState } from "../../model/session/overlays";

const IDLE_AFTER_MS = 5000;

export function idleEnabled(calmChrome: boolean, displayMode: Settings["displayMode"]): boolean {
  return calmChrome && displayMode !== "minimalist";
}

/** The passage and settings sheets (and what opens over them) hold the chrome awake; the help does not. */
export function idleSuspended(sheets: readonly SheetState[]): boolean {
  return sheets.some((s) => s.kind === "passage" || s.kind === "settings");
}

export interface IdleTimers {
  set(run: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

const realTimers: IdleTimers = {
  set: (run, ms) => setTimeout(run, ms),
  clear: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
};

export interface IdleDetector {
  readonly idle: boolean;
  /** Enabled and not suspended: the countdown runs. */
  configure(enabled: boolean, suspended: boolean): void;
  /** A pointer move or press, a key press or a wheel turn. */
  activity(): void;
  dispose(): void;
}

export function createIdleDetector(
  onChange: (idle: boolean) => void,
  timers: IdleTimers = realTimers,
  delayMs = IDLE_AFTER_MS,
): IdleDetector {
  let active = false;
  let idle = false;
  let handle: unknown = null;
  const setIdle = (v: boolean) => {
    if (v === idle) return;
    idle = v;
    onChange(v);
  };
  const stop = () => {
    if (handle !== null) timers.clear(handle);
    handle = null;
  };
  const restart = () => {
    stop();
    handle = timers.set(() => {
      handle = null;
      setIdle(true);
    }, delayMs);
  };
  return {
    get idle() {
      return idle;
    },
    configure(enabled, suspended) {
      const next = enabled && !suspended;
      if (next === active) return;
      active = next;
      if (active) restart();
      else {
        stop();
        setIdle(false);
      }
    },
    activity() {
      if (!active) return;
      setIdle(false);
      restart();
    },
    dispose() {
      stop();
      active = false;
    },
  };
}
