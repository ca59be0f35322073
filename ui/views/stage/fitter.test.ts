import { describe, expect, it } from "vitest";
import { FakeMeasurer } from "../../testing/fakeMeasurer";
import { cutPages, fitVerse, fitsFrame, largestFitting, longestTokens, type Frame } from "./fitter";
import { automaticPage, choosePage, withManualPage, type PageInputs } from "./pageChoice";

// Token widths in em are their length / 4, so longer tokens are wider.
const measurer = () => new FakeMeasurer((t) => t.length / 4);
const words = (n: number, len = 6) => Array.from({ length: n }, (_, i) => "x".repeat(len + (i % 3)));
const SEAL = { text: "\u06DD\u0667", latin: false };
const NORMAL = { readableMinPx: 30, floorPx: 18 };
const FOCUS = { readableMinPx: 40, floorPx: 22 };

function bruteLargest(tokens: string[], frame: Frame, lo: number, hi: number) {
  const m = measurer();
  let best: number | null = null;
  for (let px = lo; px <= hi; px++) {
    const r = m.measure({
      tokens,
      start: 0,
      end: tokens.length - 1,
      seal: SEAL,
      fontPx: px,
      width: frame.width,
    });
    if (fitsFrame(r, frame)) best = px;
  }
  return best;
}

describe("largestFitting", () => {
  it.each([
    [10, 20, 15, 15],
    [10, 20, 25, 20],
    [10, 20, 9, null],
    [10, 20, 10, 10],
    [10, 11, 10, 10],
    [7, 7, 7, 7],
  ])("in [%i, %i] with limit %i gives %s", (lo, hi, limit, expected) => {
    const tried: number[] = [];
    const got = largestFitting((n) => (tried.push(n), n <= limit), lo, hi);
    expect(got).toBe(expected);
    expect(tried.length).toBeLessThanOrEqual(2 + Math.ceil(Math.log2(hi - lo + 1)));
  });
});

describe("fitVerse", () => {
  it("falls back to one page at the floor for no tokens or a frame under 8 px", () => {
    for (const [tokens, frame] of [
      [[], { width: 300, height: 300 }],
      [words(5), { width: 7, height: 300 }],
      [words(5), { width: 300, height: 7 }],
    ] as const) {
      const m = measurer();
      expect(fitVerse(tokens, SEAL, frame, NORMAL, m)).toEqual({
        kind: "single",
        fontPx: 18,
        pages: [{ start: 0, end: Math.max(0, tokens.length - 1) }],
      });
      expect(m.calls).toEqual([]);
    }
  });

  it.each([
    [words(8), { width: 600, height: 400 }],
    [words(30), { width: 900, height: 700 }],
    [words(3), { width: 300, height: 120 }],
  ])("a whole verse gets the largest fitting size (%#)", (tokens, frame) => {
    const m = measurer();
    const layout = fitVerse(tokens, SEAL, frame, NORMAL, m);
    const max = Math.min(400, Math.max(18, Math.floor(frame.height / 2)));
    const expected = bruteLargest(tokens, frame, 18, max)!;
    expect(expected).toBeGreaterThanOrEqual(30);
    expect(layout).toEqual({
      kind: "single",
      fontPx: expected,
      pages: [{ start: 0, end: tokens.length - 1 }],
    });
    // A binary search, not a scan: the seal is measured with the whole verse.
    expect(m.calls.length).toBeLessThanOrEqual(2 + Math.ceil(Math.log2(max - 18 + 1)));
    expect(m.calls.every((c) => c.seal === SEAL)).toBe(true);
  });

  it("pages a long verse in a small frame, greedily, at min(target, word limit)", () => {
    const tokens = words(120);
    const frame = { width: 300, height: 200 };
    const m = measurer();
    const layout = fitVerse(tokens, SEAL, frame, NORMAL, m);
    expect(layout.kind).toBe("paged");
    // Target = min(36, max(30, floor(200 / 5))) = 36; the longest token (8 em) fits 300 px up to 37 px.
    expect(layout.fontPx).toBe(36);
    const fits = (s: number, e: number) =>
      fitsFrame(
        measurer().measure({
          tokens,
          start: s,
          end: e,
          seal: e === 119 ? SEAL : null,
          fontPx: 36,
          width: 300,
        }),
        frame,
      );
    expect(layout.pages[0].start).toBe(0);
    expect(layout.pages[layout.pages.length - 1].end).toBe(119);
    layout.pages.forEach((p, i) => {
      if (i > 0) expect(p.start).toBe(layout.pages[i - 1].end + 1);
      expect(fits(p.start, p.end)).toBe(true);
      if (p.end < 119) expect(fits(p.start, p.end + 1)).toBe(false);
    });
  });

  it("lowers the page size to the longest word's width limit", () => {
    const tokens = [...words(40), "y".repeat(40), ...words(40)]; // a 10 em token
    const frame = { width: 300, height: 220 };
    const layout = fitVerse(tokens, SEAL, frame, NORMAL, measurer());
    expect(layout.kind).toBe("paged");
    // 10 em ≤ 301 px up to 30 px.
    expect(layout.fontPx).toBe(30);
  });

  it("gives a word wider than the frame at the floor a page of its own", () => {
    const tokens = [...words(10), "z".repeat(200), ...words(10)]; // 50 em: 900 px at 18 px
    const frame = { width: 300, height: 300 };
    const layout = fitVerse(tokens, SEAL, frame, NORMAL, measurer());
    expect(layout.fontPx).toBe(18);
    expect(layout.pages).toContainEqual({ start: 10, end: 10 });
    expect(layout.pages.flatMap((p) => [p.start, p.end])).toEqual(
      [...layout.pages.flatMap((p) => [p.start, p.end])].sort((a, b) => a - b),
    );
  });

  it("never pages a verse of one or two tokens that fits at the floor, however small the size", () => {
    // 28 characters are 7 em, 8.5 em with the seal: at most 23 px in 200 px.
    for (const tokens of [["x".repeat(28)], ["x".repeat(28), "x".repeat(28)]]) {
      const frame = { width: 200, height: 400 };
      const layout = fitVerse(tokens, SEAL, frame, NORMAL, measurer());
      expect(layout).toEqual({ kind: "single", fontPx: 23, pages: [{ start: 0, end: tokens.length - 1 }] });
    }
    // Three such tokens are paged instead.
    const three = ["x".repeat(28), "x".repeat(28), "x".repeat(28)];
    expect(fitVerse(three, SEAL, { width: 200, height: 400 }, NORMAL, measurer()).kind).toBe("paged");
  });

  it("keeps a paged verse at 36 px at most under the focus profile", () => {
    const layout = fitVerse(words(200), SEAL, { width: 500, height: 400 }, FOCUS, measurer());
    expect(layout.kind).toBe("paged");
    expect(layout.fontPx).toBeLessThanOrEqual(36);
    expect(layout.fontPx).toBe(36);
  });

  it("turns a one-page cut into a single layout at the page size", () => {
    // The 7 em token caps the whole verse at 28 px (< 30) and sets the same word limit,
    // so the page size is 28 px and one page holds everything.
    const tokens = ["x".repeat(28), "x", "x"];
    const layout = fitVerse(tokens, SEAL, { width: 200, height: 400 }, NORMAL, measurer());
    expect(layout).toEqual({ kind: "single", fontPx: 28, pages: [{ start: 0, end: 2 }] });
  });
});

describe("cutPages and longestTokens", () => {
  it("cuts greedily with at least one token per page", () => {
    // Pages of three, except a huge token that fits nowhere.
    const big = new Set([4]);
    const fits = (s: number, e: number) => e - s < 3 && ![...big].some((b) => b >= s && b <= e);
    expect(cutPages(9, fits)).toEqual([
      { start: 0, end: 2 },
      { start: 3, end: 3 },
      { start: 4, end: 4 },
      { start: 5, end: 7 },
      { start: 8, end: 8 },
    ]);
  });

  it("finds the same pages as a plain greedy scan, in few probes per page", () => {
    // Tokens of random widths; a page fits while its total width stays within a budget.
    let seed = 7;
    const rand = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
    for (let round = 0; round < 40; round++) {
      const n = 1 + Math.floor(rand() * 150);
      const widths = Array.from({ length: n }, () => 1 + rand() * 9);
      const budget = 5 + rand() * 40;
      let probes = 0;
      const fits = (s: number, e: number) => {
        probes++;
        let sum = 0;
        for (let i = s; i <= e; i++) sum += widths[i];
        return sum <= budget;
      };
      const expected: { start: number; end: number }[] = [];
      for (let s = 0; s < n;) {
        let e = s;
        while (e + 1 < n && fits(s, e + 1)) e++;
        expected.push({ start: s, end: e });
        s = e + 1;
      }
      probes = 0;
      const pages = cutPages(n, fits);
      expect(pages).toEqual(expected);
      expect(probes).toBeLessThanOrEqual(pages.length * (3 + 2 * Math.ceil(Math.log2(n + 1))));
    }
  });

  it("picks the three longest, earlier first among equals", () => {
    expect(longestTokens(["aa", "bbbb", "cc", "dddd", "eeee", "f"])).toEqual([1, 3, 4]);
    expect(longestTokens(["a", "bb"])).toEqual([1, 0]);
  });
});

describe("page choice", () => {
  const pages = [
    { start: 0, end: 4 },
    { start: 5, end: 9 },
    { start: 10, end: 14 },
    { start: 15, end: 19 },
  ];
  const tokens = Array.from({ length: 20 }, (_, i) => (i % 5 === 4 ? "\u06DA" : "w")); // 16 words

  it.each([
    [0, 0, 0],
    [0.24, 0, 0],
    [0.25, 0, 1],
    [0.99, 0, 3],
    [1, 0, 3],
    [0.2, 0.06, 1],
    [0.02, -0.05, 0],
  ])("without smart sync: progress %s lead %s → page %i", (p, lead, page) => {
    expect(automaticPage(pages, tokens, p, lead, false)).toBe(page);
  });

  it.each([
    // 16 words over 4 pages: 4 words a page, look-ahead 1.8 words.
    [0, 0],
    [0.1, 0], // q = floor(1.6 + 1.8) = 3 → word index 3 (token 3) on page 0
    [0.15, 1], // q = floor(2.4 + 1.8) = 4 → token 5, first word of page 1
    [0.4, 2], // q = floor(6.4 + 1.8) = 8 → token 10, on page 2
    [0.9, 3],
    [1, 3],
  ])("with smart sync: progress %s → page %i", (p, page) => {
    const words = tokens.map((t, i) => (t === "w" ? i : -1)).filter((i) => i >= 0);
    const q = Math.min(15, Math.max(0, Math.floor(p * 16 + 1.8)));
    const expected = pages.findIndex((pg) => pg.end >= words[q]);
    expect(expected).toBe(page);
    expect(automaticPage(pages, tokens, p, 0, true)).toBe(page);
  });

  it("clamps the look-ahead between 0.75 and 2.5 words", () => {
    const many = Array.from({ length: 100 }, () => "w");
    const two = [
      { start: 0, end: 49 },
      { start: 50, end: 99 },
    ];
    // 50 words a page → look-ahead 2.5: progress 0.475 gives q = floor(47.5 + 2.5) = 50 → page 1.
    expect(automaticPage(two, many, 0.475, 0, true)).toBe(1);
    expect(automaticPage(two, many, 0.47, 0, true)).toBe(0);
    const few = ["w", "w"];
    const onePer = [
      { start: 0, end: 0 },
      { start: 1, end: 1 },
    ];
    // 1 word a page → look-ahead 0.75: progress 0.125 gives q = floor(0.25 + 0.75) = 1 → page 1.
    expect(automaticPage(onePer, few, 0.125, 0, true)).toBe(1);
    expect(automaticPage(onePer, few, 0.12, 0, true)).toBe(0);
  });

  it("falls back to the plain rule when every token is a pause mark", () => {
    const marks = ["\u06DA", "\u06D6"];
    const two = [
      { start: 0, end: 0 },
      { start: 1, end: 1 },
    ];
    expect(automaticPage(two, marks, 0.6, 0, true)).toBe(1);
  });

  it("follows the recitation while playing, keeps the page on pause, obeys a click, resets on a new verse or count", () => {
    // The page the recitation reached at a progress, as the stage works it out.
    const at = (progress: number) => automaticPage(pages, tokens, progress, 0, false);
    const base: PageInputs = { verseKey: "2:282", pageCount: pages.length, playing: true, reached: at(0) };
    let r = choosePage(null, base);
    expect(r.page).toBe(0);
    r = choosePage(r.memory, { ...base, reached: at(0.6) });
    expect(r.page).toBe(2);
    r = choosePage(r.memory, { ...base, reached: at(0.6), playing: false });
    expect(r.page).toBe(2);
    // Progress moving while paused (a seek, a late event) does not move the page.
    r = choosePage(r.memory, { ...base, reached: at(0.95), playing: false });
    expect(r.page).toBe(2);
    r = choosePage(r.memory, { ...base, reached: at(0.8), playing: true });
    expect(r.page).toBe(3);
    // A manual page wins while playing and while paused.
    r = { memory: withManualPage(r.memory, 1), page: 1 };
    r = choosePage(r.memory, { ...base, reached: at(0.9) });
    expect(r.page).toBe(1);
    r = choosePage(r.memory, { ...base, reached: at(0.9), playing: false });
    expect(r.page).toBe(1);
    // Same page count, another verse: the manual page goes, the remembered page is 0.
    r = choosePage(r.memory, { ...base, verseKey: "2:283", playing: false });
    expect(r.memory.manual).toBeNull();
    expect(r.page).toBe(0);
    // A resize that changes the page count resets too.
    r = { memory: withManualPage(r.memory, 3), page: 3 };
    r = choosePage(r.memory, { ...base, verseKey: "2:283", pageCount: 2, playing: false });
    expect(r.page).toBe(0);
    expect(r.memory.manual).toBeNull();
  });

  it("clamps a stale manual page to the pages that exist", () => {
    const r = choosePage(
      { verseKey: "1:1", pageCount: 1, manual: 5, remembered: 0 },
      { verseKey: "1:1", pageCount: 1, playing: false, reached: 0 },
    );
    expect(r.page).toBe(0);
  });
});
