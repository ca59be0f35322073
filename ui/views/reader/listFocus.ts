// The interlinear list is one tab stop: focus roves inside it. ↑/↓ go from row
// to row, Home/End to the first and last row; ←/→ walk a row's controls in the
// order they are seen, from the row itself (where the Arabic line starts, on
// the right) leftwards through the words to the mark buttons.

/** Which element of a row holds the list's tab stop. */
export type RowStop = "row" | "flame" | "leaf" | number;

/** A row's stops as seen from left to right: mark buttons, words from the last, the row itself. */
function rowStops(wordCells: number): RowStop[] {
  const words = Array.from({ length: wordCells }, (_, i) => wordCells - 1 - i);
  return ["flame", "leaf", ...words, "row"];
}

type ListMove = { row: number; stop: RowStop } | null;

/** Where a key moves the focus from `stop` in row `row` of `rows`; null leaves the key alone. */
export function listKeyMove(
  key: string,
  row: number,
  stop: RowStop,
  rows: number,
  wordCells: number,
): ListMove {
  switch (key) {
    case "ArrowDown":
      return row + 1 < rows ? { row: row + 1, stop: "row" } : null;
    case "ArrowUp":
      return row > 0 ? { row: row - 1, stop: "row" } : null;
    case "Home":
      return { row: 0, stop: "row" };
    case "End":
      return { row: rows - 1, stop: "row" };
    case "ArrowLeft":
    case "ArrowRight": {
      const stops = rowStops(wordCells);
      const i = stops.indexOf(stop);
      const j = i + (key === "ArrowLeft" ? -1 : 1);
      if (i < 0) return null;
      // At either end the focus stays: the arrow must not leak to the verse keys.
      return { row, stop: stops[Math.max(0, Math.min(stops.length - 1, j))] };
    }
    default:
      return null;
  }
}

/** The stop an element of a row stands for (its data attributes say which). */
export function stopOf(el: HTMLElement): RowStop | null {
  if (el.dataset.verseKey !== undefined) return "row";
  if (el.dataset.mark === "flame" || el.dataset.mark === "leaf") return el.dataset.mark;
  const cell = Number(el.dataset.cell);
  return el.getAttribute("role") === "button" && Number.isInteger(cell) ? cell : null;
}

/** The selector of a stop inside its row. */
export function stopSelector(stop: RowStop): string {
  if (stop === "row") return "";
  if (stop === "flame" || stop === "leaf") return `[data-mark="${stop}"]`;
  return `[role="button"][data-cell="${stop}"]`;
}
