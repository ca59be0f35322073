// What the tafsir panel says: its title and which body it shows.
import type { Verse } from "../../model/quran/corpus";
import type { TafsirResult } from "../../services/translationClient";

export const TAFSIR_TEXTS = {
  label: "Tafsir du verset courant",
  defaultTitle: "Tafsir Al-Mukhtasar",
  languageGroup: "Langue du tafsir",
  close: "Fermer le tafsir (T)",
  loading: "Chargement…",
  offline: "Tafsir indisponible hors ligne pour ce verset.",
  none: "Pas de tafsir pour ce verset.",
} as const;

/** The title's resource name (remote text, drawn isolated) and the verse it is for. */
export function tafsirTitleParts(
  result: TafsirResult | null,
  verse: Verse | null,
): { name: string; verseKey: string | null } {
  return { name: result?.resourceName || TAFSIR_TEXTS.defaultTitle, verseKey: verse?.verseKey ?? null };
}

export function tafsirTitle(result: TafsirResult | null, verse: Verse | null): string {
  const { name, verseKey } = tafsirTitleParts(result, verse);
  return verseKey ? `${name} · ${verseKey}` : name;
}

type TafsirBody = { kind: "notice"; text: string } | { kind: "text"; text: string };

export function tafsirBody(result: TafsirResult | null, loading: boolean): TafsirBody {
  if (loading) return { kind: "notice", text: TAFSIR_TEXTS.loading };
  if (result?.error) return { kind: "notice", text: TAFSIR_TEXTS.offline };
  if (!result || result.text === "") return { kind: "notice", text: TAFSIR_TEXTS.none };
  return { kind: "text", text: result.text };
}
