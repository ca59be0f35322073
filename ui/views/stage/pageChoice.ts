// Which page of a paged verse is shown: the user's pick, else the page the
// recitation has reached while playing, else the page where it stood.
import { isPauseMark } from "../../model/quran/words";
import type { PageRange } from "./fitter";

const clamp = (x: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, x));

export function automaticPage(
  pages: readonly PageRange[],
  tokens: readonly string[],
  progress: number,
  scrollLead: number,
  smartPageSync: boolean,
): number {
  const n = pages.length;
  if (n <= 1) return 0;
  const p = clamp(progress + scrollLead, 0, 1);
  const words: number[] = [];
  if (smartPageSync) tokens.forEach((t, i) => isPauseMark(t) || words.push(i));
  if (words.length === 0) return clamp(Math.floor(p * n), 0, n - 1);
  // Turn a little before the reciter reaches the page's first word.
  const perPage = words.length / n;
  const ahead = clamp(perPage * 0.45, 0.75, 2.5);
  const q = clamp(Math.floor(p * words.length + ahead), 0, words.length - 1);
  const i = pages.findIndex((pg) => pg.end >= words[q]);
  return i < 0 ? n - 1 : i;
}

export interface PageMemory {
  verseKey: string | null;
  pageCount: number;
  manual: number | null;
  remembered: number;
}

export interface PageInputs {
  verseKey: string | null;
  pageCount: number;
  playing: boolean;
  /** The page the recitation has reached (automaticPage). */
  reached: number;
}

/** Pure step of the page state: the memory to keep and the page to show. */
export function choosePage(memory: PageMemory | null, inp: PageInputs): { memory: PageMemory; page: number } {
  const n = inp.pageCount;
  let m: PageMemory =
    memory && memory.verseKey === inp.verseKey && memory.pageCount === n
      ? memory
      : { verseKey: inp.verseKey, pageCount: n, manual: null, remembered: 0 };
  const auto = inp.reached;
  if (inp.playing && m.manual === null && m.remembered !== auto) m = { ...m, remembered: auto };
  const raw = m.manual ?? (inp.playing ? auto : m.remembered);
  return { memory: m, page: clamp(raw, 0, Math.max(0, n - 1)) };
}

export function withManualPage(memory: PageMemory, page: number): PageMemory {
  return { ...memory, manual: page };
}
