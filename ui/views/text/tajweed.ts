// Letter-level tajweed colouring: a word is cut into clusters (a base and the
// marks that sit on it) and each cluster gets the first rule that holds.

export type TajweedClass =
  | "tajweed-madd"
  | "tajweed-ghunnah"
  | "tajweed-idgham"
  | "tajweed-iqlab"
  | "tajweed-ikhfa"
  | "tajweed-izhar"
  | "tajweed-qalqalah"
  | "tajweed-silent";

/** Fixed colours, the same in every theme. */
export const TAJWEED_COLORS: Readonly<Record<TajweedClass, { color: string; opacity: number }>> = {
  "tajweed-madd": { color: "#ef4444", opacity: 1 },
  "tajweed-ghunnah": { color: "#48bb78", opacity: 1 },
  "tajweed-idgham": { color: "#a855f7", opacity: 1 },
  "tajweed-iqlab": { color: "#f97316", opacity: 1 },
  "tajweed-ikhfa": { color: "#06b6d4", opacity: 1 },
  "tajweed-izhar": { color: "#38bdf8", opacity: 1 },
  "tajweed-qalqalah": { color: "#3b82f6", opacity: 1 },
  "tajweed-silent": { color: "#6b7280", opacity: 0.55 },
};

export interface TajweedSegment {
  text: string;
  cls: TajweedClass | null;
}

interface Cluster {
  base: string;
  marks: string;
  text: string;
}

const NOON = "\u0646";
const MEEM = "\u0645";
const BEH = "\u0628";
const SUKUN = "\u0652";
const SHADDA = "\u0651";
const MADDAH_ABOVE = "\u0653";
const SUPERSCRIPT_ALEF = "\u0670";
const SMALL_HIGH_ROUNDED_ZERO = "\u06DF";
const ALEF_WASLA = "\u0671";

const QALQALAH = new Set(["\u0642", "\u0637", "\u0628", "\u062C", "\u062F"]);
const IDGHAM = new Set(["\u064A", "\u0646", "\u0645", "\u0648", "\u0644", "\u0631"]);
const IZHAR = new Set(["\u0647", "\u062D", "\u0639", "\u063A", "\u062E", "\u0623", "\u0621"]);
const IKHFA = new Set([
  ..."\u062A\u062B\u062C\u062F\u0630\u0632\u0633\u0634\u0635\u0636\u0637\u0638\u0641\u0642\u0643",
]);
const VOWEL_MARKS = new Set(["\u064E", "\u064F", "\u0650", "\u064B", "\u064C", "\u064D"]);
const SHORT_VOWELS = new Set(["\u064E", "\u064F", "\u0650"]);

function isMark(ch: string): boolean {
  const c = ch.charCodeAt(0);
  return (c >= 0x064b && c <= 0x065f) || c === 0x0670 || (c >= 0x06df && c <= 0x06e8);
}

/** A mark joins the open cluster; anything else (or a leading mark) opens one. */
export function clusters(word: string): Cluster[] {
  const out: Cluster[] = [];
  for (const ch of word) {
    const open = out[out.length - 1];
    if (open && isMark(ch)) {
      open.marks += ch;
      open.text += ch;
    } else {
      out.push({ base: ch, marks: "", text: ch });
    }
  }
  return out;
}

function hasAny(marks: string, set: ReadonlySet<string>): boolean {
  for (const m of marks) if (set.has(m)) return true;
  return false;
}

function classify(c: Cluster, next: string, lastClusterOfVerse: boolean): TajweedClass | null {
  if (c.marks.includes(MADDAH_ABOVE) || c.marks.includes(SUPERSCRIPT_ALEF)) return "tajweed-madd";
  if ((c.base === NOON || c.base === MEEM) && c.marks.includes(SHADDA)) return "tajweed-ghunnah";
  const silentNoon = c.base === NOON && (c.marks.includes(SUKUN) || !hasAny(c.marks, VOWEL_MARKS));
  if (silentNoon && next !== "") {
    if (next === BEH) return "tajweed-iqlab";
    if (IDGHAM.has(next)) return "tajweed-idgham";
    if (IZHAR.has(next)) return "tajweed-izhar";
    if (IKHFA.has(next)) return "tajweed-ikhfa";
    return null;
  }
  if (
    QALQALAH.has(c.base) &&
    (c.marks.includes(SUKUN) || (lastClusterOfVerse && !hasAny(c.marks, SHORT_VOWELS)))
  ) {
    return "tajweed-qalqalah";
  }
  if (c.base === ALEF_WASLA || c.marks.includes(SMALL_HIGH_ROUNDED_ZERO)) return "tajweed-silent";
  return null;
}

/**
 * The word as ordered segments, one per cluster, that spell it unchanged.
 * `nextFirstChar` is the first character of the next (non pause-mark) word.
 */
export function classifyTajweed(
  word: string,
  isLast: boolean,
  nextFirstChar?: string | null,
): TajweedSegment[] {
  const cs = clusters(word);
  return cs.map((c, i) => {
    const lastCluster = i === cs.length - 1;
    const next = lastCluster ? (nextFirstChar ?? "") : cs[i + 1].base;
    return { text: c.text, cls: classify(c, next, isLast && lastCluster) };
  });
}

const PAUSE_ONLY = /^[\u06D6-\u06ED]+$/;

/**
 * The coloured segments of token i of a displayed text: it is the verse's last
 * word when it is the text's last token, and the next word is the next token
 * that is not a pause mark.
 */
export function tokenSegments(tokens: readonly string[], i: number): TajweedSegment[] {
  let next: string | null = null;
  for (let j = i + 1; j < tokens.length; j++) {
    if (!PAUSE_ONLY.test(tokens[j])) {
      next = tokens[j][0] ?? null;
      break;
    }
  }
  return mergeSegments(classifyTajweed(tokens[i], i === tokens.length - 1, next));
}

/** Adjacent segments of the same class merged, so a word draws with few spans. */
export function mergeSegments(segments: readonly TajweedSegment[]): TajweedSegment[] {
  const out: TajweedSegment[] = [];
  for (const s of segments) {
    const prev = out[out.length - 1];
    if (prev && prev.cls === s.cls) prev.text += s.text;
    else out.push({ ...s });
  }
  return out;
}
