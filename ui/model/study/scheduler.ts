// The spaced-repetition scheduler: turns a grade into the verse's next review
// day, and answers which verses are due, how many fall on the coming days and
// how far each grade would postpone a verse. All days are local days.
import { addDays, localDay } from "../quran/days";
import type { MarkActions } from "./marks";
import { RANGES, STARTING_EASE, type Settings, type SrsRecord } from "../record/studyRecord";
import type { StoreCore } from "../record/storeCore";

/** How a recitation went, as graded after a reveal. */
export type Grade = "again" | "hard" | "good";
export type Pace = Settings["srsPace"];

const PACE_MULTIPLIER: Record<Pace, number> = { tight: 0.7, normal: 1, relaxed: 1.4 };
const EASE_MIN = RANGES.srsEase.min;
const EASE_MAX = RANGES.srsEase.max;
const INTERVAL_MIN = RANGES.srsInterval.min;
const INTERVAL_MAX = RANGES.srsInterval.max;
/** Stored as the label of the daily review list. */
const DEFAULT_REVIEW_LABEL = "Révision du jour";

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/**
 * Nearest integer, halves up. The nudge keeps a product that should be an
 * exact half (5 × 0.7) from rounding down after binary floating error.
 */
export function roundHalfUp(x: number): number {
  return Math.floor(x + 0.5 + 1e-9);
}

const twoDecimals = (x: number) => roundHalfUp(x * 100) / 100;

/**
 * Days since 1970-01-01 of a YYYY-MM-DD text, as daysBetween counts them;
 * read by position because the due list reads one per record.
 */
function dayNumber(day: string): number {
  return Date.UTC(+day.slice(0, 4), +day.slice(5, 7) - 1, +day.slice(8, 10)) / 86_400_000;
}

/** A number that orders verse keys as compareVerseKeys does, computed once per key. */
function quranOrder(key: string): number {
  const i = key.indexOf(":");
  return (Number.parseInt(key.slice(0, i), 10) || 0) * 1e6 + (Number.parseInt(key.slice(i + 1), 10) || 0);
}

/** The next schedule of a verse after a grade; anything but "again" or "hard" counts as "good". */
export function scheduleNext(
  record: SrsRecord | null | undefined,
  grade: string,
  today: string = localDay(),
  pace: Pace = "normal",
): SrsRecord {
  const E = record?.ease ?? STARTING_EASE;
  const R = record?.reps ?? 0;
  const L = record?.lapses ?? 0;
  const I = record?.interval ?? 0;
  const m = PACE_MULTIPLIER[pace] ?? 1;
  let interval: number;
  let reps: number;
  let lapses = L;
  let ease: number;
  if (grade === "again") {
    interval = 1;
    reps = 0;
    lapses = record ? L + 1 : 0;
    ease = E - 0.2;
  } else if (grade === "hard") {
    interval = R === 0 ? 1 : Math.max(I + 1, roundHalfUp(I * 1.2 * m));
    reps = R + 1;
    ease = E - 0.15;
  } else {
    if (R === 0) interval = Math.max(1, roundHalfUp(2 * m));
    else if (R === 1) interval = Math.max(2, roundHalfUp(5 * m));
    else interval = Math.max(I + 1, roundHalfUp(I * E * m));
    reps = R + 1;
    ease = E + 0.05;
  }
  interval = clamp(interval, INTERVAL_MIN, INTERVAL_MAX);
  ease = twoDecimals(clamp(ease, EASE_MIN, EASE_MAX));
  return { due: addDays(today, interval), interval, ease, reps, lapses, last: today };
}

interface IntervalPreview {
  again: number;
  hard: number;
  good: number;
}

/** How many days each grade would postpone the verse; shown on the grade buttons. */
export function previewIntervals(
  record: SrsRecord | null | undefined,
  today: string = localDay(),
  pace: Pace = "normal",
): IntervalPreview {
  return {
    again: scheduleNext(record, "again", today, pace).interval,
    hard: scheduleNext(record, "hard", today, pace).interval,
    good: scheduleNext(record, "good", today, pace).interval,
  };
}

/**
 * The verses due on `today`: the most urgent ones (longest overdue, then most
 * lapses, then first graded) chosen up to `cap`, returned in Quran order.
 */
export function dueVerseKeys(
  srs: Readonly<Record<string, SrsRecord>>,
  today: string = localDay(),
  cap: number = Number.POSITIVE_INFINITY,
): string[] {
  const todayNumber = dayNumber(today);
  const due: { key: string; overdue: number; lapses: number }[] = [];
  for (const key in srs) {
    const r = srs[key];
    if (r.due <= today)
      due.push({ key, overdue: Math.max(0, todayNumber - dayNumber(r.due)), lapses: r.lapses });
  }
  // Array sort is stable, so equal entries keep the map's order.
  due.sort((a, b) => b.overdue - a.overdue || b.lapses - a.lapses);
  const chosen = cap < due.length ? due.slice(0, Math.max(0, cap)) : due;
  return chosen
    .map((d) => ({ key: d.key, order: quranOrder(d.key) }))
    .sort((a, b) => a.order - b.order)
    .map((d) => d.key);
}

/** Reviews falling on each of the next `days` days from today; overdue ones count for today. */
export function dueForecast(
  srs: Readonly<Record<string, SrsRecord>>,
  today: string = localDay(),
  days = 7,
): number[] {
  const counts: number[] = new Array(Math.max(0, days)).fill(0);
  const todayNumber = dayNumber(today);
  for (const key in srs) {
    const d = Math.max(0, dayNumber(srs[key].due) - todayNumber);
    if (d < days) counts[d] += 1;
  }
  return counts;
}

// ------------------------------------------------------------------ store actions

export interface SrsActions {
  /** Records a grade: the verse's next schedule, today's log, and the mark it implies. */
  gradeVerse(key: string, grade: Grade): void;
  unscheduleVerse(key: string): void;
  /** Opens a review passage on the given verses, veiled unless the text was already reduced. */
  startReview(keys: readonly string[], label?: string): void;
}

export function srsActions(store: StoreCore & MarkActions): SrsActions {
  return {
    gradeVerse(key, grade) {
      const today = localDay();
      const s = store.get();
      const record = scheduleNext(s.srs[key], grade, today, s.srsPace);
      store.update({
        // Spreading keeps an existing verse in place and appends a new one.
        srs: { ...s.srs, [key]: record },
        reviewLog: { ...s.reviewLog, [today]: (s.reviewLog[today] ?? 0) + 1 },
      });
      if (grade === "again") store.markFragile(key);
      else if (grade !== "hard") store.markMastered(key);
    },
    unscheduleVerse(key) {
      const srs = store.get().srs;
      if (!Object.prototype.hasOwnProperty.call(srs, key)) return;
      const next = { ...srs };
      delete next[key];
      store.update({ srs: next });
    },
    startReview(keys, label = DEFAULT_REVIEW_LABEL) {
      if (keys.length === 0) return;
      const practice = store.get().practice;
      store.update({
        selection: { mode: "review", label, verseKeys: [...keys] },
        currentVerseKey: undefined,
        practice: practice.mode === "full" ? { ...practice, mode: "hidden" } : practice,
      });
    },
  };
}
