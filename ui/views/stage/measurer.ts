// The hidden text measurer: lays a token range out with exactly the markup and
// styles of the stage, at the frame width, and reports height and width.
import css from "./VerseStage.module.css";
import { tokenSegments } from "../text/tajweed";
import { isPauseMark, separatorAfter } from "../../model/quran/words";
import type { MeasureRequest, Measurement, SealSpec, TextMeasurer } from "./fitter";

export interface StageMeasurer extends TextMeasurer {
  /**
   * The narrowest box width that keeps the range on as many lines as at the
   * full width: our own line balancing, the same in every engine.
   */
  balancedWidth(req: MeasureRequest): number;
  /** Layouts made so far (for benchmarks). */
  readonly layouts: number;
  /** Changes when the text face arrives, so fits made before it are not reused after. */
  fontState?(): string;
  dispose(): void;
}

const sameSeal = (a: SealSpec | null, b: SealSpec | null) =>
  a === b || (!!a && !!b && a.text === b.text && a.latin === b.latin);

/** Fills `box` with the stage's markup for tokens[start..end]. */
function fillVerseMarkup(
  doc: Document,
  box: HTMLElement,
  tokens: readonly string[],
  start: number,
  end: number,
  seal: SealSpec | null,
  tajweed = false,
): void {
  box.textContent = "";
  const run = tokens.slice(start, end + 1);
  const tokenSpan = (t: string, i: number) => {
    const s = doc.createElement("span");
    if (isPauseMark(t)) {
      s.className = css.pause;
      s.textContent = t;
    } else {
      if (tajweed) {
        for (const seg of tokenSegments(tokens, i)) {
          if (!seg.cls) s.append(seg.text);
          else {
            const c = doc.createElement("span");
            c.textContent = seg.text;
            s.append(c);
          }
        }
      } else s.textContent = t;
    }
    return s;
  };
  run.forEach((t, k) => {
    if (k === run.length - 1 && seal) {
      const group = doc.createElement("span");
      group.className = css.sealGroup;
      const mark = doc.createElement("span");
      mark.className = seal.latin ? `${css.seal} ${css.sealLatin}` : css.seal;
      mark.textContent = seal.text;
      group.append(tokenSpan(t, start + k), " ", mark);
      box.append(group);
    } else {
      box.append(tokenSpan(t, start + k));
      const sep = separatorAfter(run, k);
      if (sep) box.append(sep);
    }
  });
}

export class DomTextMeasurer implements StageMeasurer {
  layouts = 0;
  private readonly host: HTMLElement;
  private readonly box: HTMLElement;
  private fontReady = false;
  private content: {
    tokens: readonly string[];
    start: number;
    end: number;
    seal: SealSpec | null;
    tajweed: boolean;
  } | null = null;

  constructor(private readonly doc: Document = document) {
    this.host = doc.createElement("div");
    this.host.className = css.measurer;
    this.host.setAttribute("aria-hidden", "true");
    this.box = doc.createElement("div");
    this.box.className = css.verseText;
    this.box.lang = "ar";
    this.box.dir = "rtl";
    this.host.append(this.box);
    doc.body.append(this.host);
  }

  private prepare(req: MeasureRequest): void {
    const seal = req.end === req.tokens.length - 1 ? req.seal : null;
    const c = this.content;
    const same =
      c &&
      c.start === req.start &&
      c.end === req.end &&
      c.tajweed === !!req.tajweed &&
      sameSeal(c.seal, seal) &&
      (c.tokens === req.tokens ||
        (c.tokens.length === req.tokens.length && c.tokens.every((t, i) => t === req.tokens[i])));
    if (!same) {
      fillVerseMarkup(this.doc, this.box, req.tokens, req.start, req.end, seal, !!req.tajweed);
      this.content = { tokens: req.tokens, start: req.start, end: req.end, seal, tajweed: !!req.tajweed };
    }
    this.box.style.fontSize = `${req.fontPx}px`;
  }

  private layout(width: number): Measurement {
    this.box.style.width = `${width}px`;
    this.layouts++;
    const height = this.box.getBoundingClientRect().height;
    // The union of the laid-out text: wider than the box only when a piece overflows it.
    const range = this.doc.createRange();
    range.selectNodeContents(this.box);
    const textWidth = range.getBoundingClientRect().width;
    return { height, width: Math.max(width, textWidth) };
  }

  fontState(): string {
    // Asked at every render of the stage (ten a second while playing); a loaded font stays loaded.
    if (this.fontReady) return "ready";
    const fonts = (this.doc as unknown as { fonts?: { check?(font: string): boolean } }).fonts;
    if (!fonts?.check) return "-";
    try {
      this.fontReady = fonts.check('32px "Amiri Quran"');
      return this.fontReady ? "ready" : "loading";
    } catch {
      return "-";
    }
  }

  measure(req: MeasureRequest): Measurement {
    this.prepare(req);
    return this.layout(req.width);
  }

  balancedWidth(req: MeasureRequest): number {
    this.prepare(req);
    const full = this.layout(req.width);
    const lineCount = Math.round((full.height - 0.27 * req.fontPx) / (2 * req.fontPx));
    if (lineCount <= 1 || full.width > req.width + 1) return req.width;
    let bad = 0;
    let ok = req.width;
    while (ok - bad > 1) {
      const mid = Math.floor((ok + bad) / 2);
      const m = this.layout(mid);
      // Narrower must neither add a line nor push a word out of the box.
      if (m.height <= full.height + 0.5 && m.width <= mid + 1) ok = mid;
      else bad = mid;
    }
    return ok;
  }

  dispose(): void {
    this.host.remove();
    this.content = null;
  }
}
