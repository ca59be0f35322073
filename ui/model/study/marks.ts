// Verse marks (fragile and mastered), how mastery fades with time, the
// mastery atlas's figures and the drill grid's pending clicks.
import { ayahCountOf, surahs, surahTitle, type Selection } from "../quran/corpus";
import { RANGES, type FragileMark, type MasteredMark, type Settings } from "../record/studyRecord";
import type { StoreCore } from "../record/storeCore";

export type Marks = Pick<Settings, "fragileVerses" | "masteredVerses">;
export type MasteryProfile = Settings["masteryProfile"];
type MarkStateKind = "blank" | "fragile" | "mastered";
export type Heat = "blank" | "fresh" | "fading" | "stale" | "fragile";
type ReviewSelection = Extract<Selection, { mode: "review" }>;

export interface VerseMarkState {
  state: MarkStateKind;
  scarred: boolean;
  failureCount: number;
}

interface SurahHeat {
  hasFragile: boolean;
  needsReview: number;
  total: number;
  dominant: Heat;
}

const MAX_FRAGILE_COUNT = RANGES.fragileCount.max;
const DAY_MS = 86_400_000;

/** Days a mastered verse stays fresh, then fading, before it is stale. */
const MASTERY_PROFILES: Record<MasteryProfile, { fresh: number; fading: number }> = {
  serenity: { fresh: 180, fading: 365 },
  excellence: { fresh: 30, fading: 90 },
};

/** With five failures or more a verse stays fresh only this many days at most. */
const FRAGILE_FRESH_CAP: Record<MasteryProfile, number> = { serenity: 7, excellence: 3 };

export const HEAT_ORDER: Record<Heat, number> = { blank: 0, fresh: 1, fading: 2, stale: 3, fragile: 4 };

/** Stored as the label of the atlas-wide review list. */
const REVIEW_FADING_LABEL = "Versets à réviser";

const instant = (text: string | undefined): number => (text ? Date.parse(text) : Number.NaN);
const timeOf = (now: Date | number) => (typeof now === "number" ? now : now.getTime());

/** Which mark counts when both exist: the fragile one only when it is readable and later. */
function fragileWins(fragile: FragileMark, mastered: MasteredMark): boolean {
  const f = instant(fragile.markedAt);
  const m = instant(mastered.masteredAt);
  return Number.isFinite(f) && Number.isFinite(m) && f > m;
}

export function verseMarkState(key: string, marks: Marks): VerseMarkState {
  const fragile = marks.fragileVerses[key];
  const mastered = marks.masteredVerses[key];
  const failureCount = fragile ? fragile.count : 0;
  let state: MarkStateKind;
  if (!fragile && !mastered) state = "blank";
  else if (!mastered) state = "fragile";
  else if (!fragile) state = "mastered";
  else state = fragileWins(fragile, mastered) ? "fragile" : "mastered";
  return { state, scarred: state === "mastered" && failureCount > 0, failureCount };
}

/** The ageing class of a mastered mark; verses with more failures fade sooner. */
function masteryAge(
  masteredAt: string,
  failures: number,
  profile: MasteryProfile,
  now: Date | number,
): "fresh" | "fading" | "stale" {
  const p = MASTERY_PROFILES[profile] ?? MASTERY_PROFILES.serenity;
  const divisor = Math.min(2.5, 1 + 0.15 * failures);
  let freshLimit = p.fresh / divisor;
  const fadingLimit = p.fading / divisor;
  if (failures >= 5)
    freshLimit = Math.min(freshLimit, FRAGILE_FRESH_CAP[profile] ?? FRAGILE_FRESH_CAP.serenity);
  const at = instant(masteredAt);
  const age = Number.isFinite(at) ? Math.max(0, (timeOf(now) - at) / DAY_MS) : Number.POSITIVE_INFINITY;
  if (age < freshLimit) return "fresh";
  if (age < fadingLimit) return "fading";
  return "stale";
}

export function verseHeat(key: string, marks: Marks, profile: MasteryProfile, now: Date | number): Heat {
  const fragile = marks.fragileVerses[key];
  const mastered = marks.masteredVerses[key];
  if (!mastered) return fragile ? "fragile" : "blank";
  if (fragile && fragileWins(fragile, mastered)) return "fragile";
  return masteryAge(mastered.masteredAt, fragile ? fragile.count : 0, profile, now);
}

const needsReview = (h: Heat) => h === "fragile" || h === "stale" || h === "fading";

export function surahHeat(
  surah: number,
  ayahCount: number,
  marks: Marks,
  profile: MasteryProfile,
  now: Date | number,
): SurahHeat {
  const t = timeOf(now);
  let hasFragile = false;
  let review = 0;
  let dominant: Heat = "blank";
  for (let a = 1; a <= ayahCount; a++) {
    const h = verseHeat(`${surah}:${a}`, marks, profile, t);
    if (h === "fragile") hasFragile = true;
    if (needsReview(h)) review++;
    if (HEAT_ORDER[h] > HEAT_ORDER[dominant]) dominant = h;
  }
  return { hasFragile, needsReview: review, total: ayahCount, dominant };
}

export interface AtlasTile extends SurahHeat {
  surah: number;
}

/** The 114 tiles in surah order and the count the atlas-wide review button shows. */
export function atlasTiles(
  marks: Marks,
  profile: MasteryProfile,
  now: Date | number,
): { tiles: AtlasTile[]; needsReview: number } {
  const t = timeOf(now);
  let total = 0;
  const tiles = surahs().map((s) => {
    const heat = surahHeat(s.number, s.ayahCount, marks, profile, t);
    total += heat.needsReview;
    return { surah: s.number, ...heat };
  });
  return { tiles, needsReview: total };
}

const GROUP_RANK: Partial<Record<Heat, number>> = { fragile: 0, stale: 1, fading: 2 };

/**
 * Every verse of the Quran that needs review: fragile, then stale, then
 * fading; within a group the most often marked fragile first, then Quran order.
 */
export function fadingVerseKeys(marks: Marks, profile: MasteryProfile, now: Date | number): string[] {
  const t = timeOf(now);
  const found: { key: string; rank: number; count: number; order: number }[] = [];
  let order = 0;
  for (const s of surahs()) {
    for (let a = 1; a <= s.ayahCount; a++, order++) {
      const key = `${s.number}:${a}`;
      const rank = GROUP_RANK[verseHeat(key, marks, profile, t)];
      if (rank !== undefined) found.push({ key, rank, count: marks.fragileVerses[key]?.count ?? 0, order });
    }
  }
  found.sort((x, y) => x.rank - y.rank || y.count - x.count || x.order - y.order);
  return found.map((f) => f.key);
}

/** The atlas-wide review passage, or null when nothing needs review. */
export function atlasReviewSelection(
  marks: Marks,
  profile: MasteryProfile,
  now: Date | number,
): ReviewSelection | null {
  const keys = fadingVerseKeys(marks, profile, now);
  return keys.length ? { mode: "review", label: REVIEW_FADING_LABEL, verseKeys: keys } : null;
}

/** One surah's verses that need review, in ayah order, as a passage named for the surah. */
export function surahReviewSelection(
  surah: number,
  marks: Marks,
  profile: MasteryProfile,
  now: Date | number,
  ayahCount: number = ayahCountOf(surah),
): ReviewSelection | null {
  const t = timeOf(now);
  const keys: string[] = [];
  for (let a = 1; a <= ayahCount; a++) {
    const key = `${surah}:${a}`;
    if (needsReview(verseHeat(key, marks, profile, t))) keys.push(key);
  }
  return keys.length ? { mode: "review", label: surahTitle(surah), verseKeys: keys } : null;
}

// ------------------------------------------------------------------ drill grid

/**
 * The drill grid of one surah while it is open. Clicks change `pending`
 * only; the store is written when the grid is left.
 */
export interface DrillGrid {
  surah: number;
  ayahCount: number;
  /** Mark state of each ayah when the grid opened, index ayah − 1. */
  snapshot: readonly MarkStateKind[];
  pending: readonly MarkStateKind[];
}

/** What a cell shows: its heat, and the fragile count behind a mastered-looking cell. */
export interface DrillCell {
  ayah: number;
  key: string;
  heat: Heat;
  /** Times the verse was marked fragile, when the cell looks mastered; 0 otherwise. */
  scarCount: number;
}

const CLICK_CYCLE: Record<MarkStateKind, MarkStateKind> = {
  blank: "mastered",
  mastered: "fragile",
  fragile: "blank",
};

export function openDrillGrid(
  surah: number,
  marks: Marks,
  ayahCount: number = ayahCountOf(surah),
): DrillGrid {
  const snapshot: MarkStateKind[] = [];
  for (let a = 1; a <= ayahCount; a++) snapshot.push(verseMarkState(`${surah}:${a}`, marks).state);
  return { surah, ayahCount, snapshot, pending: snapshot };
}

/** A click on a cell: blank → mastered → fragile → blank. */
export function cycleDrillCell(grid: DrillGrid, ayah: number): DrillGrid {
  if (ayah < 1 || ayah > grid.ayahCount) return grid;
  const pending = [...grid.pending];
  pending[ayah - 1] = CLICK_CYCLE[pending[ayah - 1]];
  return { ...grid, pending };
}

/** Pending states as heats: verses mastered at opening keep their stored age, newly mastered ones are fresh. */
export function drillCells(
  grid: DrillGrid,
  marks: Marks,
  profile: MasteryProfile,
  now: Date | number,
): DrillCell[] {
  const t = timeOf(now);
  const cells: DrillCell[] = [];
  for (let a = 1; a <= grid.ayahCount; a++) {
    const key = `${grid.surah}:${a}`;
    const pending = grid.pending[a - 1];
    let heat: Heat;
    if (pending === "fragile") heat = "fragile";
    else if (pending === "blank") heat = "blank";
    else heat = grid.snapshot[a - 1] === "mastered" ? verseHeat(key, marks, profile, t) : "fresh";
    const count = marks.fragileVerses[key]?.count ?? 0;
    const scarred = heat !== "fragile" && heat !== "blank" && count > 0;
    cells.push({ ayah: a, key, heat, scarCount: scarred ? count : 0 });
  }
  return cells;
}

/** The verses whose pending state differs from the snapshot, in ayah order. */
export function drillChanges(grid: DrillGrid): { key: string; state: MarkStateKind }[] {
  const out: { key: string; state: MarkStateKind }[] = [];
  for (let a = 1; a <= grid.ayahCount; a++) {
    if (grid.pending[a - 1] !== grid.snapshot[a - 1])
      out.push({ key: `${grid.surah}:${a}`, state: grid.pending[a - 1] });
  }
  return out;
}

/** Writes the pending clicks when the grid is left (back, another surah, sheet closed). */
export function leaveDrillGrid(grid: DrillGrid, store: MarkActions): void {
  for (const { key, state } of drillChanges(grid)) {
    if (state === "mastered") store.markMastered(key);
    else if (state === "fragile") store.markFragile(key);
    else {
      store.unmarkMastered(key);
      store.removeFragile(key);
    }
  }
}

/**
 * The whole surah mastered at once: marks the whole surah at once, then shows the
 * grid as the store now holds it. Clicks made before the button are dropped:
 * the button is the later and broader statement, and the grid must not show
 * (and later write) anything the user no longer sees as pending.
 */
export function masterWholeSurah(grid: DrillGrid, store: StoreCore & MarkActions): DrillGrid {
  store.markSurahMastered(grid.surah, grid.ayahCount);
  return openDrillGrid(grid.surah, store.get(), grid.ayahCount);
}

// ------------------------------------------------------------------ store actions

export interface MarkActions {
  /** Marks a verse fragile, or intensifies its mark; the mastered mark stays. */
  markFragile(key: string): void;
  removeFragile(key: string): void;
  /** Marks a verse mastered now; the fragile mark stays as the verse's history. */
  markMastered(key: string): void;
  unmarkMastered(key: string): void;
  /** Every ayah 1…count of the surah mastered at one and the same instant. */
  markSurahMastered(surah: number, count: number): void;
  /** Fragile → none; mastered → fragile; none → mastered. */
  cycleVerse(key: string): void;
  setAutoMaster(on: boolean): void;
  toggleAutoMaster(): void;
  toggleMemorized(surah: number): void;
}

const has = (map: object, key: string) => Object.prototype.hasOwnProperty.call(map, key);

function without<T>(map: Record<string, T>, key: string): Record<string, T> {
  const next = { ...map };
  delete next[key];
  return next;
}

export function markActions(store: StoreCore): MarkActions {
  const nowText = () => new Date().toISOString();
  const actions: MarkActions = {
    markFragile(key) {
      const fragile = store.get().fragileVerses;
      const count = Math.min(MAX_FRAGILE_COUNT, (fragile[key]?.count ?? 0) + 1);
      store.update({ fragileVerses: { ...fragile, [key]: { markedAt: nowText(), count } } });
    },
    removeFragile(key) {
      const fragile = store.get().fragileVerses;
      if (has(fragile, key)) store.update({ fragileVerses: without(fragile, key) });
    },
    markMastered(key) {
      store.update({ masteredVerses: { ...store.get().masteredVerses, [key]: { masteredAt: nowText() } } });
    },
    unmarkMastered(key) {
      const mastered = store.get().masteredVerses;
      if (has(mastered, key)) store.update({ masteredVerses: without(mastered, key) });
    },
    markSurahMastered(surah, count) {
      const at = nowText();
      const mastered = { ...store.get().masteredVerses };
      for (let a = 1; a <= count; a++) mastered[`${surah}:${a}`] = { masteredAt: at };
      store.update({ masteredVerses: mastered });
    },
    cycleVerse(key) {
      const s = store.get();
      if (has(s.fragileVerses, key)) actions.removeFragile(key);
      else if (has(s.masteredVerses, key)) {
        actions.unmarkMastered(key);
        actions.markFragile(key);
      } else actions.markMastered(key);
    },
    setAutoMaster(on) {
      store.update({ autoMaster: on });
    },
    toggleAutoMaster() {
      store.update({ autoMaster: !store.get().autoMaster });
    },
    toggleMemorized(surah) {
      const list = store.get().memorizedSurahs;
      const next = list.includes(surah) ? list.filter((n) => n !== surah) : [...list, surah];
      store.update({ memorizedSurahs: next.sort((a, b) => a - b) });
    },
  };
  return actions;
}
