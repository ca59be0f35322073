// The slice of HTMLAudioElement the players use, so tests can hand in a fake.
export interface AudioOutput {
  src: string;
  preload: string;
  currentTime: number;
  readonly duration: number;
  readonly paused: boolean;
  readonly error: unknown;
  playbackRate: number;
  /** What a load resets playbackRate to. */
  defaultPlaybackRate: number;
  preservesPitch?: boolean;
  play(): Promise<void>;
  pause(): void;
  load(): void;
  removeAttribute(name: string): void;
  addEventListener(type: string, listener: () => void): void;
  removeEventListener(type: string, listener: () => void): void;
}

export function createAudioOutput(): AudioOutput {
  const a = new Audio();
  a.preload = "auto";
  // Faster or slower recitation keeps the reciter's voice.
  a.preservesPitch = true;
  return a;
}

/** An interrupted play() (a newer load or pause) is not a refusal. */
export function isInterruption(e: unknown): boolean {
  return (e as { name?: string } | null)?.name === "AbortError";
}
