// The daily review panel: its texts, subtitle, forecast columns, regularity
// grid tooltips and start button.
import { localDay } from "../../../model/quran/days";
import type { Settings } from "../../../model/record/studyRecord";
import {
  dailyReview,
  regularityGrid,
  REGULARITY_WEEKS,
  type RegularityCell,
} from "../../../model/study/activity";
import { roundHalfUp, type Pace } from "../../../model/study/scheduler";

export const REVIEW_PANEL_TITLE = "Révision du jour";
export const FORECAST_TITLE = "Charge des 7 prochains jours";
const FORECAST_LABELS = ["Auj.", "Dem.", "J+2", "J+3", "J+4", "J+5", "J+6"] as const;
/** For the subtitle's time estimate. */
const MINUTES_PER_VERSE = 0.4;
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

interface ForecastColumn {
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

interface RegularityCellView extends RegularityCell {
  tooltip: string;
}

interface RegularityView {
  cells: RegularityCellView[];
  activeDays: number;
  title: string;
  footer: string;
}

export function regularityView(
  reviewLog: Readonly<Record<string, number>>,
  today: string = localDay(),
): RegularityView {
  const { cells, activeDays } = regularityGrid(reviewLog, today);
  return {
    cells: cells.map((c) => ({ ...c, tooltip: `${c.day} : ${c.count} évaluation(s)` })),
    activeDays,
    title: `Régularité : ${activeDays} ${activeDays < 2 ? "jour actif" : "jours actifs"} sur ${REGULARITY_WEEKS} semaines`,
    footer: `${activeDays} ${activeDays < 2 ? "jour" : "jours"} de révision sur ${REGULARITY_WEEKS} semaines`,
  };
}

interface DailyReviewPanel {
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
  regularity: RegularityView;
}

export function dailyReviewPanel(
  s: Pick<Settings, "srs" | "reviewLog" | "srsDailyCap">,
  today: string = localDay(),
): DailyReviewPanel {
  const review = dailyReview(s, today);
  const proposed = review.proposed.length;
  return {
    proposed: review.proposed,
    dueAll: review.dueAll,
    tracked: review.tracked,
    subtitle: reviewSubtitle(review.tracked, review.dueAll, proposed),
    startText: `Commencer (${proposed})`,
    startDisabled: proposed === 0,
    showGraphs: review.tracked > 0,
    forecast: forecastColumns(review.forecast),
    regularity: regularityView(s.reviewLog, today),
  };
}

type PanelInput = Pick<Settings, "srs" | "reviewLog" | "srsDailyCap">;
let lastPanel: { input: PanelInput; today: string; panel: DailyReviewPanel } | null = null;

/** The panel for this record and day, kept while neither changes (the atlas opens on it). */
export function currentReviewPanel(s: PanelInput, today: string = localDay()): DailyReviewPanel {
  const last = lastPanel;
  if (
    last &&
    last.today === today &&
    last.input.srs === s.srs &&
    last.input.reviewLog === s.reviewLog &&
    last.input.srsDailyCap === s.srsDailyCap
  ) {
    return last.panel;
  }
  const panel = dailyReviewPanel(s, today);
  lastPanel = { input: { srs: s.srs, reviewLog: s.reviewLog, srsDailyCap: s.srsDailyCap }, today, panel };
  return panel;
}
