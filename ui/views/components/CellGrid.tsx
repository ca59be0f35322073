// A wrapped grid of small square cells (the atlas's surahs, a surah's verses)
// with one tab stop: arrows move between cells, Home and End go to the ends,
// Enter and Space act. Cells are plain elements rather than buttons: a few
// hundred buttons cost the web view about a third more to lay out, and a few
// hundred tab stops make the sheet behind them hard to reach by keyboard.
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";

type GridMove = { to: number } | "activate" | null;

/** What a key does in a grid of `count` cells laid out `columns` to a row. */
export function gridKeyMove(key: string, index: number, count: number, columns: number): GridMove {
  const clamp = (i: number) => ({ to: Math.max(0, Math.min(count - 1, i)) });
  const cols = Math.max(1, columns);
  switch (key) {
    case "ArrowRight":
      return clamp(index + 1);
    case "ArrowLeft":
      return clamp(index - 1);
    case "ArrowDown":
      return index + cols < count ? { to: index + cols } : null;
    case "ArrowUp":
      return index - cols >= 0 ? { to: index - cols } : null;
    case "Home":
      return { to: 0 };
    case "End":
      return { to: count - 1 };
    case "Enter":
    case " ":
      return "activate";
    default:
      return null;
  }
}

/** Tracks in a laid-out CSS grid (1 outside a browser). */
function columnsOf(grid: HTMLElement): number {
  const tracks = getComputedStyle(grid).gridTemplateColumns.trim();
  return tracks && tracks !== "none" ? tracks.split(/\s+/).length : 1;
}

interface CellProps {
  tabIndex: 0 | -1;
  "data-cell": number;
  onFocus(): void;
}

export function CellGrid({
  count,
  className,
  part,
  label,
  onActivate,
  focusOnMount = false,
  children,
}: {
  count: number;
  className: string;
  /** Names the grid for tests (data-part). */
  part?: string;
  label: string;
  /** Enter or Space on a cell (a click is the cell's own). */
  onActivate(index: number): void;
  /** Focuses the first cell when the grid appears (it was opened from the keyboard). */
  focusOnMount?: boolean;
  /** Draws cell `index` with the given props spread on its element. */
  children(index: number, props: CellProps): ReactNode;
}) {
  const [current, setCurrent] = useState(0);
  const box = useRef<HTMLDivElement>(null);
  const focusFirst = useRef(focusOnMount);
  useEffect(() => {
    if (focusFirst.current) box.current?.querySelector<HTMLElement>('[data-cell="0"]')?.focus();
    focusFirst.current = false;
  }, []);
  const stop = Math.min(current, Math.max(0, count - 1));
  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    const from = Number((e.target as HTMLElement).dataset.cell);
    if (!Number.isInteger(from)) return;
    const move = gridKeyMove(e.key, from, count, columnsOf(e.currentTarget));
    if (move === null) return;
    e.preventDefault();
    if (move === "activate") {
      onActivate(from);
      return;
    }
    setCurrent(move.to);
    e.currentTarget.querySelector<HTMLElement>(`[data-cell="${move.to}"]`)?.focus();
  };
  const cells: ReactNode[] = [];
  for (let i = 0; i < count; i++)
    cells.push(children(i, { tabIndex: i === stop ? 0 : -1, "data-cell": i, onFocus: () => setCurrent(i) }));
  return (
    <div
      ref={box}
      className={className}
      data-part={part}
      role="group"
      aria-label={label}
      onKeyDown={onKeyDown}
    >
      {cells}
    </div>
  );
}
