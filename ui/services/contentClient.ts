// The page's client of the word-by-word content store: its status, one
// non-forced synchronisation per start, and per surah the stored words merged
// with the two verse translations. Nothing fails towards the caller: every
// failure is the not-ready status or an empty map; a surah file that cannot
// be read still gives its translation lines, and failed translations are
// asked again after a wait that grows with each failure. Outside the host
// nothing is sent.
import type { CommandClient, ContentStatus } from "./commands";
import type { TranslationClient } from "./translationClient";

interface WordEntry {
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

const NOT_READY: Readonly<ContentStatus> = Object.freeze({ ready: false, syncedAt: 0 });

export interface ContentClient {
  loadContentStatus(): Promise<ContentStatus>;
  syncContent(force?: boolean): Promise<ContentStatus>;
  readSuraContentText(surah: number): Promise<string | null>;
  clearSuraContentCache(): void;
  /** The stored words of a surah alone, translations left empty: shown before the translations come. */
  loadSuraWords(surah: number): Promise<SurahContent>;
  loadSuraContent(surah: number): Promise<SurahContent>;
  /**
   * Milliseconds until a surah whose translations failed may be asked again
   * (0: now); null when nothing is missing. Each failure doubles the wait.
   */
  translationRetryIn(surah: number): number | null;
}

/** The first wait after a failed translation, and the longest. */
const TRANSLATION_RETRY_MS = { first: 5_000, max: 300_000 } as const;

/** The ayah number written after the first colon of a verse key; NaN without one. */
function ayahOf(key: string): number {
  const i = key.indexOf(":");
  if (i < 0) return Number.NaN;
  const j = key.indexOf(":", i + 1);
  return Number(key.slice(i + 1, j < 0 ? undefined : j));
}

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === "object" && v !== null && !Array.isArray(v);

/** The stored surah file read; null when it holds no usable entry (missing, empty, corrupt). */
function parseStored(text: string | null): SurahContent | null {
  if (text === null || text === "") return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isObject(parsed)) return null;
  const map: SurahContent = {};
  for (const [key, entry] of Object.entries(parsed)) {
    if (!isObject(entry) || !Array.isArray(entry.w)) continue;
    map[key] = { w: entry.w as WordEntry[], en: "", fr: "" };
  }
  return Object.keys(map).length > 0 ? map : null;
}

export function createContentClient(
  commands: CommandClient,
  translations: TranslationClient,
  now: () => number = () => Date.now(),
): ContentClient {
  const cache = new Map<number, Promise<SurahContent>>();
  const words = new Map<number, Promise<SurahContent | null>>();
  // Surahs whose translations failed: when they may be asked again, and how many times they failed.
  const missing = new Map<number, { at: number; failures: number }>();
  let clears = 0;

  const storedWords = (surah: number): Promise<SurahContent | null> => {
    const held = words.get(surah);
    if (held) return held;
    const built = clears;
    const request = client.readSuraContentText(surah).then((text) => {
      const map = parseStored(text);
      // Without stored words the store is read again at the next call.
      if (!map && built === clears) words.delete(surah);
      return map;
    });
    words.set(surah, request);
    return request;
  };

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
      words.clear();
      clears++;
    },
    async loadSuraWords(surah) {
      const map = await storedWords(surah);
      return map ?? {};
    },
    translationRetryIn(surah) {
      const m = missing.get(surah);
      return m ? Math.max(0, m.at - now()) : null;
    },
    loadSuraContent(surah) {
      const held = cache.get(surah);
      const m = missing.get(surah);
      // A surah whose translations failed is built again once its wait is over.
      if (held && !(m && m.at <= now())) return held;
      // Only this build's own entry: once the cache has been cleared, the
      // entry may belong to a newer build.
      const built = clears;
      const drop = () => {
        if (built === clears && cache.get(surah) === request) cache.delete(surah);
      };
      const request = (async (): Promise<SurahContent> => {
        try {
          const [stored, en, fr] = await Promise.all([
            storedWords(surah),
            translations.loadResourceSura("english_saheeh", surah),
            translations.loadResourceSura("french_montada", surah),
          ]);
          // Without stored words the store is read again at the next call.
          if (!stored) drop();
          if (commands.insideShell() && (en.size === 0 || fr.size === 0)) {
            const failures = (missing.get(surah)?.failures ?? 0) + 1;
            const wait = Math.min(TRANSLATION_RETRY_MS.max, TRANSLATION_RETRY_MS.first * 2 ** (failures - 1));
            missing.set(surah, { at: now() + wait, failures });
          } else {
            missing.delete(surah);
          }
          const map: SurahContent = {};
          if (stored) {
            for (const [key, entry] of Object.entries(stored)) {
              const ayah = ayahOf(key);
              map[key] = { w: entry.w, en: en.get(ayah) ?? "", fr: fr.get(ayah) ?? "" };
            }
          } else {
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
