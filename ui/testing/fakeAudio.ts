// A scriptable stand-in for the audio element, for the player tests.
import type { AudioOutput } from "../audio/audioOutput";

export class FakeAudio implements AudioOutput {
  static created: FakeAudio[] = [];
  private source = "";
  preload = "";
  currentTime = 0;
  duration = NaN;
  paused = true;
  playbackRate = 1;
  defaultPlaybackRate = 1;
  preservesPitch?: boolean;
  error: unknown = null;
  loads = 0;
  /** Sources assigned, each one a load. */
  sourceLoads = 0;
  playCalls = 0;
  /** What the next play() does: resolve, or reject with an error of this name. */
  playOutcome: "resolve" | "NotAllowedError" | "AbortError" = "resolve";
  private listeners = new Map<string, Set<() => void>>();

  constructor() {
    FakeAudio.created.push(this);
  }

  /** Assigning a source loads it, which resets the rate as a real element does. */
  get src(): string {
    return this.source;
  }
  set src(url: string) {
    this.source = url;
    this.sourceLoads++;
    this.error = null;
    this.playbackRate = this.defaultPlaybackRate;
  }

  play(): Promise<void> {
    this.playCalls++;
    if (this.playOutcome === "resolve") {
      this.paused = false;
      return Promise.resolve();
    }
    const e = new Error(this.playOutcome);
    e.name = this.playOutcome;
    return Promise.reject(e);
  }
  pause(): void {
    this.paused = true;
  }
  load(): void {
    this.loads++;
    this.error = null;
    this.playbackRate = this.defaultPlaybackRate;
  }
  removeAttribute(name: string): void {
    if (name === "src") this.source = "";
  }
  addEventListener(type: string, l: () => void): void {
    if (!this.listeners.has(type)) this.listeners.set(type, new Set());
    this.listeners.get(type)!.add(l);
  }
  removeEventListener(type: string, l: () => void): void {
    this.listeners.get(type)?.delete(l);
  }
  listenerCount(): number {
    let n = 0;
    for (const s of this.listeners.values()) n += s.size;
    return n;
  }
  fire(type: string): void {
    if (type === "error") {
      this.error = { code: 4 };
      this.paused = true;
    }
    if (type === "playing") this.error = null;
    for (const l of this.listeners.get(type) ?? []) l();
  }
}
