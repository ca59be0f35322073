// Pronounces one clicked word on a second audio output, and fails silently.
// Whether a word may be played (the setting, a current verse) and stopping the
// verse first are the session controller's business.
import type { WordRef } from "../model/quran/corpus";
import { createAudioOutput, type AudioOutput } from "./audioOutput";

/** Host lane of word requests: a later click drops the earlier word's request. */
export const WORD_LANE = "word";

export interface WordPlayerDeps {
  resolve(ref: WordRef): Promise<string>;
  createAudio?: () => AudioOutput;
}

export class WordPlayer {
  private audio: AudioOutput | null = null;
  private run = 0;
  private readonly createAudio: () => AudioOutput;

  constructor(private readonly deps: WordPlayerDeps) {
    this.createAudio = deps.createAudio ?? createAudioOutput;
  }

  playWord(ref: WordRef): void {
    const run = ++this.run;
    try {
      if (!this.audio) {
        this.audio = this.createAudio();
        this.audio.preload = "auto";
      }
      this.audio.pause();
    } catch {
      return;
    }
    this.deps.resolve(ref).then(
      (url) => {
        const a = this.audio;
        // A later click wins.
        if (run !== this.run || !a) return;
        try {
          a.src = url;
          a.currentTime = 0;
          a.play().catch(() => undefined);
        } catch {
          // Word audio failures are silent.
        }
      },
      () => undefined,
    );
  }

  dispose(): void {
    this.run++;
    this.audio?.pause();
  }
}
