// The visual lines of the current verse's word cells, built from their
// measured boxes, and the cache that keeps them until their key changes.

export interface CellBox {
  /** Word index in the verse. */
  index: number;
  /** Pixels in the list's scroll coordinates. */
  top: number;
  bottom: number;
  height: number;
}

export interface Line {
  top: number;
  bottom: number;
  height: number;
  wordIndexes: number[];
}

export interface LineLayout {
  lines: Line[];
  /** The line of each word, by word index. */
  wordLineIndexes: number[];
  /** Typical distance between consecutive line tops. */
  lineGap: number;
}

export function buildLineLayout(cells: readonly CellBox[]): LineLayout {
  const sorted = [...cells].sort((a, b) => a.top - b.top || a.index - b.index);
  const tallest = sorted.reduce((m, c) => Math.max(m, c.height), 0);
  const tolerance = Math.max(4, Math.min(18, 0.12 * tallest));
  const lines: Line[] = [];
  const wordLineIndexes: number[] = [];
  for (const c of sorted) {
    const line = lines[lines.length - 1];
    if (line && Math.abs(c.top - line.top) <= tolerance) {
      line.top = Math.min(line.top, c.top);
      line.bottom = Math.max(line.bottom, c.bottom);
      line.height = Math.max(line.height, c.height);
      line.wordIndexes.push(c.index);
    } else {
      lines.push({ top: c.top, bottom: c.bottom, height: c.height, wordIndexes: [c.index] });
    }
    wordLineIndexes[c.index] = lines.length - 1;
  }
  const gaps: number[] = [];
  for (let i = 1; i < lines.length; i++) {
    const d = lines[i].top - lines[i - 1].top;
    if (d > 0) gaps.push(d);
  }
  gaps.sort((a, b) => a - b);
  const lineGap =
    gaps.length > 0 ? gaps[Math.floor(gaps.length / 2)] : lines.length > 0 ? lines[0].height : 1;
  return { lines, wordLineIndexes, lineGap };
}

interface LineLayoutKeyParts {
  verseKey: string;
  zoom: number;
  wordByWord: boolean;
  translation: boolean;
  generation: number;
}

export function lineLayoutKey(k: LineLayoutKeyParts): string {
  return `${k.verseKey}|${k.zoom}|${k.wordByWord ? 1 : 0}|${k.translation ? 1 : 0}|${k.generation}`;
}

interface LineLayoutCache {
  /** The layout for the key; `measure` runs only when the key differs from the cached one. */
  get(key: string, measure: () => readonly CellBox[]): LineLayout;
  clear(): void;
  /** How many times the cells were measured (benchmarks and tests). */
  readonly builds: number;
}

export function createLineLayoutCache(): LineLayoutCache {
  let cached: { key: string; layout: LineLayout } | null = null;
  let builds = 0;
  return {
    get(key, measure) {
      if (cached?.key !== key) {
        builds++;
        cached = { key, layout: buildLineLayout(measure()) };
      }
      return cached.layout;
    },
    clear() {
      cached = null;
    },
    get builds() {
      return builds;
    },
  };
}
