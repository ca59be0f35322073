// The verse player's progress and error as a small external store, for the
// views to subscribe to.
import type { VersePlayerState } from "../audio/versePlayer";
import { createReadable, type Readable, type Writable } from "../model/readable";

export type PlaybackView = Readable<VersePlayerState>;

export function createPlaybackView(): Writable<VersePlayerState> {
  return createReadable<VersePlayerState>({ progress: 0, error: false, stalled: false });
}
