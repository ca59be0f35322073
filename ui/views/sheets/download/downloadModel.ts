// What the offline download sheet shows: its texts, its scopes as verse
// lists, the coverage badges and the status line.
import { ayahCountOf, versesForSelection, type Surah, type Verse } from "../../../model/quran/corpus";
import type { Playlist } from "../../../model/record/studyRecord";
import type { DownloadRunState, RunOutcome } from "../../../services/downloadRun";
import { coverageState, type CoverageState, type Progress } from "../../../services/offlineDownloads";

export const DOWNLOAD_TITLE = "Téléchargements hors ligne";
export const DOWNLOAD_LABEL = "Gestionnaire de téléchargement hors ligne";

export const TEXT = {
  reciter: "Récitateur",
  wordAudio: "Inclure aussi l'audio des mots isolés",
  selected: "Passage sélectionné — ",
  bySurah: "Par sourate",
  surah: "Sourate",
  byJuz: "Par juz",
  juz: "Juz",
  byPlaylist: "Par playlist",
  playlist: "Playlist",
  noPlaylist: "Aucune playlist enregistrée.",
  whole: "Tout le Coran ",
  download: "Télécharger",
  cancel: "Annuler",
} as const;

export const JUZ_NUMBERS = Array.from({ length: 30 }, (_, i) => i + 1);

export const downloadTitle = (label: string) => `Télécharger : ${label}`;
export const surahOption = (s: Surah) => `${s.number}. ${s.transliteration}`;
export const juzLabel = (n: number) => `Juz ${n}`;
export const surahLabel = (n: number) => `Sourate ${n}`;
export const playlistOption = (p: Playlist) => `${p.name} (${p.items.length})`;
export const playlistLabel = (p: Playlist) => `Playlist « ${p.name} »`;
export const WHOLE_LABEL = "Coran entier";

/** The size a whole-Quran run adds to the disk. */
export const estimate = (wordAudio: boolean) => (wordAudio ? "~2,5 Go" : "~800 Mo");

export const wholeButtonText = (confirming: boolean, wordAudio: boolean) =>
  confirming ? `Confirmer ${estimate(wordAudio)}` : `Tout le Coran (${estimate(wordAudio)})`;

export function surahVerses(surah: number): Verse[] {
  return versesForSelection({ mode: "surah", surahNumber: surah, fromAyah: 1, toAyah: ayahCountOf(surah) });
}

export const juzVerses = (juz: number): Verse[] => versesForSelection({ mode: "juz", juzNumber: juz });

/** The playlist the sheet's id names, else the first one. */
export function chosenPlaylist(playlists: readonly Playlist[], id: string): Playlist | null {
  return playlists.find((p) => p.id === id) ?? playlists[0] ?? null;
}

/** Every item's verses in item order; a verse named twice is fetched once. */
export function playlistVerses(playlist: Playlist | null): Verse[] {
  if (!playlist) return [];
  const seen = new Set<string>();
  const out: Verse[] = [];
  for (const item of playlist.items) {
    for (const v of versesForSelection(item.selection)) {
      if (seen.has(v.verseKey)) continue;
      seen.add(v.verseKey);
      out.push(v);
    }
  }
  return out;
}

interface Badge {
  state: CoverageState;
  /** "versets" or "mots" */
  word: string;
  figures: string;
  title: string;
  full: boolean;
}

export function coverageBadge(kind: "verse" | "word", c: Progress): Badge {
  const figures = `${c.done}/${c.total}`;
  return {
    state: coverageState(c),
    word: kind === "verse" ? "versets" : "mots",
    figures,
    title:
      kind === "verse"
        ? `Audio par verset : ${figures} versets`
        : `Audio des mots isolés : ${figures} versets couverts`,
    full: c.total > 0 && c.done >= c.total,
  };
}

function outcomeMessage(outcome: RunOutcome): string {
  switch (outcome.kind) {
    case "cancelled":
      return `${outcome.label} — annulé (le déjà téléchargé est conservé)`;
    case "failures":
      return `${outcome.failed} échec(s), relance possible`;
    case "diskFull":
      return `Disque plein — ${outcome.failed} échec(s), relance possible une fois de la place libérée`;
    case "error":
      return "Téléchargement impossible";
  }
}

interface StatusLine {
  text: string;
  /** A message (cancel, failures, error) rather than a count. */
  danger: boolean;
}

export function statusLine(run: DownloadRunState): StatusLine | null {
  if (run.outcome) return { text: outcomeMessage(run.outcome), danger: true };
  if (run.running && run.progress) {
    const what = run.phase === "words" ? "Mots " : "Versets ";
    return { text: `${what}${run.progress.done}/${run.progress.total}`, danger: false };
  }
  if (run.summary) {
    const { total, failed } = run.summary;
    return { text: `${total - failed}/${total} prêts`, danger: false };
  }
  return null;
}
