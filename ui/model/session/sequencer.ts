// The repetition sequencer: what is heard next when a verse's recitation ends.
// A pure step function; the controller runs its effect, after the delay.
import type { RepeatSettings } from "../record/studyRecord";

export type Phase = "single" | "range";

export interface SequencerState {
  repetition: number;
  pass: number;
  /** The newest verse of a progressive build-up (an index). */
  frontier: number;
  phase: Phase;
  /** Whether a progressive start begins again from the first verse. */
  restartPending: boolean;
}

export const INITIAL_SEQUENCER: SequencerState = {
  repetition: 1,
  pass: 1,
  frontier: 0,
  phase: "single",
  restartPending: true,
};

/** Where the passage stands when its current verse ends. */
interface EndedEvent {
  /** Effective index of the verse that ended. */
  index: number;
  /** Number of verses in the passage. */
  count: number;
  repeat: RepeatSettings;
}

export type SequencerEffect =
  { kind: "replay" } | { kind: "goTo"; index: number } | { kind: "endPassage" } | { kind: "none" };

interface SequencerStep {
  state: SequencerState;
  effect: SequencerEffect;
  /** 0: at once; otherwise the pause before the effect. */
  delayMs: number;
}

const limit = (n: number | "infinite") => (n === "infinite" ? Number.POSITIVE_INFINITY : n);

export function pauseMs(repeat: Pick<RepeatSettings, "pauseSeconds">): number {
  return Math.max(0, Math.round(repeat.pauseSeconds * 1000));
}

export function step(state: SequencerState, e: EndedEvent): SequencerStep {
  const { index: i, count: n, repeat } = e;
  if (n === 0) return { state, effect: { kind: "none" }, delayMs: 0 };
  const N = limit(repeat.count);
  const R = limit(repeat.rangeCount);
  const pause = pauseMs(repeat);
  const s = { ...state };
  const after = (effect: SequencerEffect): SequencerStep => ({ state: s, effect, delayMs: pause });
  const now = (effect: SequencerEffect): SequencerStep => ({ state: s, effect, delayMs: 0 });
  // The end comes at once: stopping waits for nothing, and a playlist's next
  // item is opened after the pause by whoever knows the playlist.
  const end = (): SequencerStep => now({ kind: "endPassage" });

  if (repeat.mode === "ayah") {
    if (s.repetition < N) {
      s.repetition += 1;
      return after({ kind: "replay" });
    }
    s.repetition = 1;
    if (i + 1 < n) return after({ kind: "goTo", index: i + 1 });
    if (s.pass < R) {
      s.pass += 1;
      return after({ kind: "goTo", index: 0 });
    }
    return end();
  }

  if (repeat.mode === "range") {
    if (i + 1 < n) return now({ kind: "goTo", index: i + 1 });
    if (s.pass < N) {
      s.pass += 1;
      return after({ kind: "goTo", index: 0 });
    }
    return end();
  }

  const f = Math.min(s.frontier, n - 1);
  if (s.phase === "single") {
    if (s.repetition < N) {
      s.repetition += 1;
      return after({ kind: "replay" });
    }
    s.repetition = 1;
    if (f === 0) {
      if (n > 1) {
        s.frontier = 1;
        return after({ kind: "goTo", index: 1 });
      }
      s.restartPending = true;
      return end();
    }
    s.phase = "range";
    return after({ kind: "goTo", index: 0 });
  }
  if (i < f) return after({ kind: "goTo", index: i + 1 });
  if (s.repetition < N) {
    s.repetition += 1;
    return after({ kind: "goTo", index: 0 });
  }
  s.repetition = 1;
  s.phase = "single";
  if (f + 1 < n) {
    s.frontier = f + 1;
    return after({ kind: "goTo", index: f + 1 });
  }
  s.restartPending = true;
  return end();
}
