// The daily review's figures, the regularity grid and the daily activity
// counters. The review and the grid use local days; the activity counters use
// UTC days.
import { addDays, localDay, utcDay } from "../quran/days";
import { defaultSettings, RANGES, type Settings } from "../record/studyRecord";
import { dueForecast, dueVerseKeys } from "./scheduler";
import type { StoreCore } from "../record/storeCore";

export const REGULARITY_WEEKS = 15;
const FORECAST_DAYS = 7;

interface DailyReview {
  /** Today's batch, at most the daily cap. */
  proposed: string[];
  /** Every verse due today. */
  dueAll: number;
  /** Verses with a schedule. */
  tracked: number;
  /** Reviews falling on today and each of the next days. */
  forecast: number[];
}

export function dailyReview(
  s: Pick<Settings, "srs" | "srsDailyCap">,
  today: string = localDay(),
): DailyReview {
  return {
    proposed: dueVerseKeys(s.srs, today, s.srsDailyCap),
    dueAll: dueVerseKeys(s.srs, today).length,
    tracked: Object.keys(s.srs).length,
    forecast: dueForecast(s.srs, today, FORECAST_DAYS),
  };
}

/** Grades given on a day → shade level 0–4. */
export function regularityLevel(count: number): number {
  if (count >= 30) return 4;
  if (count >= 15) return 3;
  if (count >= 5) return 2;
  if (count >= 1) return 1;
  return 0;
}

export interface RegularityCell {
  day: string;
  count: number;
  level: number;
  /** Days after today are drawn empty. */
  future: boolean;
}

interface RegularityGrid {
  /** 105 cells, week after week (oldest first), Monday to Sunday within a week. */
  cells: RegularityCell[];
  activeDays: number;
}

/** Monday 0 … Sunday 6 of a local day text. */
function weekdayOf(day: string): number {
  const [y, m, d] = day.split("-").map((p) => Number.parseInt(p, 10));
  return (new Date(y, m - 1, d, 12).getDay() + 6) % 7;
}

export function regularityGrid(
  reviewLog: Readonly<Record<string, number>>,
  today: string = localDay(),
): RegularityGrid {
  const start = addDays(today, -(7 * (REGULARITY_WEEKS - 1) + weekdayOf(today)));
  const cells: RegularityCell[] = [];
  let active = 0;
  let day = start;
  for (let i = 0; i < REGULARITY_WEEKS * 7; i++) {
    const count = reviewLog[day] ?? 0;
    if (count > 0) active++;
    cells.push({ day, count, level: regularityLevel(count), future: day > today });
    day = addDays(day, 1);
  }
  return { cells, activeDays: active };
}

/** The daily cap as typed: empty or unreadable gives 15, else a whole number 3–100. */
export function readDailyCap(value: string | number): number {
  const n = typeof value === "number" ? value : value.trim() === "" ? Number.NaN : Number(value);
  const { min, max } = RANGES.srsDailyCap;
  if (!Number.isFinite(n)) return defaultSettings("en").srsDailyCap;
  return Math.min(max, Math.max(min, Math.round(n)));
}

// ------------------------------------------------------------------ daily activity

export interface ActivityActions {
  /** Counts one recited verse and its letters for today (UTC); a new day restarts every counter. */
  recordRecitation(letters: number): void;
}

export function activityActions(store: StoreCore): ActivityActions {
  return {
    recordRecitation(letters) {
      const today = utcDay();
      const s = store.get();
      const same = s.decorDate === today;
      store.update({
        decorDate: today,
        ayahsToday: (same ? s.ayahsToday : 0) + 1,
        lettersToday: (same ? s.lettersToday : 0) + Math.max(0, Number.isFinite(letters) ? letters : 0),
        decorMinutes: same ? s.decorMinutes : 0,
      });
    },
  };
}
