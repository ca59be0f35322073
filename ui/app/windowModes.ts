// Pure decisions of the window modes: minimum sizes per display mode and the
// ghost mode's hot strip.
import type { Settings } from "../model/record/studyRecord";

/** Height of the window bar: the ghost mode's hot strip is as tall. */
const BAR_HEIGHT_PX = 38;

interface LogicalSize {
  width: number;
  height: number;
}

export const MIN_WINDOW_SIZE: Readonly<Record<Settings["displayMode"], LogicalSize>> = {
  minimalist: { width: 290, height: 120 },
  normal: { width: 430, height: 220 },
};

export const GHOST_POLL_MS = 80;

export interface GhostSample {
  /** Window's outer position and size, physical pixels. */
  x: number;
  y: number;
  width: number;
  height: number;
  scale: number;
  /** Cursor, physical screen pixels. */
  cursorX: number;
  cursorY: number;
}

/** True when clicks should pass through: the cursor is not over the top bar row. */
export function ghostPassThrough(s: GhostSample): boolean {
  const scale = s.scale > 0 ? s.scale : 1;
  const dx = (s.cursorX - s.x) / scale;
  const dy = (s.cursorY - s.y) / scale;
  const overStrip = dx >= 0 && dx <= s.width / scale && dy >= 0 && dy <= BAR_HEIGHT_PX;
  return !overStrip;
}
