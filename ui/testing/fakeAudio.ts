// A scriptable stand-in for the audio element, for the player tests.
import type { AudioOutput } from "../audio/audioOutput";

export class FakeAudio implements AudioOutput {
  static created: FakeAudio[] = [];
  src = "";
  preload = "";
  currentTime = 0;
  duration = NaN;
  paused = true;
  playbackRate = 1;
  preservesPitch?: boolean;
  error: unknown = null;
  loads = 0;
  playCalls = 0;
  /** What the next play() does: resolve, or reject with an error of this name. */
  playOutcome: "resolve" | "NotAllowedError" | "AbortError" = "resolve";
  private listeners = new Map<string, Set<() => void>>();

  constructor() {
    FakeAudio.created.push(this);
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
  }
  removeAttribute(name: string): void {
    if (name === "src") this.src = "";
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
