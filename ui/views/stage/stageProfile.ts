// Plain pieces of the single-verse layout that need no React: the playback
// port handed to the session controller, the fit profile and the scroll lead.
import type { WordRef } from "../../model/quran/corpus";
import type { PlaybackPort } from "../../model/session/controller";
import type { Settings } from "../../model/record/studyRecord";
import type { FitProfile } from "./fitter";

/**
 * The controller is created before the view that owns the audio outputs, so
 * it gets this port, and the view plugs the players into it.
 */
export interface PlaybackBridge extends PlaybackPort {
  attach(replay: () => void, playWord: (ref: WordRef) => void): () => void;
}

export function createPlaybackBridge(): PlaybackBridge {
  let replayFn: (() => void) | null = null;
  let playWordFn: ((ref: WordRef) => void) | null = null;
  return {
    replay: () => replayFn?.(),
    playWord: (ref) => playWordFn?.(ref),
    attach(replay, playWord) {
      replayFn = replay;
      playWordFn = playWord;
      return () => {
        if (replayFn === replay) replayFn = null;
        if (playWordFn === playWord) playWordFn = null;
      };
    },
  };
}

export function fitProfile(s: Pick<Settings, "displayMode" | "minimalFocusMode">): FitProfile {
  if (s.displayMode === "minimalist") {
    return s.minimalFocusMode ? { readableMinPx: 40, floorPx: 22 } : { readableMinPx: 30, floorPx: 18 };
  }
  return { readableMinPx: 22, floorPx: 14 };
}

export function smartPageSyncOn(s: Pick<Settings, "displayMode" | "minimalFocusMode">): boolean {
  return s.displayMode === "minimalist" && s.minimalFocusMode;
}

export function scrollLeadOf(s: Pick<Settings, "scrollTempo" | "scrollTempoStrength">): number {
  const sign = s.scrollTempo === "ahead" ? 1 : s.scrollTempo === "behind" ? -1 : 0;
  return sign * s.scrollTempoStrength;
}
