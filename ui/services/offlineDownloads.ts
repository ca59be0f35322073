// Filling the offline audio cache ahead of time: what is already on disk (as
// sets of cache keys), a runner that keeps four caching requests in flight and
// counts their outcomes, and the coverage of a list of verses.
import { verseAudioUrl, wordAudioUrl } from "../audio/audioUrls";
import type { AudioHosts } from "../audio/reciters";
import type { Verse } from "../model/quran/corpus";
import { splitWords, wordRefs } from "../model/quran/words";
import { HostCommandError, type AudioCacheResult, type CommandClient } from "./commands";

const PARALLEL_DOWNLOADS = 4;

const pad3 = (n: number) => String(n).padStart(3, "0");
export const verseCacheKey = (surah: number, ayah: number) => `${pad3(surah)}${pad3(ayah)}`;
export const wordCacheKey = (surah: number, ayah: number, position: number) =>
  `${pad3(surah)}_${pad3(ayah)}_${pad3(position)}`;

export interface Progress {
  done: number;
  total: number;
}

export interface DownloadSummary {
  total: number;
  cached: number;
  downloaded: number;
  failed: number;
  cancelled: boolean;
  /** A file could not be written for want of space: the run stopped there. */
  diskFull: boolean;
}

export interface CancelToken {
  cancelled: boolean;
}

export type CoverageState = "is-none" | "is-partial" | "is-full";

export function coverageState(c: Progress): CoverageState {
  if (c.done === 0) return "is-none";
  return c.done >= c.total ? "is-full" : "is-partial";
}

async function listKeys(commands: CommandClient, ask: () => Promise<string[]>): Promise<Set<string>> {
  if (!commands.insideShell()) return new Set();
  try {
    return new Set(await ask());
  } catch {
    return new Set();
  }
}

export const listCachedVerseKeys = (commands: CommandClient, reciter: string) =>
  listKeys(commands, () => commands.invoke("list_cached_verses", { reciter }));

export const listCachedWordKeys = (commands: CommandClient) =>
  listKeys(commands, () => commands.invoke("list_cached_words"));

type DownloadTask = () => Promise<AudioCacheResult>;

/** The host names a full disk with this cause, whatever the system's language. */
const DISK_FULL_CAUSE = "disque plein";

export function isDiskFull(e: unknown): boolean {
  return e instanceof HostCommandError && e.message.includes(DISK_FULL_CAUSE);
}

/**
 * Runs the tasks with four in flight. Cancelling stops taking new tasks; the
 * ones in flight finish and are counted. A full disk stops it the same way:
 * every later file would fail too.
 */
export async function runDownloadTasks(
  tasks: readonly DownloadTask[],
  onProgress: (p: Progress) => void,
  token: CancelToken,
): Promise<DownloadSummary> {
  const summary: DownloadSummary = {
    total: tasks.length,
    cached: 0,
    downloaded: 0,
    failed: 0,
    cancelled: false,
    diskFull: false,
  };
  let next = 0;
  let finished = 0;
  onProgress({ done: 0, total: tasks.length });
  const worker = async () => {
    while (next < tasks.length) {
      if (token.cancelled) {
        summary.cancelled = true;
        return;
      }
      if (summary.diskFull) return;
      const task = tasks[next++];
      try {
        const result = await task();
        if (result.cached) summary.cached += 1;
        else summary.downloaded += 1;
      } catch (e) {
        summary.failed += 1;
        if (isDiskFull(e)) summary.diskFull = true;
      }
      finished += 1;
      onProgress({ done: finished, total: tasks.length });
    }
  };
  await Promise.all(Array.from({ length: Math.min(PARALLEL_DOWNLOADS, tasks.length) }, worker));
  return summary;
}

/** The words of a verse that have audio (pause marks have none); a leading basmala is 1:1's. */
function positionedRefs(verse: Verse) {
  return wordRefs(verse.surahNumber, verse.ayahNumber, splitWords(verse.text)).filter((r) => r !== null);
}

export function downloadVerseAudio(
  commands: CommandClient,
  hosts: AudioHosts,
  reciter: string,
  verses: readonly Verse[],
  onProgress: (p: Progress) => void,
  token: CancelToken,
): Promise<DownloadSummary> {
  const tasks = verses.map(
    (v) => () =>
      commands.invoke("cache_verse_audio", {
        reciter,
        surah: v.surahNumber,
        ayah: v.ayahNumber,
        url: verseAudioUrl(reciter, v.surahNumber, v.ayahNumber, hosts),
      }),
  );
  return runDownloadTasks(tasks, onProgress, token);
}

export function downloadWordAudio(
  commands: CommandClient,
  hosts: AudioHosts,
  verses: readonly Verse[],
  onProgress: (p: Progress) => void,
  token: CancelToken,
): Promise<DownloadSummary> {
  const tasks = verses.flatMap((v) =>
    positionedRefs(v).map(
      (r) => () =>
        commands.invoke("cache_word_audio", {
          surah: r.surah,
          ayah: r.ayah,
          word: r.position,
          url: wordAudioUrl(r.surah, r.ayah, r.position, hosts),
        }),
    ),
  );
  return runDownloadTasks(tasks, onProgress, token);
}

export function verseCoverage(verses: readonly Verse[], cached: ReadonlySet<string>): Progress {
  let done = 0;
  for (const v of verses) if (cached.has(verseCacheKey(v.surahNumber, v.ayahNumber))) done++;
  return { done, total: verses.length };
}

// Splitting every verse again each time a set changes would cost the whole
// Quran's words; the corpus keeps its verse objects, so remember per verse.
const wordKeysOfVerse = new WeakMap<Verse, readonly string[]>();
function wordKeys(v: Verse): readonly string[] {
  let keys = wordKeysOfVerse.get(v);
  if (!keys) {
    keys = positionedRefs(v).map((r) => wordCacheKey(r.surah, r.ayah, r.position));
    wordKeysOfVerse.set(v, keys);
  }
  return keys;
}

/** A verse is covered when it has words and every one of their files is on disk. */
export function wordCoverage(verses: readonly Verse[], cached: ReadonlySet<string>): Progress {
  let done = 0;
  for (const v of verses) {
    const keys = wordKeys(v);
    if (keys.length > 0 && keys.every((k) => cached.has(k))) done++;
  }
  return { done, total: verses.length };
}
