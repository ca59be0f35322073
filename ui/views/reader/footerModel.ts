// The footer's copy and cycles: position counter, repeat / speed / pause
// chips, due button and effort counter, and what each size tier keeps.
import type { RepeatCount, RepeatSettings } from "../../model/record/studyRecord";
import type { SizeTier } from "./sizeTier";

export const PASSAGE_BUTTON_TITLE = "Choisir le passage";

interface PositionCounter {
  text: string;
  title: string;
  /** The accent-danger "!" after the counter. */
  errorMark: boolean;
}

export function positionCounter(index: number, total: number, error: boolean): PositionCounter {
  return {
    text: `${total === 0 ? 0 : index + 1}/${total}`,
    title: error ? "Audio indisponible" : "Position dans le passage",
    errorMark: error,
  };
}

const CHIP_TOLERANCE = 0.001;

const REPEAT_CYCLE: readonly RepeatCount[] = [1, 2, 3, 5, 10, "infinite"];
const SPEED_CYCLE: readonly number[] = [0.5, 0.75, 1, 1.25, 1.5, 1.75, 2];
const PAUSE_CYCLE: readonly number[] = [0, 0.5, 1, 2, 3, 5];

export const REPEAT_CHIP_TITLE = "Répétitions par verset";
export const SPEED_CHIP_TITLE = "Vitesse de lecture";
export const PAUSE_CHIP_TITLE = "Pause entre les versets";

export function nextRepeatCount(count: RepeatCount, progressive: boolean): RepeatCount {
  const cycle = progressive ? REPEAT_CYCLE.filter((c) => c !== "infinite") : REPEAT_CYCLE;
  const i = cycle.indexOf(count);
  return i < 0 ? 1 : cycle[(i + 1) % cycle.length];
}

function repeatCountLabel(count: RepeatCount): string {
  return count === "infinite" ? "∞" : `×${count}`;
}

export function repeatChipLabel(
  repeat: RepeatSettings,
  playing: boolean,
  total: number,
  frontier: number,
): string {
  const countLabel = repeatCountLabel(repeat.count);
  if (repeat.mode !== "progressive") return countLabel;
  if (playing && total > 0) return `P ${Math.min(frontier + 1, total)}/${total}`;
  return `P ${countLabel}`;
}

function nextInCycle(cycle: readonly number[], value: number): number {
  const i = cycle.findIndex((v) => Math.abs(v - value) < CHIP_TOLERANCE);
  return i < 0 ? cycle[0] : cycle[(i + 1) % cycle.length];
}

export const nextSpeed = (rate: number) => nextInCycle(SPEED_CYCLE, rate);
export const nextPause = (seconds: number) => nextInCycle(PAUSE_CYCLE, seconds);

/** At most `decimals` decimals, trailing zeros dropped, a point as the mark. */
function shortNumber(x: number, decimals: number): string {
  return String(Number(x.toFixed(decimals)));
}

export const speedLabel = (rate: number) => `${shortNumber(rate, 2)}×`;
export const pauseLabel = (seconds: number) => `${shortNumber(seconds, 1)}s`;

interface DueButton {
  text: string;
  title: string;
}

/** Null when hidden: nothing due, or the passage already is a review list. */
export function dueButton(dueCount: number, passageIsReview: boolean): DueButton | null {
  const count = passageIsReview ? 0 : dueCount;
  if (count <= 0) return null;
  return { text: `${count} à réviser`, title: "Lancer la révision du jour" };
}

/**
 * A whole number with French digit groups ("12 345", narrow no-break space).
 * Written out rather than Intl.NumberFormat: the formatter's first use loads
 * locale data, about 10 ms at start, for one counter.
 */
function frenchGrouping(n: number): string {
  const digits = String(Math.abs(Math.round(n)));
  const grouped = digits.replace(/\B(?=(\d{3})+$)/g, "\u202f");
  return n < 0 && digits !== "0" ? `-${grouped}` : grouped;
}

export function effortCounter(ambientDecor: boolean, ayahs: number, letters: number): DueButton | null {
  if (!ambientDecor || ayahs <= 0) return null;
  return { text: `${ayahs} ayahs · ${frenchGrouping(letters)} lettres`, title: "Effort du jour" };
}

interface FooterTierRules {
  chips: boolean;
  passageLabel: "full" | "narrow" | "hidden";
}

export function footerTierRules(tier: SizeTier): FooterTierRules {
  if (tier === "micro") return { chips: false, passageLabel: "hidden" };
  return { chips: true, passageLabel: tier === "compact" ? "narrow" : "full" };
}
