// The surah picker: its filters, rows, ticks and texts.
import { juzOfSurah, type Surah } from "../../../model/quran/corpus";
import type { SurahFilter } from "../../../model/study/playlists";

export const SURAH_PICKER_TEXTS = {
  title: "Ajouter des sourates",
  search: "Rechercher…",
  close: "Fermer",
  clear: "Tout effacer",
  sajda: "sajda",
} as const;

export const SURAH_FILTERS: readonly { filter: SurahFilter; label: string }[] = [
  { filter: "all", label: "Toutes" },
  { filter: "memorized", label: "Mémorisées" },
  { filter: "meccan", label: "Makkiennes" },
  { filter: "medinan", label: "Madaniennes" },
];

export interface PickerRow {
  surah: Surah;
  ticked: boolean;
  memorized: boolean;
  memorizedTitle: string;
  /** "J" and the juz of the surah's first verse. */
  juz: string;
  ayahs: string;
}

export function pickerRows(
  list: readonly Surah[],
  ticked: readonly number[],
  memorized: readonly number[],
): PickerRow[] {
  const tick = new Set(ticked);
  const mem = new Set(memorized);
  return list.map((s) => ({
    surah: s,
    ticked: tick.has(s.number),
    memorized: mem.has(s.number),
    memorizedTitle: mem.has(s.number) ? "Retirer des mémorisées" : "Marquer mémorisée",
    juz: `J${juzOfSurah(s.number)}`,
    ayahs: `${s.ayahCount}v`,
  }));
}

/** Ticks or unticks a surah; ticks are kept in the order they were made, the order they are added in. */
export function toggleTick(ticked: readonly number[], surah: number): number[] {
  return ticked.includes(surah) ? ticked.filter((n) => n !== surah) : [...ticked, surah];
}

export const pickerHint = (count: number) => `${count} sélectionnée(s) · point vert = mémorisée · ↵ sajda`;
export const pickerAddText = (count: number) => `Ajouter (${count})`;
