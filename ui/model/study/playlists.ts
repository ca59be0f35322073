// Choosing what to study: the passage sheet's tabs and fields, gathered
// selections, the fragile board, the surah picker and the playlists.
import {
  ayahCountOf,
  juzOfSurah,
  selectionLabel,
  sortVerseKeys,
  surahs,
  surahTitle,
  versesForSelection,
  type Selection,
  type Surah,
} from "../quran/corpus";
import type { FragileMark, Playlist, PlaylistItem } from "../record/studyRecord";
import type { StoreCore } from "../record/store";

export type PassageTab = "juz" | "surah" | "fragile" | "playlist";
type SurahSelection = Extract<Selection, { mode: "surah" }>;
export type ReviewSelection = Extract<Selection, { mode: "review" }>;

export const FRAGILE_REVIEW_LABEL = "Versets fragiles";
export const NO_FRAGILE_TEXT = [
  "Aucun verset fragile pour l'instant — appuie sur ",
  "F",
  " pendant la lecture pour en marquer un.",
] as const;
export const NO_PLAYLIST_TEXT = "Aucune playlist — crées-en une pour enchaîner tes passages.";
export const EMPTY_PLAYLIST_TEXT = "Playlist vide — ajoute des sourates ou une plage d'ayahs.";
export const PLAYLIST_NAME_PLACEHOLDER = "Nom de la playlist";

/** The sheet's fixed texts, as the tabs, the fragile board, the manager and the picker show them. */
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
  pickerTitle: "Ajouter des sourates",
  pickerSearch: "Rechercher…",
  pickerClose: "Fermer",
  pickerClear: "Tout effacer",
  sajda: "sajda",
} as const;

export const juzOptionLabel = (juz: number) => `Juz ${juz}`;

// ------------------------------------------------------------------ sheet tabs and fields

/** A number field as typed: a number, the text of one, or emptied. */
export type FieldValue = number | string | null | undefined;

export interface SheetFields {
  juzNumber: number;
  surahNumber: number;
  fromAyah: FieldValue;
  toAyah: FieldValue;
}

export const INITIAL_SHEET_FIELDS: SheetFields = { juzNumber: 1, surahNumber: 1, fromAyah: 1, toAyah: 7 };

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

/** A typed ayah number; emptied, zero or unreadable reads as the fallback. */
export function readAyahField(value: FieldValue, fallback: number): number {
  const n = typeof value === "number" ? value : typeof value === "string" ? Number(value.trim() || "0") : 0;
  if (!Number.isFinite(n)) return fallback;
  const whole = Math.trunc(n);
  return whole === 0 ? fallback : whole;
}

/**
 * A surah range from its fields: an emptied or zero first ayah reads 1, an
 * emptied or zero last ayah the surah's length; then first within 1…n and
 * last between first and n.
 */
export function surahRange(surahNumber: number, fromField: FieldValue, toField: FieldValue): SurahSelection {
  const n = ayahCountOf(surahNumber);
  const first = Math.min(Math.max(readAyahField(fromField, 1), 1), n);
  const last = Math.min(Math.max(first, readAyahField(toField, n)), n);
  return { mode: "surah", surahNumber, fromAyah: first, toAyah: last };
}

/** The whole of a surah, as the surah field's change and "Toute la sourate" set it. */
export function wholeSurah(surahNumber: number): SurahSelection {
  return { mode: "surah", surahNumber, fromAyah: 1, toAyah: ayahCountOf(surahNumber) };
}

export function fragileVersesSelection(fragile: Readonly<Record<string, FragileMark>>): ReviewSelection {
  return { mode: "review", label: FRAGILE_REVIEW_LABEL, verseKeys: sortVerseKeys(Object.keys(fragile)) };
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

export interface ChooseButton {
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

// ------------------------------------------------------------------ gathered selection

export const gatheredBoxTitle = (count: number) => `Sélection (${count})`;

/** Several ranges as one review list, each verse once, in the order gathered. */
export function gatheredReview(gathered: readonly Selection[]): ReviewSelection | null {
  if (gathered.length === 0) return null;
  const seen = new Set<string>();
  const keys: string[] = [];
  for (const sel of gathered) {
    for (const v of versesForSelection(sel)) {
      if (!seen.has(v.verseKey)) {
        seen.add(v.verseKey);
        keys.push(v.verseKey);
      }
    }
  }
  const label =
    gathered.length === 1 ? selectionLabel(gathered[0]) : `Sélection — ${gathered.length} passages`;
  return { mode: "review", label, verseKeys: keys };
}

// ------------------------------------------------------------------ fragile board

export interface FragileRow {
  key: string;
  surahNumber: number;
  ayahNumber: number;
  count: number;
  /** 1 to 5, the bar's intensity. */
  level: number;
  /** count ÷ the top count: the bar's length. */
  share: number;
  /** Surah title, " · ", ayah number. */
  label: string;
  /** "Réviser": this verse alone as a review passage. */
  selection: ReviewSelection;
}

export interface FragileBoard {
  rows: FragileRow[];
  topCount: number;
  /** "versets fragiles" */
  verseCount: number;
  /** "fois tagués": the sum of every count. */
  totalCount: number;
  /** "ayah la + fragile": the first row's ayah number; null without rows. */
  topAyah: number | null;
}

const textOrder = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

export function fragileBoard(fragile: Readonly<Record<string, FragileMark>>): FragileBoard {
  const entries = Object.keys(fragile).map((key) => ({ key, count: fragile[key].count }));
  entries.sort((a, b) => b.count - a.count || textOrder(a.key, b.key));
  const top = entries.length ? entries[0].count : 1;
  let total = 0;
  const rows = entries.map(({ key, count }) => {
    total += count;
    const [s, a] = key.split(":").map((p) => Number.parseInt(p, 10));
    const title = surahTitle(s);
    return {
      key,
      surahNumber: s,
      ayahNumber: a,
      count,
      level: Math.max(1, Math.ceil((count / top) * 5)),
      share: count / top,
      label: `${title} · ${a}`,
      selection: { mode: "review", label: `${title} ${a}`, verseKeys: [key] } as ReviewSelection,
    };
  });
  return {
    rows,
    topCount: top,
    verseCount: rows.length,
    totalCount: total,
    topAyah: rows.length ? rows[0].ayahNumber : null,
  };
}

// ------------------------------------------------------------------ playlist manager

export const playlistSummary = (p: Playlist) => `${p.items.length} passage(s)`;

/** "Nouvelle playlist" names the new one after the count. */
export const newPlaylistName = (playlists: readonly Playlist[]) => `Playlist ${playlists.length + 1}`;

/** "Lire" and "Lire cette playlist" need at least one item. */
export const canLaunch = (p: Playlist) => p.items.length > 0;

/** The item's range editor can only edit surah ranges. */
export const canEditRange = (item: PlaylistItem) => item.selection.mode === "surah";

/** "Valider" of an item's range editor, and "Plage" of the range line: the corrected range and its label. */
export function rangeItem(
  surahNumber: number,
  from: FieldValue,
  to: FieldValue,
): { selection: Selection; label: string } {
  const selection = surahRange(surahNumber, from, to);
  return { selection, label: selectionLabel(selection) };
}

// ------------------------------------------------------------------ surah picker

export type SurahFilter = "all" | "memorized" | "meccan" | "medinan";

export const SURAH_FILTERS: readonly { filter: SurahFilter; label: string }[] = [
  { filter: "all", label: "Toutes" },
  { filter: "memorized", label: "Mémorisées" },
  { filter: "meccan", label: "Makkiennes" },
  { filter: "medinan", label: "Madaniennes" },
];

/** The surah field's option: "2. Al-Baqara — البقرة (286)". */
export const surahOptionLabel = (s: Surah) =>
  `${s.number}. ${s.transliteration} — ${s.arabicName} (${s.ayahCount})`;

/** The range line's shorter option: "2. Al-Baqara". */
export const surahShortLabel = (s: Surah) => `${s.number}. ${s.transliteration}`;

export function surahMatches(s: Surah, search: string): boolean {
  if (search.trim() === "") return true;
  const lower = search.toLowerCase();
  return (
    s.transliteration.toLowerCase().includes(lower) ||
    s.englishName.toLowerCase().includes(lower) ||
    s.arabicName.includes(search) ||
    String(s.number) === search.trim().toLowerCase()
  );
}

/** The picker's list: in number order, through the filter, then the search. */
export function pickSurahs(filter: SurahFilter, search: string, memorized: readonly number[]): Surah[] {
  const mem = new Set(memorized);
  return surahs().filter((s) => {
    if (filter === "memorized" && !mem.has(s.number)) return false;
    if (filter === "meccan" && s.revelationType !== "meccan") return false;
    if (filter === "medinan" && s.revelationType !== "medinan") return false;
    return surahMatches(s, search);
  });
}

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

/** Ticks or unticks a surah; ticks are kept in the order they were made. */
export function toggleTick(ticked: readonly number[], surah: number): number[] {
  return ticked.includes(surah) ? ticked.filter((n) => n !== surah) : [...ticked, surah];
}

export const pickerHint = (count: number) => `${count} sélectionnée(s) · point vert = mémorisée · ↵ sajda`;
export const pickerAddText = (count: number) => `Ajouter (${count})`;

// ------------------------------------------------------------------ store actions

export interface PlaylistActions {
  /** Appends an empty playlist and returns its id. */
  createPlaylist(name: string): string;
  renamePlaylist(id: string, name: string): void;
  /** Removes a playlist; the active one leaves no active playlist behind. */
  deletePlaylist(id: string): void;
  addPlaylistItem(playlistId: string, selection: Selection, label: string): void;
  removePlaylistItem(playlistId: string, itemId: string): void;
  /** Swaps the item with the one `offset` places away; nothing past either end. */
  movePlaylistItem(playlistId: string, itemId: string, offset: number): void;
  updatePlaylistItem(playlistId: string, itemId: string, selection: Selection, label: string): void;
  setActivePlaylist(id: string | null): void;
  /** Makes the playlist active and opens its first item; false when it is missing or empty. */
  launchPlaylist(id: string): boolean;
  /** The picker's "Ajouter": one whole-surah item per surah, in the given order. */
  addSurahsToPlaylist(playlistId: string, surahNumbers: readonly number[]): void;
}

const newId = () => globalThis.crypto.randomUUID();

export function playlistActions(store: StoreCore): PlaylistActions {
  /** One update of the named playlist; an unknown id leaves every playlist as it is. */
  const editPlaylist = (id: string, edit: (p: Playlist) => Playlist) =>
    store.update({ playlists: store.get().playlists.map((p) => (p.id === id ? edit(p) : p)) });
  const editItems = (id: string, edit: (items: PlaylistItem[]) => PlaylistItem[]) =>
    editPlaylist(id, (p) => ({ ...p, items: edit(p.items) }));

  const actions: PlaylistActions = {
    createPlaylist(name) {
      const id = newId();
      store.update({ playlists: [...store.get().playlists, { id, name, items: [] }] });
      return id;
    },
    renamePlaylist(id, name) {
      editPlaylist(id, (p) => ({ ...p, name }));
    },
    deletePlaylist(id) {
      const s = store.get();
      store.update({
        playlists: s.playlists.filter((p) => p.id !== id),
        ...(s.activePlaylistId === id ? { activePlaylistId: null } : {}),
      });
    },
    addPlaylistItem(playlistId, selection, label) {
      editItems(playlistId, (items) => [...items, { id: newId(), selection, label }]);
    },
    removePlaylistItem(playlistId, itemId) {
      editItems(playlistId, (items) => items.filter((item) => item.id !== itemId));
    },
    movePlaylistItem(playlistId, itemId, offset) {
      editItems(playlistId, (items) => {
        const from = items.findIndex((item) => item.id === itemId);
        const to = from + offset;
        if (from < 0 || to < 0 || to >= items.length || to === from) return items;
        const next = [...items];
        [next[from], next[to]] = [next[to], next[from]];
        return next;
      });
    },
    updatePlaylistItem(playlistId, itemId, selection, label) {
      editItems(playlistId, (items) =>
        items.map((item) => (item.id === itemId ? { ...item, selection, label } : item)),
      );
    },
    setActivePlaylist(id) {
      store.update({ activePlaylistId: id });
    },
    launchPlaylist(id) {
      const playlist = store.get().playlists.find((p) => p.id === id);
      if (!playlist || playlist.items.length === 0) return false;
      actions.setActivePlaylist(id);
      store.update({ selection: playlist.items[0].selection, currentVerseKey: undefined });
      return true;
    },
    addSurahsToPlaylist(playlistId, surahNumbers) {
      for (const n of surahNumbers) {
        const selection = wholeSurah(n);
        actions.addPlaylistItem(playlistId, selection, selectionLabel(selection));
      }
    },
  };
  return actions;
}
