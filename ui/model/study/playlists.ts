// Choosing what to study: ranges read from typed fields, gathered and fragile
// review lists, the fragile ranking, the surah search and the playlists.
import {
  ayahCountOf,
  selectionLabel,
  sortVerseKeys,
  surahs,
  surahTitle,
  versesForSelection,
  type Selection,
  type Surah,
} from "../quran/corpus";
import type { FragileMark, Playlist, PlaylistItem } from "../record/studyRecord";
import type { StoreCore } from "../record/storeCore";

type SurahSelection = Extract<Selection, { mode: "surah" }>;
export type ReviewSelection = Extract<Selection, { mode: "review" }>;

/** Stored as the label of the fragile review list. */
const FRAGILE_REVIEW_LABEL = "Versets fragiles";

// ------------------------------------------------------------------ ranges

/** A number field as typed: a number, the text of one, or emptied. */
export type FieldValue = number | string | null | undefined;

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

// ------------------------------------------------------------------ gathered selection

/** Stored as the label of a review list gathered from several ranges. */
const gatheredLabel = (count: number) => `Sélection — ${count} passages`;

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
  const label = gathered.length === 1 ? selectionLabel(gathered[0]) : gatheredLabel(gathered.length);
  return { mode: "review", label, verseKeys: keys };
}

// ------------------------------------------------------------------ fragile ranking

export interface FragileRow {
  key: string;
  surahNumber: number;
  ayahNumber: number;
  count: number;
  /** 1 to 5, the bar's intensity. */
  level: number;
  /** count ÷ the top count: the bar's length. */
  share: number;
  /** This verse alone as a review passage. */
  selection: ReviewSelection;
}

export interface FragileRanking {
  rows: FragileRow[];
  topCount: number;
  verseCount: number;
  /** The sum of every count. */
  totalCount: number;
  /** The first row's ayah number; null without rows. */
  topAyah: number | null;
}

const textOrder = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/** Fragile verses by count, most often marked first, ties in key text order. */
export function fragileRanking(fragile: Readonly<Record<string, FragileMark>>): FragileRanking {
  const entries = Object.keys(fragile).map((key) => ({ key, count: fragile[key].count }));
  entries.sort((a, b) => b.count - a.count || textOrder(a.key, b.key));
  const top = entries.length ? entries[0].count : 1;
  let total = 0;
  const rows = entries.map(({ key, count }) => {
    total += count;
    const [s, a] = key.split(":").map((p) => Number.parseInt(p, 10));
    return {
      key,
      surahNumber: s,
      ayahNumber: a,
      count,
      level: Math.max(1, Math.ceil((count / top) * 5)),
      share: count / top,
      selection: { mode: "review", label: `${surahTitle(s)} ${a}`, verseKeys: [key] } as ReviewSelection,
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

// ------------------------------------------------------------------ playlists

/** A new playlist is named after the count; the name is stored. */
export const newPlaylistName = (playlists: readonly Playlist[]) => `Playlist ${playlists.length + 1}`;

/** A playlist can be launched only with at least one item. */
export const canLaunch = (p: Playlist) => p.items.length > 0;

/** Only surah ranges have an editable range. */
export const canEditRange = (item: PlaylistItem) => item.selection.mode === "surah";

/** An item's corrected range and the label stored with it. */
export function rangeItem(
  surahNumber: number,
  from: FieldValue,
  to: FieldValue,
): { selection: Selection; label: string } {
  const selection = surahRange(surahNumber, from, to);
  return { selection, label: selectionLabel(selection) };
}

// ------------------------------------------------------------------ surah search

export type SurahFilter = "all" | "memorized" | "meccan" | "medinan";

function surahMatches(s: Surah, search: string): boolean {
  if (search.trim() === "") return true;
  const lower = search.toLowerCase();
  return (
    s.transliteration.toLowerCase().includes(lower) ||
    s.englishName.toLowerCase().includes(lower) ||
    s.arabicName.includes(search) ||
    String(s.number) === search.trim().toLowerCase()
  );
}

/** Surahs in number order, through the filter, then the search. */
export function pickSurahs(filter: SurahFilter, search: string, memorized: readonly number[]): Surah[] {
  const mem = new Set(memorized);
  return surahs().filter((s) => {
    if (filter === "memorized" && !mem.has(s.number)) return false;
    if (filter === "meccan" && s.revelationType !== "meccan") return false;
    if (filter === "medinan" && s.revelationType !== "medinan") return false;
    return surahMatches(s, search);
  });
}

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
  /** One whole-surah item per surah, in the given order. */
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
