// The page's client of the translation proxy: per surah, two translations and
// two tafsir as maps ayah → text, kept for the page's life; the credit line of
// each resource with its current version; the tafsir lookup with its fallback
// to the other language. Outside the host every answer is empty and nothing is sent.
import type { CommandClient } from "./commands";

export type ResourceKey = "english_saheeh" | "french_montada" | "french_mokhtasar" | "english_mokhtasar";
type TafsirLanguage = "fr" | "en";

const RESOURCES: Readonly<Record<ResourceKey, { kind: "translation" | "tafsir"; description: string }>> = {
  english_saheeh: { kind: "translation", description: "Saheeh International, Noor International Center" },
  french_montada: {
    kind: "translation",
    description: "Traduction française, Noor International Center / Montada",
  },
  french_mokhtasar: {
    kind: "tafsir",
    description: "Al-Mukhtasar fi Tafsir al-Quran al-Karim (FR), Centre Tafsir",
  },
  english_mokhtasar: {
    kind: "tafsir",
    description: "Al-Mukhtasar fi Tafsir al-Quran al-Karim (EN), Centre Tafsir",
  },
};

const TAFSIR_KEYS: Readonly<Record<TafsirLanguage, ResourceKey>> = {
  fr: "french_mokhtasar",
  en: "english_mokhtasar",
};

/** The translation service as named in credit lines. */
const SERVICE_SITE_NAME = "QuranEnc.com";
const TAFSIR_FALLBACK_NAME = "Al-Mukhtasar";

export type SurahMap = ReadonlyMap<number, string>;
type VersionsMap = ReadonlyMap<string, string>;

export interface TafsirResult {
  text: string;
  resourceName: string;
  error: boolean;
}

export interface TranslationClient {
  loadResourceSura(key: ResourceKey, surah: number): Promise<SurahMap>;
  loadResourceVersions(): Promise<VersionsMap>;
  resourceCredit(key: ResourceKey): Promise<string>;
  lookupTafsir(surah: number, ayah: number, language?: TafsirLanguage): Promise<TafsirResult>;
}

// C0 controls except tab, line feed and carriage return.
// eslint-disable-next-line no-control-regex
const CONTROLS = /[\u0000-\u0008\u000B\u000C\u000E-\u001F]/g;

export function cleanResourceText(text: string): string {
  return text.replace(CONTROLS, "").trim();
}

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === "object" && v !== null && !Array.isArray(v);

/** Ayah → cleaned text from one surah answer; blank ayahs left out, a repeated ayah's later record wins. */
export function parseSurahAnswer(text: string): Map<number, string> {
  const answer: unknown = JSON.parse(text);
  const records = isObject(answer) && Array.isArray(answer.result) ? answer.result : [];
  const map = new Map<number, string>();
  for (const r of records) {
    if (!isObject(r)) continue;
    const ayah = Number(r.aya);
    const line = cleanResourceText(
      r.translation === undefined || r.translation === null ? "" : String(r.translation),
    );
    if (Number.isFinite(ayah) && line !== "") map.set(ayah, line);
  }
  return map;
}

/** key → version from the version-list answer: its first array member, in member order. */
export function parseVersions(text: string): Map<string, string> {
  const answer: unknown = JSON.parse(text);
  const map = new Map<string, string>();
  if (!isObject(answer)) return map;
  const list = Object.values(answer).find(Array.isArray) ?? [];
  for (const item of list) {
    if (!isObject(item)) continue;
    const key = item.key === undefined || item.key === null ? "" : String(item.key);
    const version = item.version === undefined || item.version === null ? "" : String(item.version);
    if (key !== "" && version !== "") map.set(key, version);
  }
  return map;
}

export function createTranslationClient(commands: CommandClient): TranslationClient {
  const surahs = new Map<string, Promise<SurahMap>>();
  let versions: Promise<VersionsMap> | null = null;

  const client: TranslationClient = {
    loadResourceSura(key, surah) {
      const id = `${key}:${surah}`;
      const held = surahs.get(id);
      if (held) return held;
      const request = (async (): Promise<SurahMap> => {
        if (!commands.insideShell()) return new Map();
        try {
          const map = parseSurahAnswer(await commands.invoke("fetch_quranenc", { key, sura: surah }));
          // Only a map with text is kept; an empty one is asked for again next time.
          if (map.size === 0) surahs.delete(id);
          return map;
        } catch {
          surahs.delete(id);
          return new Map();
        }
      })();
      surahs.set(id, request);
      return request;
    },
    loadResourceVersions() {
      if (versions) return versions;
      const request = (async (): Promise<VersionsMap> => {
        if (!commands.insideShell()) return new Map();
        try {
          const map = parseVersions(await commands.invoke("fetch_quranenc", { key: "", sura: 0 }));
          if (map.size === 0) versions = null;
          return map;
        } catch {
          versions = null;
          return new Map();
        }
      })();
      versions = request;
      return request;
    },
    async resourceCredit(key) {
      const version = (await client.loadResourceVersions()).get(key);
      const line = `${RESOURCES[key].description} · source : ${SERVICE_SITE_NAME}`;
      return version ? `${line} · version ${version}` : line;
    },
    async lookupTafsir(surah, ayah, language = "fr") {
      for (const lang of [language, language === "fr" ? "en" : "fr"] as const) {
        const key = TAFSIR_KEYS[lang];
        const text = (await client.loadResourceSura(key, surah)).get(ayah);
        if (text) return { text, resourceName: await client.resourceCredit(key), error: false };
      }
      return { text: "", resourceName: TAFSIR_FALLBACK_NAME, error: true };
    },
  };
  return client;
}
