// Decisions of the line follower: when the interlinear list scrolls within
// the current verse while it is recited, and to where.
import type { LineLayout } from "./lineLayout";

/** Progress above this still belongs to the previous verse when a new one starts. */
const START_PROGRESS_LIMIT = 0.12;

export interface FollowerState {
  /** The last line of the verse scrolled to. */
  lastLine: number;
  waitingForStart: boolean;
}

export function followerOnVerseChange(playing: boolean, autoScroll: boolean): FollowerState {
  return { lastLine: 0, waitingForStart: playing && autoScroll };
}

/** Zoom or a display toggle changed: the lines are new. */
export function followerOnDisplayChange(s: FollowerState): FollowerState {
  return { ...s, lastLine: 0 };
}

export interface FollowInput {
  playing: boolean;
  autoScroll: boolean;
  progress: number;
  scrollLead: number;
  scrollLineStep: number;
  /** Word cells of the current verse's row; 0 for a plain-text row. */
  cellCount: number;
  /** The current verse's line layout, from the cache. Called only when needed. */
  layout: () => LineLayout;
  scrollTop: number;
  /** Height covered at the list's top by the sticky surah heading: lines go below it. */
  topInset?: number;
}

interface FollowResult {
  state: FollowerState;
  /** Smooth-scroll the list to this offset, or null. */
  scrollTo: number | null;
}

export function follow(state: FollowerState, i: FollowInput): FollowResult {
  const stay = { state, scrollTo: null };
  if (!i.playing || !i.autoScroll || i.cellCount <= 0) return stay;
  let s = state;
  if (s.waitingForStart) {
    if (i.progress > START_PROGRESS_LIMIT) return stay;
    s = { lastLine: 0, waitingForStart: false };
  }
  const n = i.cellCount;
  const p = Math.min(1, Math.max(0, i.progress + i.scrollLead));
  const m = Math.min(n - 1, Math.floor(p * n));
  const layout = i.layout();
  const l = layout.wordLineIndexes[m] ?? 0;
  const step = Math.max(1, Math.round(i.scrollLineStep));
  const j = Math.floor(l / step) * step;
  if (j <= s.lastLine) return { state: s, scrollTo: null };
  const line = layout.lines[j] ?? layout.lines[l];
  const next = { ...s, lastLine: j };
  if (!line) return { state: next, scrollTo: null };
  const margin = Math.round(Math.max(10, Math.min(44, Math.min(line.height, layout.lineGap) * 0.18)));
  const target = Math.max(0, Math.round(line.top - margin - (i.topInset ?? 0)));
  const threshold = Math.max(4, Math.min(18, layout.lineGap * 0.08));
  return { state: next, scrollTo: Math.abs(target - i.scrollTop) > threshold ? target : null };
}

/**
 * Offset that puts a row at the top of the list, 8 px below its edge, or below
 * the sticky heading covering the top `topInset` pixels.
 */
export function verseScrollTop(rowTop: number, topInset = 0): number {
  return Math.max(0, rowTop - topInset - 8);
}
