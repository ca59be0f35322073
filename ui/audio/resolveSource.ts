// Turns a verse or a word into an address the audio output can load: inside
// the shell the host caches the file and we play the local copy.
import type { Verse } from "../model/quran/corpus";
import { verseAudioUrl, wordAudioUrl } from "./audioUrls";
import type { AudioShell } from "./audioShell";

function cachedPath(result: unknown): string {
  const path = (result as { path?: unknown } | null)?.path;
  if (typeof path !== "string" || path === "") throw new Error("reponse de cache sans chemin");
  return path;
}

export async function resolveVerseSource(
  reciterId: string,
  verse: Pick<Verse, "surahNumber" | "ayahNumber">,
  shell: AudioShell,
): Promise<string> {
  const url = verseAudioUrl(reciterId, verse.surahNumber, verse.ayahNumber, await shell.audioHosts());
  if (!shell.insideShell()) return url;
  const result = await shell.invoke("cache_verse_audio", {
    reciter: reciterId,
    surah: verse.surahNumber,
    ayah: verse.ayahNumber,
    url,
  });
  return shell.localFileUrl(cachedPath(result));
}

export async function resolveWordSource(
  surah: number,
  ayah: number,
  position: number,
  shell: AudioShell,
): Promise<string> {
  const url = wordAudioUrl(surah, ayah, position, await shell.audioHosts());
  if (!shell.insideShell()) return url;
  const result = await shell.invoke("cache_word_audio", { surah, ayah, word: position, url });
  return shell.localFileUrl(cachedPath(result));
}
