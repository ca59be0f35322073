// The page's client of the word-by-word content store: its status, one
// non-forced synchronisation per start, and per surah the stored words merged
// with the two verse translations. Nothing fails towards the caller: every
// failure is the not-ready status or an empty map. Outside the host nothing is sent.
import type { CommandClient, ContentStatus } from "./commands";
import type { TranslationClient } from "./translationClient";

export interface WordEntry {
  ar: string;
  en: string;
  fr: string;
}

export interface VerseContent {
  w: WordEntry[];
  en: string;
  fr: string;
}

/** Verse key S:A → content, for one surah. */
export type SurahContent = Record<string, VerseContent>;

export const NOT_READY: Readonly<ContentStatus> = Object.freeze({ ready: false, syncedAt: 0 });

export interface ContentClient {
  loadContentStatus(): Promise<ContentStatus>;
  syncContent(force?: boolean): Promise<ContentStatus>;
  readSuraContentText(surah: number): Promise<string | null>;
  clearSuraContentCache(): void;
  loadSuraContent(surah: number): Promise<SurahContent>;
}

/** The ayah number written after the first colon of a verse key; NaN without one. */
function ayahOf(key: string): number {
  const i = key.indexOf(":");
  if (i < 0) return Number.NaN;
  const j = key.indexOf(":", i + 1);
  return Number(key.slice(i + 1, j < 0 ? undefined : j));
}

export function createContentClient(commands: CommandClient, translations: TranslationClient): ContentClient {
  const cache = new Map<number, Promise<SurahContent>>();
  let clears = 0;

  const client: ContentClient = {
    async loadContentStatus() {
      if (!commands.insideShell()) return { ...NOT_READY };
      try {
        return await commands.invoke("content_status");
      } catch {
        return { ...NOT_READY };
      }
    },
    async syncContent(force = false) {
      if (!commands.insideShell()) return { ...NOT_READY };
      try {
        return await commands.invoke("sync_content", { force });
      } catch {
        return client.loadContentStatus();
      }
    },
    async readSuraContentText(surah) {
      if (!commands.insideShell()) return null;
      try {
        return await commands.invoke("read_content_sura", { sura: surah });
      } catch {
        return null;
      }
    },
    clearSuraContentCache() {
      cache.clear();
      clears++;
    },
    loadSuraContent(surah) {
      const held = cache.get(surah);
      if (held) return held;
      // Only this build's own entry: once the cache has been cleared, the
      // entry may belong to a newer build.
      const built = clears;
      const drop = () => {
        if (built === clears) cache.delete(surah);
      };
      const request = (async (): Promise<SurahContent> => {
        try {
          const [text, en, fr] = await Promise.all([
            client.readSuraContentText(surah),
            translations.loadResourceSura("english_saheeh", surah),
            translations.loadResourceSura("french_montada", surah),
          ]);
          const stored = text !== null && text !== "";
          // Without stored words the store is read again at the next call.
          if (!stored) drop();
          const map: SurahContent = stored ? (JSON.parse(text) as SurahContent) : {};
          for (const [key, entry] of Object.entries(map)) {
            const ayah = ayahOf(key);
            entry.en = en.get(ayah) ?? "";
            entry.fr = fr.get(ayah) ?? "";
          }
          if (!stored) {
            const ayahs = [...new Set([...en.keys(), ...fr.keys()])].sort((a, b) => a - b);
            for (const ayah of ayahs) {
              map[`${surah}:${ayah}`] = { w: [], en: en.get(ayah) ?? "", fr: fr.get(ayah) ?? "" };
            }
          }
          return map;
        } catch {
          drop();
          return {};
        }
      })();
      cache.set(surah, request);
      return request;
    },
  };
  return client;
}
