// Fits a verse to the stage's frame: the largest readable size for the whole
// verse, or pages cut greedily at one size when it does not fit readably.

export interface FitProfile {
  /** Smallest size at which a whole verse on one page is acceptable. */
  readableMinPx: number;
  /** Smallest size ever used. */
  floorPx: number;
}

export interface Frame {
  width: number;
  height: number;
}

export interface SealSpec {
  text: string;
  latin: boolean;
}

export interface MeasureRequest {
  tokens: readonly string[];
  /** Inclusive token indexes. */
  start: number;
  end: number;
  /** Drawn after the range only when it ends at the last token. */
  seal: SealSpec | null;
  fontPx: number;
  width: number;
  /**
   * Words drawn cut into tajweed segments: the cuts change shaping and so
   * widths, so the measurer makes the same cuts (without colours).
   */
  tajweed?: boolean;
}

export interface Measurement {
  height: number;
  /** The frame width, or more when an unbreakable piece overflows it. */
  width: number;
}

export interface TextMeasurer {
  measure(req: MeasureRequest): Measurement;
}

export interface PageRange {
  start: number;
  end: number;
}

export interface StageLayout {
  kind: "single" | "paged";
  fontPx: number;
  pages: PageRange[];
}

const MAX_FONT_PX = 400;
const MIN_FRAME_PX = 8;

/** Largest whole size in [low, high] passing a monotonic test, or null when low fails. */
export function largestFitting(test: (n: number) => boolean, low: number, high: number): number | null {
  if (!test(low)) return null;
  if (test(high)) return high;
  let ok = low;
  let bad = high;
  while (bad - ok > 1) {
    const mid = Math.floor((ok + bad) / 2);
    if (test(mid)) ok = mid;
    else bad = mid;
  }
  return ok;
}

export function fitsFrame(m: Measurement, frame: Frame): boolean {
  return m.height <= frame.height && m.width <= frame.width + 1;
}

/** Indexes of the three longest tokens (UTF-16 length, marks included; earlier first on ties). */
export function longestTokens(tokens: readonly string[], count = 3): number[] {
  return tokens
    .map((t, i) => [t.length, i] as const)
    .sort((a, b) => b[0] - a[0] || a[1] - b[1])
    .slice(0, count)
    .map(([, i]) => i);
}

export function fitVerse(
  tokens: readonly string[],
  seal: SealSpec | null,
  frame: Frame,
  fit: FitProfile,
  measurer: TextMeasurer,
  tajweed = false,
): StageLayout {
  const last = tokens.length - 1;
  const all: PageRange[] = [{ start: 0, end: Math.max(0, last) }];
  if (tokens.length === 0 || frame.width < MIN_FRAME_PX || frame.height < MIN_FRAME_PX) {
    return { kind: "single", fontPx: fit.floorPx, pages: all };
  }
  const fits = (start: number, end: number, fontPx: number, withSeal = true) =>
    fitsFrame(
      measurer.measure({
        tokens,
        start,
        end,
        seal: withSeal && end === last ? seal : null,
        fontPx,
        width: frame.width,
        tajweed,
      }),
      frame,
    );

  const maxPx = Math.min(MAX_FONT_PX, Math.max(fit.floorPx, Math.floor(frame.height / 2)));
  const whole = largestFitting((px) => fits(0, last, px), fit.floorPx, maxPx);
  if (whole !== null && (whole >= fit.readableMinPx || tokens.length <= 2)) {
    return { kind: "single", fontPx: whole, pages: all };
  }

  const target = Math.min(36, Math.max(fit.readableMinPx, Math.floor(frame.height / 5)));
  let wordLimit = maxPx;
  for (const i of longestTokens(tokens)) {
    const widthOk = (px: number) =>
      measurer.measure({ tokens, start: i, end: i, seal: null, fontPx: px, width: frame.width, tajweed })
        .width <=
      frame.width + 1;
    wordLimit = Math.min(wordLimit, largestFitting(widthOk, fit.floorPx, maxPx) ?? fit.floorPx);
  }
  const pagePx = Math.max(fit.floorPx, Math.min(target, wordLimit, maxPx));

  const pages = cutPages(tokens.length, (s, e) => fits(s, e, pagePx));
  return pages.length === 1
    ? { kind: "single", fontPx: pagePx, pages }
    : { kind: "paged", fontPx: pagePx, pages };
}

/**
 * Greedy pages: each holds as many tokens as fit, and at least one. The
 * search for a page's end starts from the previous page's length and gallops
 * from there, since pages of one verse hold similar counts: the same largest
 * end as a plain binary search over the rest of the verse, in fewer layouts.
 */
export function cutPages(count: number, fits: (start: number, end: number) => boolean): PageRange[] {
  const last = count - 1;
  const pages: PageRange[] = [];
  let start = 0;
  let guess = count;
  while (start <= last) {
    const end = largestEnd(start, last, Math.min(last, start + guess - 1), (e) => fits(start, e));
    pages.push({ start, end });
    guess = end - start + 1;
    start = end + 1;
  }
  return pages;
}

/** Largest e in [start, last] with test(e), or start when none; test assumed monotonic. */
function largestEnd(start: number, last: number, guess: number, test: (e: number) => boolean): number {
  let ok: number; // largest end known to fit (start - 1: none yet)
  let bad: number; // smallest end known not to fit (last + 1: none yet)
  if (test(guess)) {
    ok = guess;
    bad = last + 1;
    for (let step = 1; ok < last; step *= 2) {
      const probe = Math.min(last, ok + step);
      if (test(probe)) ok = probe;
      else {
        bad = probe;
        break;
      }
    }
  } else {
    ok = start - 1;
    bad = guess;
    for (let step = 1; bad > start; step *= 2) {
      const probe = Math.max(start, bad - step);
      if (test(probe)) {
        ok = probe;
        break;
      }
      bad = probe;
    }
  }
  while (bad - ok > 1) {
    const mid = Math.floor((ok + bad) / 2);
    if (test(mid)) ok = mid;
    else bad = mid;
  }
  return Math.max(start, ok);
}
