// Plays the session's current verse on one reused audio output, prefetches the
// next one, and retries once then skips when a verse cannot be had. Failures
// count only once playback was asked for: a paused player stays quiet.
import type { Verse } from "../model/quran/corpus";
import { createAudioOutput, isInterruption, type AudioOutput } from "./audioOutput";
import type { SourceRequest } from "./resolveSource";

export const RETRY_DELAY_MS = 1500;
export const SKIP_DELAY_MS = 800;
/** timeupdate alone can be as slow as 4 Hz; page sync wants more. */
const PROGRESS_INTERVAL_MS = 100;
/** Host lanes: a newer request for the current (or the next) verse drops the older one. */
export const CURRENT_LANE = "verse";
export const NEXT_LANE = "verse-next";

export interface VersePlayerInputs {
  verse: Verse | null;
  /** A new value starts the verse from its beginning, even the same verse again. */
  startId: number;
  nextVerse: Verse | null;
  reciterId: string;
  playbackRate: number;
  playing: boolean;
  onEnded: () => void;
  /** Called when the player gives up after failures in a row; the session should pause. */
  onStalled?: () => void;
}

export interface VersePlayerState {
  progress: number;
  error: boolean;
  /** Failures in a row made the player give up: nothing more is tried until playback is asked again. */
  stalled: boolean;
}

/** Failures in a row after which the player stops trying. */
const GIVE_UP_AFTER = 4;

export interface VersePlayerDeps {
  resolve(reciterId: string, verse: Verse, request?: SourceRequest): Promise<string>;
  createAudio?: () => AudioOutput;
}

const EVENTS = ["timeupdate", "playing", "ended", "error", "pause"] as const;

export class VersePlayer {
  private audio: AudioOutput | null = null;
  private assigned = "";
  /** Detached and never played: loading the next verse ahead only warms the caches. */
  private ahead: AudioOutput | null = null;
  private aheadUrl = "";
  private inputs: VersePlayerInputs | null = null;
  private state: VersePlayerState = { progress: 0, error: false, stalled: false };
  private errorCount = 0;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private ticker: ReturnType<typeof setInterval> | null = null;
  private sourceRun = 0;
  private startPending = false;
  private prefetchRun = 0;
  private disposed = false;
  private readonly handlers: Record<(typeof EVENTS)[number], () => void>;
  private readonly createAudio: () => AudioOutput;

  constructor(
    private readonly deps: VersePlayerDeps,
    private readonly onState: (s: VersePlayerState) => void,
  ) {
    this.createAudio = deps.createAudio ?? createAudioOutput;
    this.handlers = {
      timeupdate: () => this.readProgress(),
      playing: () => {
        this.errorCount = 0;
        this.setState({ error: false, stalled: false });
        this.startTicker();
      },
      pause: () => this.stopTicker(),
      ended: () => {
        this.stopTicker();
        this.setState({ progress: 1 });
        this.inputs?.onEnded();
      },
      error: () => this.onFailure(() => this.reload()),
    };
  }

  get consecutiveErrors(): number {
    return this.errorCount;
  }

  /** Feed the latest inputs; runs source assignment and prefetch when theirs changed. */
  update(next: VersePlayerInputs): void {
    if (this.disposed) return;
    const prev = this.inputs;
    this.inputs = next;
    const started = !prev || prev.startId !== next.startId || prev.verse !== next.verse;
    const sourceChanged =
      started ||
      prev.reciterId !== next.reciterId ||
      prev.playbackRate !== next.playbackRate ||
      prev.playing !== next.playing;
    const prefetchChanged = !prev || prev.nextVerse !== next.nextVerse || prev.reciterId !== next.reciterId;
    // A retry or skip must not restart or advance a session that was paused,
    // nor act on a verse started since.
    if ((prev && prev.playing && !next.playing) || started) this.cancelTimer();
    if (prev && prev.playing && !next.playing && !this.state.stalled) this.setState({ error: false });
    // Asked to play again: a fresh try, with the retry-then-skip rule from its start.
    if (next.playing && (!prev || !prev.playing)) {
      this.errorCount = 0;
      this.setState({ stalled: false });
    }
    // Kept until a resolution applies it, so a quick later update cannot lose it.
    if (started) this.startPending = true;
    if (sourceChanged) this.assignSource();
    if (prefetchChanged) this.prefetch();
  }

  dispose(): void {
    this.disposed = true;
    this.cancelTimer();
    this.stopTicker();
    this.sourceRun++;
    this.prefetchRun++;
    const a = this.audio;
    if (a) {
      for (const t of EVENTS) a.removeEventListener(t, this.handlers[t]);
      a.pause();
      release(a);
    }
    if (this.ahead) release(this.ahead);
    this.ahead = null;
  }

  private output(): AudioOutput {
    if (!this.audio) {
      const a = this.createAudio();
      a.preload = "auto";
      a.preservesPitch = true;
      for (const t of EVENTS) a.addEventListener(t, this.handlers[t]);
      this.audio = a;
    }
    return this.audio;
  }

  private setState(patch: Partial<VersePlayerState>): void {
    const s = { ...this.state, ...patch };
    if (
      s.progress === this.state.progress &&
      s.error === this.state.error &&
      s.stalled === this.state.stalled
    )
      return;
    this.state = s;
    this.onState(s);
  }

  private readProgress(): void {
    const a = this.audio;
    if (!a) return;
    const d = a.duration;
    this.setState({ progress: Number.isFinite(d) && d > 0 ? Math.min(1, a.currentTime / d) : 0 });
  }

  private startTicker(): void {
    if (this.ticker === null) this.ticker = setInterval(() => this.readProgress(), PROGRESS_INTERVAL_MS);
  }

  private stopTicker(): void {
    if (this.ticker !== null) clearInterval(this.ticker);
    this.ticker = null;
  }

  private cancelTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  /**
   * A source that failed to resolve or to load. While paused nothing is
   * reported: playing reloads it anyway. While playing, the first failure in a
   * row retries, the next two skip, and the fourth gives up and pauses.
   */
  private onFailure(retry: () => void): void {
    this.stopTicker();
    this.cancelTimer();
    const inputs = this.inputs;
    if (!inputs?.playing) return;
    this.errorCount += 1;
    const count = this.errorCount;
    if (count >= GIVE_UP_AFTER) {
      this.setState({ error: true, stalled: true });
      inputs.onStalled?.();
      return;
    }
    this.setState({ error: true });
    if (count === 1) {
      this.timer = setTimeout(() => {
        this.timer = null;
        if (this.inputs?.playing) retry();
      }, RETRY_DELAY_MS);
    } else {
      this.timer = setTimeout(() => {
        this.timer = null;
        if (this.inputs?.playing) this.inputs.onEnded();
      }, SKIP_DELAY_MS);
    }
  }

  /**
   * The file may be one the host kept but no decoder can read: the retry asks
   * for it to be fetched again rather than replaying it.
   */
  private reload(): void {
    const inputs = this.inputs;
    if (!this.audio || !inputs?.verse) return;
    const run = this.sourceRun;
    this.deps.resolve(inputs.reciterId, inputs.verse, { lane: CURRENT_LANE, refresh: true }).then(
      (url) => {
        const a = this.audio;
        if (run !== this.sourceRun || !a || !this.inputs) return;
        if (url !== this.assigned) {
          a.src = url;
          this.assigned = url;
        } else {
          a.load();
        }
        this.applyRate(a);
        if (this.inputs.playing) a.play().catch(() => undefined);
      },
      () => {
        if (run === this.sourceRun) this.onFailure(() => this.reload());
      },
    );
  }

  /** Loading resets the element's rate (Chromium does): set it again after every load. */
  private applyRate(a: AudioOutput): void {
    const rate = this.inputs?.playbackRate ?? 1;
    a.defaultPlaybackRate = rate;
    a.playbackRate = rate;
  }

  private assignSource(): void {
    const inputs = this.inputs!;
    const run = ++this.sourceRun;
    if (!inputs.verse) {
      if (this.audio) {
        this.audio.pause();
        this.audio.removeAttribute("src");
        this.audio.load();
      }
      this.assigned = "";
      return;
    }
    const { verse, reciterId } = inputs;
    this.deps.resolve(reciterId, verse, { lane: CURRENT_LANE }).then(
      (url) => {
        if (run !== this.sourceRun) return;
        const latest = this.inputs!;
        const a = this.output();
        const started = this.startPending;
        this.startPending = false;
        // A failed file has no position to keep: playing it again means loading
        // it again, so a repeated broken verse fails, counts and is skipped.
        if (url !== this.assigned || (a.error && (latest.playing || started))) {
          this.setState({ error: false, progress: 0 });
          a.src = url;
          this.assigned = url;
        } else if (started) {
          this.setState({ progress: 0 });
          a.currentTime = 0;
        }
        this.applyRate(a);
        if (latest.playing) {
          a.play().catch((e) => {
            if (run === this.sourceRun && !isInterruption(e)) this.setState({ error: true });
          });
        } else {
          a.pause();
        }
      },
      () => {
        if (run === this.sourceRun) this.onFailure(() => this.assignSource());
      },
    );
  }

  private prefetch(): void {
    const { nextVerse, reciterId } = this.inputs!;
    const run = ++this.prefetchRun;
    if (!nextVerse) return;
    this.deps.resolve(reciterId, nextVerse, { lane: NEXT_LANE }).then(
      (url) => {
        if (run !== this.prefetchRun || url === this.aheadUrl) return;
        // One output for every verse ahead: a new source frees the previous
        // file's decoder at once, where an output per verse held its own until
        // the engine collected it (megabytes an hour of recitation).
        const a = (this.ahead ??= this.createAudio());
        a.preload = "auto";
        a.src = url;
        this.aheadUrl = url;
      },
      () => undefined,
    );
  }
}

/** Drops an output's file and decoder now rather than at the engine's next collection. */
function release(a: AudioOutput): void {
  a.removeAttribute("src");
  a.load();
}
