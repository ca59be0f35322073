// The daily review panel's figures and texts, the regularity grid, the grade
// bar's buttons, and the daily activity counters. The panel and the grade bar
// use local days; the activity counters use UTC days.
import { addDays, localDay, utcDay } from "../quran/days";
import type { Grade } from "./scheduler";
import type { Settings, SrsRecord } from "../record/studyRecord";
import {
  dueForecast,
  dueVerseKeys,
  intervalLabel,
  previewIntervals,
  roundHalfUp,
  type Pace,
} from "./scheduler";
import type { StoreCore } from "../record/store";

export const REVIEW_PANEL_TITLE = "Révision du jour";
export const FORECAST_TITLE = "Charge des 7 prochains jours";
export const FORECAST_LABELS = ["Auj.", "Dem.", "J+2", "J+3", "J+4", "J+5", "J+6"] as const;
export const REGULARITY_WEEKS = 15;
export const MINUTES_PER_VERSE = 0.4;
export const NO_SCHEDULE_TEXT =
  "Masque un verset (H ou mode masqué), récite-le, révèle, puis note-toi : il reviendra au bon moment.";
export const CUSTOMIZE_TITLE = "Personnaliser";
export const SRS_ENABLED_LABEL = "Proposer Su / Hésité / Raté après une révélation";
export const DAILY_CAP_LABEL = "Versets par jour (max)";
export const PACE_FIELD_LABEL = "Rythme des intervalles";
export const PACE_LABELS: readonly { pace: Pace; label: string }[] = [
  { pace: "tight", label: "Serré" },
  { pace: "normal", label: "Normal" },
  { pace: "relaxed", label: "Détendu" },
];

const plural = (n: number) => (n > 1 ? "s" : "");

/** The panel's subtitle from the number of records, of verses due, and of those proposed. */
export function reviewSubtitle(tracked: number, dueAll: number, proposed: number): string {
  if (tracked === 0) return NO_SCHEDULE_TEXT;
  if (dueAll === 0) return `Rien d'échu. ${tracked} verset${plural(tracked)} suivi${plural(tracked)}.`;
  let text = `${dueAll} verset${plural(dueAll)} échu${plural(dueAll)}`;
  if (dueAll > proposed) text += ` — ${proposed} proposés aujourd'hui`;
  return `${text} · ~${Math.max(1, roundHalfUp(MINUTES_PER_VERSE * proposed))} min`;
}

export interface ForecastColumn {
  label: string;
  count: number;
  /** Of the full height; the view keeps a sliver for zero. */
  height: number;
  tooltip: string;
}

export function forecastColumns(forecast: readonly number[]): ForecastColumn[] {
  const top = Math.max(1, ...forecast);
  return forecast.map((count, i) => {
    const label = FORECAST_LABELS[i] ?? `J+${i}`;
    return { label, count, height: count / top, tooltip: `${label} : ${count} verset(s)` };
  });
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
  tooltip: string;
}

export interface RegularityGrid {
  /** 105 cells, week after week (oldest first), Monday to Sunday within a week. */
  cells: RegularityCell[];
  activeDays: number;
  title: string;
  footer: string;
}

/** Monday 0 … Sunday 6 of a local day text. */
export function weekdayOf(day: string): number {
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
    cells.push({
      day,
      count,
      level: regularityLevel(count),
      future: day > today,
      tooltip: `${day} : ${count} évaluation(s)`,
    });
    day = addDays(day, 1);
  }
  return {
    cells,
    activeDays: active,
    title: `Régularité : ${active} jours actifs sur ${REGULARITY_WEEKS} semaines`,
    footer: `${active} jours de révision sur ${REGULARITY_WEEKS} semaines`,
  };
}

export interface DailyReviewPanel {
  /** Today's batch, handed to the start callback. */
  proposed: string[];
  dueAll: number;
  tracked: number;
  subtitle: string;
  startText: string;
  startDisabled: boolean;
  /** The two graphs are shown only once something is scheduled. */
  showGraphs: boolean;
  forecast: ForecastColumn[];
  regularity: RegularityGrid;
}

export function dailyReviewPanel(
  s: Pick<Settings, "srs" | "reviewLog" | "srsDailyCap">,
  today: string = localDay(),
): DailyReviewPanel {
  const proposed = dueVerseKeys(s.srs, today, s.srsDailyCap);
  const dueAll = dueVerseKeys(s.srs, today).length;
  const tracked = Object.keys(s.srs).length;
  return {
    proposed,
    dueAll,
    tracked,
    subtitle: reviewSubtitle(tracked, dueAll, proposed.length),
    startText: `Commencer (${proposed.length})`,
    startDisabled: proposed.length === 0,
    showGraphs: tracked > 0,
    forecast: forecastColumns(dueForecast(s.srs, today, 7)),
    regularity: regularityGrid(s.reviewLog, today),
  };
}

/** The "Versets par jour (max)" field: empty or unreadable gives 15, else a whole number 3–100. */
export function readDailyCap(value: string | number): number {
  const n = typeof value === "number" ? value : value.trim() === "" ? Number.NaN : Number(value);
  if (!Number.isFinite(n)) return 15;
  return Math.min(100, Math.max(3, Math.round(n)));
}

// ------------------------------------------------------------------ grade bar

export const GRADE_BAR_LABEL = "Comment s'est passée ta récitation ?";
export const GRADE_BAR_QUESTION = "Récité de mémoire ?";
/** At this window width or less the question and the interval texts are hidden. */
export const GRADE_BAR_COMPACT_WIDTH = 420;

export interface GradeButton {
  key: "1" | "2" | "3";
  label: string;
  grade: Grade;
  interval: number;
  intervalText: string;
  /** As in "Su — revient 2 j (touche 3)". */
  tooltip: string;
}

const GRADE_KEYS: readonly { key: "1" | "2" | "3"; label: string; grade: Grade }[] = [
  { key: "1", label: "Raté", grade: "again" },
  { key: "2", label: "Hésité", grade: "hard" },
  { key: "3", label: "Su", grade: "good" },
];

export function gradeButtons(
  record: SrsRecord | null | undefined,
  today: string = localDay(),
  pace: Pace = "normal",
): GradeButton[] {
  const intervals = previewIntervals(record, today, pace);
  return GRADE_KEYS.map(({ key, label, grade }) => {
    const intervalText = intervalLabel(intervals[grade]);
    return {
      key,
      label,
      grade,
      interval: intervals[grade],
      intervalText,
      tooltip: `${label} — revient ${intervalText} (touche ${key})`,
    };
  });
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
