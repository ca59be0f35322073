// The word-by-word content of the passage's surahs and the credit line of the
// chosen translation, asked of the service clients whenever the set of surahs
// changes or content becomes available. Answers for an earlier passage are dropped.
import { useEffect, useMemo, useState } from "react";
import type { App } from "../../app/createApp";
import type { Verse } from "../../model/quran/corpus";
import type { Language } from "../../model/record/studyRecord";
import { creditTranslation, EMPTY_CONTENT, type VerseContentMap } from "./verseContent";

export function usePassageContent(
  app: Pick<App, "content" | "translations">,
  verses: readonly Verse[],
  available: boolean,
  translationLang: Language,
): { content: VerseContentMap; credit: string | null } {
  const surahKey = useMemo(() => [...new Set(verses.map((v) => v.surahNumber))].join(","), [verses]);
  const [content, setContent] = useState<VerseContentMap>(EMPTY_CONTENT);
  const [credit, setCredit] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    const surahs = surahKey === "" ? [] : surahKey.split(",").map(Number);
    void Promise.all(surahs.map((s) => app.content.loadSuraContent(s))).then((maps) => {
      if (!live) return;
      const merged = new Map<string, VerseContentMap extends ReadonlyMap<string, infer V> ? V : never>();
      for (const map of maps) for (const [key, entry] of Object.entries(map)) merged.set(key, entry);
      setContent(merged.size === 0 ? EMPTY_CONTENT : merged);
    });
    return () => {
      live = false;
    };
  }, [app.content, surahKey, available]);

  useEffect(() => {
    let live = true;
    void app.translations.resourceCredit(creditTranslation(translationLang)).then((line) => {
      if (live) setCredit(line);
    });
    return () => {
      live = false;
    };
  }, [app.translations, translationLang]);

  return { content, credit };
}
