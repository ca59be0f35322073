// Plain pieces of the single-verse layout that need no React: the playback
// port handed to the session controller, the fit profile, the scroll lead,
// the mark badges' state and the transport keys.
import type { WordRef } from "../../model/corpus";
import type { PlaybackPort, SessionHandlers } from "../../model/session";
import type { Settings } from "../../model/settings";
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

export interface BadgeState {
  isFragile: boolean;
  isMastered: boolean;
  isScarred: boolean;
}

const instant = (text: string | undefined) => (text ? Date.parse(text) : NaN);

/** With both marks, the fragile one counts only when it is the newer, readable one. */
export function badgeState(s: Pick<Settings, "fragileVerses" | "masteredVerses">, key: string): BadgeState {
  const fragile = s.fragileVerses[key];
  const mastered = s.masteredVerses[key];
  if (!fragile && !mastered) return { isFragile: false, isMastered: false, isScarred: false };
  if (fragile && !mastered) return { isFragile: true, isMastered: false, isScarred: false };
  if (fragile && mastered) {
    const f = instant(fragile.markedAt);
    const m = instant(mastered.masteredAt);
    if (Number.isFinite(f) && Number.isFinite(m) && f > m) {
      return { isFragile: true, isMastered: false, isScarred: false };
    }
  }
  return { isFragile: false, isMastered: true, isScarred: (fragile?.count ?? 0) > 0 };
}

type TransportHandlers = Pick<SessionHandlers, "onTogglePlay" | "onPrev" | "onNext" | "onToggleRecall">;

function typingInto(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || typeof el.closest !== "function") return false;
  return !!el.closest("input, textarea, select, button, [contenteditable=''], [contenteditable='true']");
}

/**
 * Space, ← and →, and H: the keys that make the single-verse layout usable on
 * its own. Returns true when the key was handled.
 */
export function handleTransportKey(e: KeyboardEvent, h: TransportHandlers): boolean {
  if (e.defaultPrevented || e.ctrlKey || e.altKey || e.metaKey || typingInto(e.target)) return false;
  switch (e.key) {
    case " ":
      h.onTogglePlay();
      return true;
    case "ArrowLeft":
      h.onPrev();
      return true;
    case "ArrowRight":
      h.onNext();
      return true;
    case "h":
    case "H":
      if (e.shiftKey) return false;
      h.onToggleRecall();
      return true;
    default:
      return false;
  }
}
