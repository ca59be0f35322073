// The verse player's progress and error as a small external store, for the
// views to subscribe to.
import type { VersePlayerState } from "../audio/versePlayer";

export interface PlaybackView {
  getState(): VersePlayerState;
  subscribe(listener: () => void): () => void;
}

export function createPlaybackView(): PlaybackView & { set(s: VersePlayerState): void } {
  let state: VersePlayerState = { progress: 0, error: false, stalled: false };
  const listeners = new Set<() => void>();
  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    set(s) {
      state = s;
      for (const l of [...listeners]) l();
    },
  };
}
