// Word tokens of the Quran text: splitting, the first-words veil, which tokens
// are words or pause marks, the audio reference of each word, and the letter
// count a reciter is credited for. Every view of the text uses these rules.
import type { Verse, WordRef } from "./corpus";

export function splitWords(text: string): string[] {
  return text.trim().split(/\s+/).filter(Boolean);
}

export function firstWords(text: string, count: number): string {
  const tokens = splitWords(text);
  if (tokens.length <= count) return text;
  return `${tokens.slice(0, count).join(" ")} …`;
}

const ARABIC_LETTER = /[\u0621-\u063A\u0641-\u064A\u0671-\u06D3\u06FA-\u06FC]/;
// A class of lone combining marks is what we mean here.
// eslint-disable-next-line no-misleading-character-class
const MARKS = /[\u0640\u064B-\u065F\u0670\u06D6-\u06ED]/g;
const BASMALA_SKELETON = ["بسم", "ٱلله", "ٱلرحمن", "ٱلرحيم"];

export function isWordToken(token: string): boolean {
  return ARABIC_LETTER.test(token);
}

/** One reference per token (null for pause marks); basmala words belong to 1:1. */
export function wordRefs(surah: number, ayah: number, tokens: readonly string[]): (WordRef | null)[] {
  const prefixed =
    ayah === 1 &&
    surah !== 1 &&
    tokens.length > 4 &&
    BASMALA_SKELETON.every((w, i) => tokens[i].replace(MARKS, "") === w);
  let basmalaCount = 0;
  let ownCount = 0;
  return tokens.map((token, i) => {
    if (!isWordToken(token)) return null;
    if (prefixed && i < 4) return { surah: 1, ayah: 1, position: ++basmalaCount };
    return { surah, ayah, position: ++ownCount };
  });
}

/**
 * References for the tokens of a verse as shown (the whole text, or its first
 * words followed by "…"). They come from the full text, so a shortened display
 * still knows a leading basmala for what it is.
 */
export function shownWordRefs(verse: Verse, shown: readonly string[]): (WordRef | null)[] {
  const full = wordRefs(verse.surahNumber, verse.ayahNumber, splitWords(verse.text));
  return shown.map((token, i) => (isWordToken(token) ? (full[i] ?? null) : null));
}

const PAUSE_MARK = /^[\u06D6-\u06ED]+$/;

/** A token made only of Quranic annotation signs (waqf marks, sajdah place). */
export function isPauseMark(token: string): boolean {
  return PAUSE_MARK.test(token);
}

export const NO_BREAK_SPACE = "\u00A0";

type Separator = "" | typeof NO_BREAK_SPACE | " ";

/**
 * What follows token `index` of `run` when the run is drawn or measured:
 * nothing after the last token, a no-break space before a pause mark (so the
 * mark never starts a line away from its word), a plain space otherwise.
 */
export function separatorAfter(run: readonly string[], index: number): Separator {
  if (index >= run.length - 1) return "";
  return isPauseMark(run[index + 1]) ? NO_BREAK_SPACE : " ";
}

// Basic Arabic letters only (HAMZA..GHAIN, FEH..YEH): marks, tatweel, alef
// wasla, small letters and signs are not letters a reciter is credited for.
export function countLetters(text: string): number {
  let n = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if ((c >= 0x0621 && c <= 0x063a) || (c >= 0x0641 && c <= 0x064a)) n++;
  }
  return n;
}
