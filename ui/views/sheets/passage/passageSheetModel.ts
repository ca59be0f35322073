// The passage sheet: its tabs and fields, its fixed texts, the footer button,
// the gathered box, the fragile board and the playlist manager's texts.
import {
  ayahCountOf,
  selectionLabel,
  surahTitle,
  type Selection,
  type Surah,
} from "../../../model/quran/corpus";
import {
  fragileRanking,
  fragileVersesSelection,
  gatheredReview,
  surahRange,
  type FieldValue,
  type FragileRanking,
  type FragileRow,
} from "../../../model/study/playlists";
import type { FragileMark, Playlist } from "../../../model/record/studyRecord";

export type PassageTab = "juz" | "surah" | "fragile" | "playlist";

export const NO_FRAGILE_TEXT = [
  "Aucun verset fragile pour l'instant — appuie sur ",
  "F",
  " pendant la lecture pour en marquer un.",
] as const;
export const NO_PLAYLIST_TEXT = "Aucune playlist — crées-en une pour enchaîner tes passages.";
export const EMPTY_PLAYLIST_TEXT = "Playlist vide — ajoute des sourates ou une plage d'ayahs.";
export const PLAYLIST_NAME_PLACEHOLDER = "Nom de la playlist";

/** The sheet's fixed texts, as the tabs, the fragile board and the playlist manager show them. */
export const PASSAGE_TEXTS = {
  tabs: { juz: "Juz", surah: "Sourate", fragile: "Révision", playlist: "Playlists" },
  juzField: "Juz",
  surahField: "Sourate",
  fromAyahField: "De l'ayah",
  toAyahField: "À l'ayah",
  wholeSurah: "Toute la sourate",
  addToSelection: "Ajouter à la sélection",
  removeGathered: "Retirer",
  atlas: "Atlas de maîtrise",
  boardVerses: "versets fragiles",
  boardTimes: "fois tagués",
  boardTopAyah: "ayah la + fragile",
  legendLess: "moins",
  legendMore: "plus",
  reviewVerse: "Réviser",
  removeFragile: "Retirer des fragiles",
  play: "Lire",
  edit: "Éditer",
  remove: "Supprimer",
  newPlaylist: "Nouvelle playlist",
  back: "Retour",
  editRange: "Modifier la plage d'ayahs",
  moveUp: "Monter",
  moveDown: "Descendre",
  removeItem: "Retirer",
  rangeFrom: "De",
  rangeTo: "À",
  validate: "Valider",
  addSurahs: "Ajouter des sourates",
  addRange: "Plage",
  playThis: "Lire cette playlist",
} as const;

export const juzOptionLabel = (juz: number) => `Juz ${juz}`;

/**
 * The surah field's option: "2. Al-Baqara — البقرة (286)". The Arabic name is
 * isolated (first-strong isolate … pop): left open, the count after it would
 * join its right-to-left run and be drawn before it.
 */
export const surahOptionLabel = (s: Surah) =>
  `${s.number}. ${s.transliteration} — \u2068${s.arabicName}\u2069 (${s.ayahCount})`;

/** The range line's shorter option: "2. Al-Baqara". */
export const surahShortLabel = (s: Surah) => `${s.number}. ${s.transliteration}`;

// ------------------------------------------------------------------ tabs and fields

export interface SheetFields {
  juzNumber: number;
  surahNumber: number;
  fromAyah: FieldValue;
  toAyah: FieldValue;
}

export const INITIAL_SHEET_FIELDS: SheetFields = { juzNumber: 1, surahNumber: 1, fromAyah: 1, toAyah: 7 };

/** The fields at the sheet's first opening: the surah being studied, whole, else the first one. */
export function firstSheetFields(currentSurah: number | null): SheetFields {
  if (currentSurah === null) return INITIAL_SHEET_FIELDS;
  return {
    ...INITIAL_SHEET_FIELDS,
    surahNumber: currentSurah,
    fromAyah: 1,
    toAyah: ayahCountOf(currentSurah),
  };
}

/** The tab a sheet opens on: the one asked for, else the one matching the current passage. */
export function sheetTabFor(selection: Selection, requested?: PassageTab | null): PassageTab {
  if (requested) return requested;
  if (selection.mode === "juz") return "juz";
  if (selection.mode === "review") return "fragile";
  return "surah";
}

/** The fields take the current passage's values; the others stay as they were. */
export function sheetFieldsFor(
  selection: Selection,
  previous: SheetFields = INITIAL_SHEET_FIELDS,
): SheetFields {
  if (selection.mode === "juz") return { ...previous, juzNumber: selection.juzNumber };
  if (selection.mode === "surah") {
    return {
      ...previous,
      surahNumber: selection.surahNumber,
      fromAyah: selection.fromAyah,
      toAyah: selection.toAyah,
    };
  }
  return previous;
}

/** The passage the tab's footer button would open; none on the playlist tab. */
export function tabSelection(
  tab: PassageTab,
  fields: SheetFields,
  fragile: Readonly<Record<string, FragileMark>>,
): Selection | null {
  switch (tab) {
    case "juz":
      return { mode: "juz", juzNumber: fields.juzNumber };
    case "fragile":
      return fragileVersesSelection(fragile);
    case "surah":
      return surahRange(fields.surahNumber, fields.fromAyah, fields.toAyah);
    default:
      return null;
  }
}

interface ChooseButton {
  text: string;
  disabled: boolean;
  /** What the button opens. */
  selection: Selection | null;
}

/** The footer button of every tab but "playlist". */
export function chooseButton(
  tab: PassageTab,
  fields: SheetFields,
  fragile: Readonly<Record<string, FragileMark>>,
  gathered: readonly Selection[],
): ChooseButton | null {
  if (tab === "surah" && gathered.length > 0) {
    return {
      text: `Réviser la sélection (${gathered.length})`,
      disabled: false,
      selection: gatheredReview(gathered),
    };
  }
  const selection = tabSelection(tab, fields, fragile);
  if (!selection) return null;
  const empty = tab === "fragile" && Object.keys(fragile).length === 0;
  return {
    text: `Réviser — ${selectionLabel(selection)}`,
    disabled: empty,
    selection: empty ? null : selection,
  };
}

export const gatheredBoxTitle = (count: number) => `Sélection (${count})`;

// ------------------------------------------------------------------ fragile board

interface FragileBoardRow extends FragileRow {
  /** Surah title, " · ", ayah number. */
  label: string;
}

/** The ranking as the board shows it: "versets fragiles", "fois tagués", "ayah la + fragile". */
interface FragileBoard extends FragileRanking {
  rows: FragileBoardRow[];
}

export function fragileBoard(fragile: Readonly<Record<string, FragileMark>>): FragileBoard {
  const ranking = fragileRanking(fragile);
  return {
    ...ranking,
    rows: ranking.rows.map((r) => ({ ...r, label: `${surahTitle(r.surahNumber)} · ${r.ayahNumber}` })),
  };
}

// ------------------------------------------------------------------ playlist manager

export const playlistSummary = (p: Playlist) => `${p.items.length} passage(s)`;
