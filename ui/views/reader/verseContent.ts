// The per-surah word-by-word content as the interlinear list reads it. The
// content client fills these maps; until then every row shows plain text.
import type { Language } from "../../model/record/studyRecord";

export interface ContentWord {
  ar: string;
  en: string;
  fr?: string;
}

export interface VerseContent {
  w: ContentWord[];
  en: string;
  fr: string;
}

/** Verse key → entry, for every surah of the passage that has answered. */
export type VerseContentMap = ReadonlyMap<string, VerseContent>;

export const EMPTY_CONTENT: VerseContentMap = new Map();

/** French gloss, or the English one when the word has no French gloss at all. */
export function glossOf(word: ContentWord, glossLang: Language): string {
  if (glossLang === "fr" && word.fr !== undefined) return word.fr;
  return word.en;
}

export function translationOf(entry: VerseContent | undefined, translationLang: Language): string | null {
  if (!entry) return null;
  return (translationLang === "en" ? entry.en : entry.fr) ?? "";
}

/** The translation whose credit line is shown under the list. */
export function creditTranslation(translationLang: Language): "english_saheeh" | "french_montada" {
  return translationLang === "en" ? "english_saheeh" : "french_montada";
}
