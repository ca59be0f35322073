// Remote addresses of verse and word recitations.
import { DEFAULT_AUDIO_HOSTS, MIRROR_PREFIX, reciterEntry, type AudioHosts } from "./reciters";

const pad3 = (n: number) => String(n).padStart(3, "0");

/** 2:255 → "002255.mp3". */
export function verseFileName(surah: number, ayah: number): string {
  return `${pad3(surah)}${pad3(ayah)}.mp3`;
}

export function verseAudioUrl(
  reciterId: string,
  surah: number,
  ayah: number,
  hosts: AudioHosts = DEFAULT_AUDIO_HOSTS,
): string {
  const { path } = reciterEntry(reciterId);
  const file = verseFileName(surah, ayah);
  if (path.startsWith(MIRROR_PREFIX)) {
    return `https://${hosts.mirror}/everyayah/${path.slice(MIRROR_PREFIX.length)}/${file}`;
  }
  return `https://${hosts.verse}/${path}/${file}`;
}

export function wordAudioUrl(
  surah: number,
  ayah: number,
  position: number,
  hosts: AudioHosts = DEFAULT_AUDIO_HOSTS,
): string {
  return `https://${hosts.word}/wbw/${pad3(surah)}_${pad3(ayah)}_${pad3(position)}.mp3`;
}
