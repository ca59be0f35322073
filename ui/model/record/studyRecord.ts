// The study record: every setting and all progress, its defaults, and the
// field-by-field rules applied where data enters (storage and backups).
import type { Selection } from "../quran/corpus";
import { isVerseKey } from "../quran/verseKeys";
import { DEFAULT_RECITER_ID, isReciterId } from "./reciterIds";

export type Language = "fr" | "en";
export type RepeatCount = number | "infinite";

export interface RepeatSettings {
  mode: "ayah" | "range" | "progressive";
  count: RepeatCount;
  rangeCount: RepeatCount;
  pauseSeconds: number;
}

interface PracticeSettings {
  mode: "full" | "firstWords" | "hidden";
  firstWordsCount: number;
}

export interface FragileMark {
  markedAt: string;
  count: number;
}

export interface MasteredMark {
  masteredAt: string;
}

export interface SrsRecord {
  due: string;
  last: string;
  interval: number;
  ease: number;
  reps: number;
  lapses: number;
}

export interface PlaylistItem {
  id: string;
  selection: Selection;
  label: string;
}

export interface Playlist {
  id: string;
  name: string;
  items: PlaylistItem[];
}

export interface Settings {
  selection: Selection;
  reciter: string;
  playbackRate: number;
  repeat: RepeatSettings;
  practice: PracticeSettings;
  displayMode: "normal" | "minimalist";
  minimalFocusMode: boolean;
  readerWordByWord: boolean;
  glossLang: Language;
  readerTranslation: boolean;
  readerZoom: number;
  translationLang: Language;
  tajweedColors: boolean;
  latinAyahNumbers: boolean;
  wordAudio: boolean;
  scrollTempo: "ahead" | "sync" | "behind";
  scrollTempoStrength: number;
  autoScroll: boolean;
  scrollLineStep: number;
  tafsirOpen: boolean;
  tafsirLanguage: Language;
  theme: "galaxy" | "rawda" | "parchemin" | "contrast";
  opacity: number;
  calmChrome: boolean;
  alwaysOnTop: boolean;
  locked: boolean;
  coachmarkSeen: boolean;
  fragileVerses: Record<string, FragileMark>;
  masteredVerses: Record<string, MasteredMark>;
  masteryProfile: "serenity" | "excellence";
  autoMaster: boolean;
  playlists: Playlist[];
  activePlaylistId: string | null;
  memorizedSurahs: number[];
  ambientDecor: boolean;
  decorMinutes: number;
  decorDate: string;
  ayahsToday: number;
  lettersToday: number;
  srs: Record<string, SrsRecord>;
  srsEnabled: boolean;
  srsDailyCap: number;
  srsPace: "tight" | "normal" | "relaxed";
  reviewLog: Record<string, number>;
  currentVerseKey?: string;
}

// Every field of the record, in the order backups list their members. The
// mapped type makes a field added to `Settings` and forgotten here a type
// error, so no field can silently go unsaved.
const FIELD_ORDER = {
  selection: true,
  reciter: true,
  playbackRate: true,
  repeat: true,
  practice: true,
  displayMode: true,
  minimalFocusMode: true,
  readerWordByWord: true,
  glossLang: true,
  readerTranslation: true,
  readerZoom: true,
  translationLang: true,
  tajweedColors: true,
  latinAyahNumbers: true,
  wordAudio: true,
  scrollTempo: true,
  scrollTempoStrength: true,
  autoScroll: true,
  scrollLineStep: true,
  tafsirOpen: true,
  tafsirLanguage: true,
  theme: true,
  opacity: true,
  calmChrome: true,
  alwaysOnTop: true,
  locked: true,
  coachmarkSeen: true,
  fragileVerses: true,
  masteredVerses: true,
  masteryProfile: true,
  autoMaster: true,
  playlists: true,
  activePlaylistId: true,
  memorizedSurahs: true,
  ambientDecor: true,
  decorMinutes: true,
  decorDate: true,
  ayahsToday: true,
  lettersToday: true,
  srs: true,
  srsEnabled: true,
  srsDailyCap: true,
  srsPace: true,
  reviewLog: true,
  currentVerseKey: true,
} as const satisfies { readonly [K in keyof Settings]-?: true };

/** Field order of the record; backups list their members in this order. */
export const SETTINGS_FIELDS = Object.keys(FIELD_ORDER) as readonly (keyof typeof FIELD_ORDER)[];

const DEFAULT_SELECTION: Selection = { mode: "surah", surahNumber: 1, fromAyah: 1, toAyah: 7 };

/** "fr" when the environment's language is French (fr, fr-FR, FR-CA), else "en". */
export function systemLanguage(reported: string | undefined = globalThis.navigator?.language): Language {
  return /^fr(?![a-z])/i.test(reported ?? "") ? "fr" : "en";
}

export function defaultSettings(language: Language = systemLanguage()): Settings {
  return {
    selection: { ...DEFAULT_SELECTION },
    reciter: DEFAULT_RECITER_ID,
    playbackRate: 1,
    repeat: { mode: "ayah", count: 3, rangeCount: 1, pauseSeconds: 1 },
    practice: { mode: "full", firstWordsCount: 3 },
    displayMode: "normal",
    minimalFocusMode: false,
    readerWordByWord: true,
    glossLang: "en",
    readerTranslation: true,
    readerZoom: 1,
    translationLang: "fr",
    tajweedColors: false,
    latinAyahNumbers: false,
    wordAudio: true,
    scrollTempo: "sync",
    scrollTempoStrength: 0.03,
    autoScroll: true,
    scrollLineStep: 1,
    tafsirOpen: false,
    tafsirLanguage: language,
    theme: "galaxy",
    opacity: 1,
    calmChrome: true,
    alwaysOnTop: true,
    locked: false,
    coachmarkSeen: false,
    fragileVerses: {},
    masteredVerses: {},
    masteryProfile: "serenity",
    autoMaster: false,
    playlists: [],
    activePlaylistId: null,
    memorizedSurahs: [],
    ambientDecor: false,
    decorMinutes: 0,
    decorDate: "",
    ayahsToday: 0,
    lettersToday: 0,
    srs: {},
    srsEnabled: true,
    srsDailyCap: 15,
    srsPace: "normal",
    reviewLog: {},
  };
}

// ---------------------------------------------------------------- value readers

type Raw = Record<string, unknown>;

export function isPlainObject(v: unknown): v is Raw {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

const isNumber = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const num = (v: unknown, fallback: number) => (isNumber(v) ? v : fallback);
const clamped = (v: unknown, fallback: number, lo: number, hi: number) => clamp(num(v, fallback), lo, hi);
const atLeast = (v: unknown, fallback: number, lo: number) => Math.max(lo, num(v, fallback));
const bool = (v: unknown, fallback: boolean) => (typeof v === "boolean" ? v : fallback);
const text = (v: unknown, fallback: string) => (typeof v === "string" ? v : fallback);
function oneOf<T extends string>(v: unknown, allowed: readonly T[], fallback: T): T {
  return (allowed as readonly unknown[]).includes(v) ? (v as T) : fallback;
}

const randomId = () => globalThis.crypto.randomUUID();

/** The bounds of the numeric settings: the one place that says what each may be. */
export const RANGES = {
  playbackRate: { min: 0.5, max: 2 },
  readerZoom: { min: 0.75, max: 2 },
  scrollTempoStrength: { min: 0.01, max: 0.1 },
  scrollLineStep: { min: 1, max: 3 },
  opacity: { min: 0.1, max: 1 },
  fragileCount: { min: 1, max: 9999 },
  srsDailyCap: { min: 3, max: 100 },
  repeatCount: { min: 1, max: 50 },
  pauseSeconds: { min: 0, max: 5 },
  firstWordsCount: { min: 1, max: 10 },
  srsInterval: { min: 1, max: 365 },
  srsEase: { min: 1.3, max: 2.8 },
} as const;

/** The ease a verse starts its reviews with. */
export const STARTING_EASE = 2.3;

const inRange = (v: unknown, fallback: number, range: { readonly min: number; readonly max: number }) =>
  clamped(v, fallback, range.min, range.max);

export const DAY = /^\d{4}-\d{2}-\d{2}$/;
const REVIEW_LOG_DAYS = 400;

function readSelection(v: unknown): Selection {
  if (!isPlainObject(v)) return { ...DEFAULT_SELECTION };
  switch (v.mode) {
    case "juz":
      return { mode: "juz", juzNumber: clamped(v.juzNumber, 1, 1, 30) };
    case "review": {
      // Keys that name no verse are dropped; a review left with none opens the default passage.
      const verseKeys = Array.isArray(v.verseKeys) ? v.verseKeys.filter(isVerseKey) : [];
      if (verseKeys.length === 0) return { ...DEFAULT_SELECTION };
      return { mode: "review", label: text(v.label, "Révision"), verseKeys };
    }
    case "surah": {
      const fromAyah = atLeast(v.fromAyah, 1, 1);
      return {
        mode: "surah",
        surahNumber: clamped(v.surahNumber, 1, 1, 114),
        fromAyah,
        toAyah: atLeast(v.toAyah, fromAyah, fromAyah),
      };
    }
    default:
      return { ...DEFAULT_SELECTION };
  }
}

function readCount(v: unknown, fallback: number): RepeatCount {
  return v === "infinite" ? "infinite" : inRange(v, fallback, RANGES.repeatCount);
}

function readRepeat(v: unknown): RepeatSettings {
  const r = isPlainObject(v) ? v : {};
  const mode = oneOf(r.mode, ["range", "progressive"] as const, "ayah" as RepeatSettings["mode"]);
  let count = readCount(r.count, 3);
  // The build-up never ends with an infinite count.
  if (mode === "progressive" && count === "infinite") count = 3;
  return {
    mode,
    count,
    rangeCount: readCount(r.rangeCount, 1),
    pauseSeconds: inRange(r.pauseSeconds, 1, RANGES.pauseSeconds),
  };
}

function readPractice(v: unknown): PracticeSettings {
  const p = isPlainObject(v) ? v : {};
  return {
    mode: oneOf(p.mode, ["firstWords", "hidden"] as const, "full" as PracticeSettings["mode"]),
    firstWordsCount: inRange(p.firstWordsCount, 3, RANGES.firstWordsCount),
  };
}

/** A map keyed by verse: entries under a key that names no verse are dropped. */
function readVerseMap<T>(v: unknown, read: (value: Raw) => T | null): Record<string, T> {
  const out: Record<string, T> = {};
  if (!isPlainObject(v)) return out;
  for (const [key, value] of Object.entries(v)) {
    if (!isVerseKey(key) || !isPlainObject(value)) continue;
    const entry = read(value);
    if (entry) out[key] = entry;
  }
  return out;
}

function readSrsRecord(r: Raw): SrsRecord | null {
  if (typeof r.due !== "string" || !DAY.test(r.due) || typeof r.last !== "string" || !DAY.test(r.last)) {
    return null;
  }
  return {
    due: r.due,
    last: r.last,
    interval: inRange(r.interval, RANGES.srsInterval.min, RANGES.srsInterval),
    ease: inRange(r.ease, STARTING_EASE, RANGES.srsEase),
    reps: Math.max(0, Math.floor(num(r.reps, 0))),
    lapses: Math.max(0, Math.floor(num(r.lapses, 0))),
  };
}

function readReviewLog(v: unknown): Record<string, number> {
  if (!isPlainObject(v)) return {};
  const days = Object.entries(v)
    .filter((e): e is [string, number] => DAY.test(e[0]) && isNumber(e[1]) && e[1] > 0)
    .sort((a, b) => (a[0] < b[0] ? 1 : a[0] > b[0] ? -1 : 0))
    .slice(0, REVIEW_LOG_DAYS);
  return Object.fromEntries(days.map(([day, count]) => [day, Math.floor(count)]));
}

function readPlaylists(v: unknown): Playlist[] {
  if (!Array.isArray(v)) return [];
  return v.filter(isPlainObject).map((p) => ({
    id: typeof p.id === "string" ? p.id : randomId(),
    name: text(p.name, "Playlist"),
    items: (Array.isArray(p.items) ? p.items : []).filter(isPlainObject).map((item) => ({
      id: typeof item.id === "string" ? item.id : randomId(),
      selection: readSelection(item.selection),
      label: text(item.label, ""),
    })),
  }));
}

function readMemorized(v: unknown): number[] {
  if (!Array.isArray(v)) return [];
  const seen = new Set<number>();
  for (const n of v) if (Number.isInteger(n) && n >= 1 && n <= 114) seen.add(n);
  return [...seen];
}

/** Builds a complete record from a stored or imported object, field by field. */
export function readSettings(raw: Raw, language: () => Language = () => systemLanguage()): Settings {
  const d = defaultSettings("en");
  const s: Settings = {
    selection: readSelection(raw.selection),
    reciter: isReciterId(raw.reciter) ? raw.reciter : d.reciter,
    playbackRate: inRange(raw.playbackRate, d.playbackRate, RANGES.playbackRate),
    repeat: readRepeat(raw.repeat),
    practice: readPractice(raw.practice),
    displayMode: oneOf(raw.displayMode, ["normal", "minimalist"] as const, "normal"),
    minimalFocusMode: bool(raw.minimalFocusMode, d.minimalFocusMode),
    readerWordByWord: bool(raw.readerWordByWord, d.readerWordByWord),
    glossLang: oneOf(raw.glossLang, ["fr", "en"] as const, "en"),
    readerTranslation: bool(raw.readerTranslation, d.readerTranslation),
    readerZoom: inRange(raw.readerZoom, d.readerZoom, RANGES.readerZoom),
    translationLang: oneOf(raw.translationLang, ["fr", "en"] as const, "fr"),
    tajweedColors: bool(raw.tajweedColors, d.tajweedColors),
    latinAyahNumbers: bool(raw.latinAyahNumbers, d.latinAyahNumbers),
    wordAudio: bool(raw.wordAudio, d.wordAudio),
    scrollTempo: oneOf(raw.scrollTempo, ["ahead", "sync", "behind"] as const, "sync"),
    scrollTempoStrength: inRange(raw.scrollTempoStrength, d.scrollTempoStrength, RANGES.scrollTempoStrength),
    autoScroll: bool(raw.autoScroll, d.autoScroll),
    scrollLineStep: clamp(
      Math.round(num(raw.scrollLineStep, d.scrollLineStep)),
      RANGES.scrollLineStep.min,
      RANGES.scrollLineStep.max,
    ),
    tafsirOpen: bool(raw.tafsirOpen, d.tafsirOpen),
    tafsirLanguage:
      raw.tafsirLanguage === "fr" || raw.tafsirLanguage === "en" ? raw.tafsirLanguage : language(),
    theme: oneOf(raw.theme, ["galaxy", "rawda", "parchemin", "contrast"] as const, "galaxy"),
    opacity: inRange(raw.opacity, d.opacity, RANGES.opacity),
    calmChrome: bool(raw.calmChrome, d.calmChrome),
    alwaysOnTop: bool(raw.alwaysOnTop, d.alwaysOnTop),
    locked: false,
    coachmarkSeen: bool(raw.coachmarkSeen, d.coachmarkSeen),
    fragileVerses: readVerseMap(raw.fragileVerses, (r) => ({
      markedAt: text(r.markedAt, ""),
      count: inRange(r.count, 1, RANGES.fragileCount),
    })),
    masteredVerses: readVerseMap(raw.masteredVerses, (r) => ({ masteredAt: text(r.masteredAt, "") })),
    masteryProfile: oneOf(raw.masteryProfile, ["serenity", "excellence"] as const, "serenity"),
    autoMaster: bool(raw.autoMaster, d.autoMaster),
    playlists: readPlaylists(raw.playlists),
    activePlaylistId: typeof raw.activePlaylistId === "string" ? raw.activePlaylistId : null,
    memorizedSurahs: readMemorized(raw.memorizedSurahs),
    ambientDecor: bool(raw.ambientDecor, d.ambientDecor),
    decorMinutes: atLeast(raw.decorMinutes, 0, 0),
    decorDate: text(raw.decorDate, ""),
    ayahsToday: atLeast(raw.ayahsToday, 0, 0),
    lettersToday: atLeast(raw.lettersToday, 0, 0),
    srs: readVerseMap(raw.srs, readSrsRecord),
    srsEnabled: bool(raw.srsEnabled, d.srsEnabled),
    srsDailyCap: clamp(
      Math.round(num(raw.srsDailyCap, d.srsDailyCap)),
      RANGES.srsDailyCap.min,
      RANGES.srsDailyCap.max,
    ),
    srsPace: oneOf(raw.srsPace, ["tight", "normal", "relaxed"] as const, "normal"),
    reviewLog: readReviewLog(raw.reviewLog),
  };
  if (isVerseKey(raw.currentVerseKey)) s.currentVerseKey = raw.currentVerseKey;
  return s;
}

/** The record as a plain object with members in field order; an unset verse key is left out. */
export function settingsObject(s: Settings): Raw {
  const out: Raw = {};
  for (const field of SETTINGS_FIELDS) {
    if (s[field] !== undefined) out[field] = s[field];
  }
  return out;
}
