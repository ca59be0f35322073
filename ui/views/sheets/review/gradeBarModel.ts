// The grade bar shown after a reveal: its texts and buttons, each previewing
// how far its grade would postpone the verse.
import { localDay } from "../../../model/quran/days";
import type { SrsRecord } from "../../../model/record/studyRecord";
import { previewIntervals, roundHalfUp, type Grade, type Pace } from "../../../model/study/scheduler";

export const GRADE_BAR_LABEL = "Comment s'est passée ta récitation ?";
export const GRADE_BAR_QUESTION = "Récité de mémoire ?";

/** A short French reading of a number of days. */
export function intervalLabel(days: number): string {
  if (days <= 1) return "demain";
  if (days < 30) return `${days} j`;
  if (days < 365) return `${roundHalfUp(days / 30)} mois`;
  return "1 an";
}

interface GradeButton {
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
