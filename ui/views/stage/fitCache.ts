// Fit results kept by everything a fit depends on, so a verse is fitted once
// and every later showing (a repeat, a return, a verse fitted ahead in idle
// time) only reads the result.
import {
  fitVerse,
  type FitProfile,
  type Frame,
  type SealSpec,
  type StageLayout,
  type TextMeasurer,
} from "./fitter";

export interface FitInputs {
  tokens: readonly string[];
  seal: SealSpec | null;
  frame: Frame;
  fit: FitProfile;
  tajweed: boolean;
  /** Whether the text face was there when measuring: a fallback face measures differently. */
  fontState: string;
}

function fitKey(i: FitInputs): string {
  const seal = i.seal ? `${i.seal.latin ? "L" : "A"}${i.seal.text}` : "-";
  return [
    `${i.frame.width}x${i.frame.height}`,
    `${i.fit.readableMinPx}/${i.fit.floorPx}`,
    i.tajweed ? "t" : "p",
    i.fontState,
    seal,
    i.tokens.join(" "),
  ].join("|");
}

export class FitCache {
  private readonly entries = new Map<string, StageLayout>();
  fits = 0;

  constructor(private readonly limit = 48) {}

  peek(inputs: FitInputs): StageLayout | undefined {
    const key = fitKey(inputs);
    const hit = this.entries.get(key);
    if (hit) {
      // Most recently used last: the oldest goes first when full.
      this.entries.delete(key);
      this.entries.set(key, hit);
    }
    return hit;
  }

  get(inputs: FitInputs, measurer: TextMeasurer): StageLayout {
    const hit = this.peek(inputs);
    if (hit) return hit;
    const layout = fitVerse(inputs.tokens, inputs.seal, inputs.frame, inputs.fit, measurer, inputs.tajweed);
    this.fits++;
    this.entries.set(fitKey(inputs), layout);
    while (this.entries.size > this.limit) this.entries.delete(this.entries.keys().next().value as string);
    return layout;
  }

  get size(): number {
    return this.entries.size;
  }
}
