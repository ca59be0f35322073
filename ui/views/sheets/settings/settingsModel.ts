// The settings sheet: its sections, labels and option lists, the rules that
// tie some controls together, and the backup file's name and messages.
import { createReadable, type Writable } from "../../../model/readable";
import {
  RANGES,
  type RepeatCount,
  type RepeatSettings,
  type Settings,
} from "../../../model/record/studyRecord";

export const SETTINGS_TITLE = "Paramètres";

export const SECTIONS = {
  recitation: "Récitation",
  display: "Affichage & lecture",
  appearance: "Apparence",
  tools: "Outils",
  data: "Données",
} as const;

export interface Option<V> {
  value: V;
  label: string;
}

export const REPEAT_MODES: readonly Option<RepeatSettings["mode"]>[] = [
  { value: "ayah", label: "Chaque verset" },
  { value: "range", label: "Tout le passage" },
  { value: "progressive", label: "Progressif" },
];

const times = (values: number[]): Option<RepeatCount>[] => [
  ...values.map((v) => ({ value: v, label: `×${v}` })),
  { value: "infinite", label: "∞" },
];

/** "Fois": no endless count in progressive mode. */
export function countOptions(mode: RepeatSettings["mode"]): Option<RepeatCount>[] {
  const all = times([1, 2, 3, 5, 7, 10, 20]);
  return mode === "progressive" ? all.filter((o) => o.value !== "infinite") : all;
}

export const RANGE_COUNT_OPTIONS: readonly Option<RepeatCount>[] = times([1, 2, 3, 5, 7, 10]);

export const SCROLL_TEMPOS: readonly Option<Settings["scrollTempo"]>[] = [
  { value: "ahead", label: "En avance (texte devant le récitateur)" },
  { value: "sync", label: "Synchronisé (calé sur le récitateur)" },
  { value: "behind", label: "En retard (texte derrière le récitateur)" },
];

const lineSteps = (from: number, to: number): Option<number>[] =>
  Array.from({ length: to - from + 1 }, (_, i) => from + i).map((n) => ({
    value: n,
    label: n === 1 ? "1 ligne récitée" : `${n} lignes récitées`,
  }));

export const SCROLL_STEPS: readonly Option<number>[] = lineSteps(
  RANGES.scrollLineStep.min,
  RANGES.scrollLineStep.max,
);

export const DISPLAY_MODES: readonly Option<Settings["displayMode"]>[] = [
  { value: "minimalist", label: "Minimaliste" },
  { value: "normal", label: "Normal" },
];

export const PRACTICE_MODES: readonly Option<Settings["practice"]["mode"]>[] = [
  { value: "full", label: "Texte complet" },
  { value: "firstWords", label: "Premiers mots" },
  { value: "hidden", label: "Masqué" },
];

export const GLOSS_LANGS: readonly Option<Settings["glossLang"]>[] = [
  { value: "en", label: "Anglais" },
  { value: "fr", label: "Français" },
];

export const TRANSLATION_LANGS: readonly Option<Settings["translationLang"]>[] = [
  { value: "fr", label: "Français" },
  { value: "en", label: "Anglais" },
];

export const LABELS = {
  reciter: "Récitateur",
  speed: (rate: number) => `Vitesse — ${rate.toFixed(2)}×`,
  wordAudio: "Audio au mot (clic sur un mot pour l'écouter)",
  repeat: "Répéter",
  count: "Fois",
  rangeCount: "Passage",
  pause: (seconds: number) => `Pause — ${String(seconds)}s`,
  scrollTempo: "Tempo de défilement (suivi du récitateur)",
  strength: (s: number) => `Amplitude du décalage (${Math.round(s * 100)}%)`,
  autoScroll: "Défilement automatique pendant la récitation (mode normal)",
  scrollLineStep: "Défiler toutes les",
  displayMode: "Mode d'affichage",
  practice: "Voile du texte",
  firstWords: (n: number) => `Mots visibles — ${n}`,
  glossLang: "Langue mot-à-mot",
  translationLang: "Langue traduction",
  tajweed: "Couleurs tajwid (madd, ghunnah, idgham, iqlab, ikhfa, izhar, qalqalah)",
  latinAyahNumbers: "Chiffres occidentaux dans le sceau d'ayah",
  theme: "Thème",
  opacity: (o: number) => `Opacité — ${Math.round(o * 100)}%`,
  calmChrome: "Chrome lanterne (les contrôles s'effacent après 5 s)",
  alwaysOnTop: "Épingler la fenêtre au-dessus des autres",
  ambientDecor:
    "Lumière progressive — l'ambiance se réchauffe selon ton temps de lecture du jour (lecture silencieuse ou avec récitateur)",
  review: "Révision",
  playlists: "Playlists",
  help: "Aide & raccourcis",
  exportData: "Exporter mes données",
  importData: "Importer",
  download: "Téléchargement hors ligne",
} as const;

/** Sliders: the record's bounds and each slider's step. */
export const SLIDERS = {
  playbackRate: { ...RANGES.playbackRate, step: 0.05 },
  pauseSeconds: { ...RANGES.pauseSeconds, step: 0.5 },
  scrollTempoStrength: { ...RANGES.scrollTempoStrength, step: 0.01 },
  firstWordsCount: { ...RANGES.firstWordsCount, step: 1 },
  opacity: { ...RANGES.opacity, step: 0.05 },
} as const;

/**
 * The whole repeat record after one control changed. Progressive repetition
 * cannot be endless, so choosing it with "∞" falls back to three.
 */
export function repeatPatch(
  current: RepeatSettings,
  change: Partial<RepeatSettings>,
): { repeat: RepeatSettings } {
  const repeat = { ...current, ...change };
  if (repeat.mode === "progressive" && repeat.count === "infinite") repeat.count = 3;
  return { repeat };
}

/** A slider's value, snapped to its step (sliders report floats like 1.1500000000000001). */
export function snap(value: number, step: number): number {
  const decimals = Math.max(0, -Math.floor(Math.log10(step)) + 1);
  return Number((Math.round(value / step) * step).toFixed(decimals));
}

/** Select values are texts; repeat counts are numbers or "infinite". */
export function readCount(value: string): RepeatCount {
  return value === "infinite" ? "infinite" : Number(value);
}

// ------------------------------------------------------------------ backup

export const BACKUP_TYPE = "application/json";
export const BACKUP_ACCEPT = "application/json,.json";

/** The backup's file name, dated by the UTC day of the export. */
export function backupFileName(at: Date): string {
  return `nurvela-sauvegarde-${at.toISOString().slice(0, 10)}.json`;
}

export const STATUS = {
  exported: "Sauvegarde exportée.",
  restored: "Réglages et données restaurés.",
  invalid: "Fichier invalide — rien n'a changé.",
  exportFailed: "Échec de l'export — aucun fichier écrit.",
  unsaved: "Restauration impossible : l'enregistrement a échoué — rien n'a changé.",
} as const;

/** Asked before a restore replaces the progress the record holds. */
export const RESTORE_CONFIRM = {
  question:
    "Ce fichier remplacera toute ta progression actuelle (marques, révisions, playlists). Continuer ?",
  replace: "Remplacer",
  cancel: "Annuler",
} as const;

type BackupStatus = (typeof STATUS)[keyof typeof STATUS] | null;

/** Whether a backup message reports a failure (drawn in the error colour). */
export function isFailureStatus(status: BackupStatus): boolean {
  return status === STATUS.invalid || status === STATUS.exportFailed || status === STATUS.unsaved;
}

/** The sheet's one piece of state that outlives it: the last export or import message. */
export interface StatusHolder extends Writable<BackupStatus> {
  get(): BackupStatus;
}

export function createStatusHolder(): StatusHolder {
  const status = createReadable<BackupStatus>(null);
  return { ...status, get: status.getState };
}
