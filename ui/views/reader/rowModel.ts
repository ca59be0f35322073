// Per-row copy and decisions of the interlinear list: the mark buttons'
// states and titles, surah heads, and which lines a row shows.
import type { Verse } from "../../model/quran/corpus";
import type { VerseMarkState } from "../../model/study/marks";

interface MarkButton {
  on: boolean;
  title: string;
  /** Count shown beside the flame; null when none. */
  count: number | null;
  /** Small dot on a scarred leaf. */
  scar: boolean;
}

export function flameButton(m: VerseMarkState): MarkButton {
  if (m.state !== "fragile") return { on: false, title: "Marquer fragile (F)", count: null, scar: false };
  return {
    on: true,
    title: `Fragile ×${m.failureCount} — clic intensifier · Maj+clic retirer`,
    count: m.failureCount > 0 ? m.failureCount : null,
    scar: false,
  };
}

export function leafButton(m: VerseMarkState): MarkButton {
  if (m.state !== "mastered") return { on: false, title: "Marquer maîtrisé (M)", count: null, scar: false };
  return m.scarred
    ? {
        on: true,
        title: `Maîtrisé (historiquement difficile ×${m.failureCount}) — Maj+clic retirer`,
        count: null,
        scar: true,
      }
    : { on: true, title: "Maîtrisé — Maj+clic retirer", count: null, scar: false };
}

export type MarkAction = "markFragile" | "removeFragile" | "markMastered" | "unmarkMastered";

export function flameClick(shiftKey: boolean): MarkAction {
  return shiftKey ? "removeFragile" : "markFragile";
}

export function leafClick(shiftKey: boolean): MarkAction {
  return shiftKey ? "unmarkMastered" : "markMastered";
}

/** Indexes of the verses that get a surah head before them (only when the passage spans surahs). */
export function surahHeadIndexes(verses: readonly Verse[]): Set<number> {
  const heads = new Set<number>();
  let last: number | null = null;
  for (let i = 0; i < verses.length; i++) {
    if (verses[i].surahNumber !== last) heads.add(i);
    last = verses[i].surahNumber;
  }
  return heads.size > 1 ? heads : new Set();
}

/** Distinct surahs of the passage, in order of first appearance. */
export function passageSurahs(verses: readonly Verse[]): number[] {
  return [...new Set(verses.map((v) => v.surahNumber))];
}

export const wordByWordShown = (available: boolean, readerWordByWord: boolean) =>
  available && readerWordByWord;

interface ToolbarToggle {
  id: "wordByWord" | "translation" | "autoMaster";
  label: string;
  title: string;
  pressed: boolean;
  /** A pulsing dot before the label. */
  pulse: boolean;
}

export function toolbarToggles(s: {
  wordByWordAvailable: boolean;
  readerWordByWord: boolean;
  readerTranslation: boolean;
  autoMaster: boolean;
}): ToolbarToggle[] {
  const toggles: ToolbarToggle[] = [];
  if (s.wordByWordAvailable) {
    toggles.push({
      id: "wordByWord",
      label: "Mot à mot",
      title: "Mot à mot",
      pressed: s.readerWordByWord,
      pulse: false,
    });
  }
  toggles.push({
    id: "translation",
    label: "Traduction",
    title: "Traduction",
    pressed: s.readerTranslation,
    pulse: false,
  });
  toggles.push({
    id: "autoMaster",
    label: "Maîtrise",
    title: "Maîtrise auto (A) : pendant la lecture, chaque verset récité (non fragile) est marqué maîtrisé",
    pressed: s.autoMaster,
    pulse: s.autoMaster,
  });
  return toggles;
}
