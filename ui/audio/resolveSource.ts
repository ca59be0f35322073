// Turns a verse or a word into an address the audio output can load: inside
// the shell the host caches the file and we play the local copy.
import type { Verse } from "../model/quran/corpus";
import { verseAudioUrl, wordAudioUrl } from "./audioUrls";
import type { AudioShell } from "./audioShell";

/** How the host should treat one caching request. */
export interface SourceRequest {
  /** Requests of one lane replace each other in the host: an earlier one still waiting or running is dropped. */
  lane?: string;
  /** The cached copy could not be played: the host drops it and fetches the file again. */
  refresh?: boolean;
}

function requestArgs(request: SourceRequest): SourceRequest {
  const out: SourceRequest = {};
  if (request.lane) out.lane = request.lane;
  if (request.refresh) out.refresh = true;
  return out;
}

function cachedPath(result: unknown): string {
  const path = (result as { path?: unknown } | null)?.path;
  if (typeof path !== "string" || path === "") throw new Error("reponse de cache sans chemin");
  return path;
}

export async function resolveVerseSource(
  reciterId: string,
  verse: Pick<Verse, "surahNumber" | "ayahNumber">,
  shell: AudioShell,
  request: SourceRequest = {},
): Promise<string> {
  const url = verseAudioUrl(reciterId, verse.surahNumber, verse.ayahNumber, await shell.audioHosts());
  if (!shell.insideShell()) return url;
  const result = await shell.invoke("cache_verse_audio", {
    reciter: reciterId,
    surah: verse.surahNumber,
    ayah: verse.ayahNumber,
    url,
    ...requestArgs(request),
  });
  return shell.localFileUrl(cachedPath(result));
}

export async function resolveWordSource(
  surah: number,
  ayah: number,
  position: number,
  shell: AudioShell,
  request: SourceRequest = {},
): Promise<string> {
  const url = wordAudioUrl(surah, ayah, position, await shell.audioHosts());
  if (!shell.insideShell()) return url;
  const result = await shell.invoke("cache_word_audio", {
    surah,
    ayah,
    word: position,
    url,
    ...requestArgs(request),
  });
  return shell.localFileUrl(cachedPath(result));
}
