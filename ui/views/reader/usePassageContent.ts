// The word-by-word content of the passage's surahs and the credit line of the
// chosen translation, asked of the service clients whenever the set of surahs
// changes or content becomes available. Each surah's stored words show as soon
// as they are read; its translations join them when the service answers.
// Translations that failed are asked again at the next verse change or when
// the content client's wait is over. Answers for an earlier passage are dropped.
import { useEffect, useMemo, useRef, useState } from "react";
import type { App } from "../../app/createApp";
import type { Verse } from "../../model/quran/corpus";
import type { Language } from "../../model/record/studyRecord";
import { creditTranslation, EMPTY_CONTENT, type VerseContent, type VerseContentMap } from "./verseContent";

type SurahEntries = Record<string, VerseContent>;

function merged(parts: readonly (SurahEntries | null)[]): VerseContentMap {
  const map = new Map<string, VerseContent>();
  for (const part of parts) if (part) for (const [key, entry] of Object.entries(part)) map.set(key, entry);
  return map.size === 0 ? EMPTY_CONTENT : map;
}

export function usePassageContent(
  app: Pick<App, "content" | "translations">,
  verses: readonly Verse[],
  available: boolean,
  translationLang: Language,
  currentVerseKey: string | null = null,
): { content: VerseContentMap; credit: string | null } {
  const surahKey = useMemo(() => [...new Set(verses.map((v) => v.surahNumber))].join(","), [verses]);
  const [content, setContent] = useState<VerseContentMap>(EMPTY_CONTENT);
  const [credit, setCredit] = useState<string | null>(null);
  // Bumped to ask again for translations that failed.
  const [attempt, setAttempt] = useState(0);
  const incomplete = useRef(false);

  useEffect(() => {
    if (incomplete.current) setAttempt((n) => n + 1);
  }, [currentVerseKey]);

  useEffect(() => {
    let live = true;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const surahs = surahKey === "" ? [] : surahKey.split(",").map(Number);
    const parts: (SurahEntries | null)[] = surahs.map(() => null);
    const complete = surahs.map(() => false);
    const show = () => {
      if (live) setContent(merged(parts));
    };
    surahs.forEach((surah, i) => {
      void app.content.loadSuraWords(surah).then((words) => {
        if (!live || complete[i] || Object.keys(words).length === 0) return;
        parts[i] = words;
        show();
      });
    });
    void Promise.all(
      surahs.map((surah, i) =>
        app.content.loadSuraContent(surah).then((full) => {
          complete[i] = true;
          parts[i] = full;
          show();
        }),
      ),
    ).then(() => {
      if (!live) return;
      const waits = surahs.map((s) => app.content.translationRetryIn(s)).filter((w) => w !== null);
      incomplete.current = waits.length > 0;
      // The first surah whose wait is over asks again; the others answer from the cache until theirs is.
      if (waits.length > 0)
        timer = setTimeout(() => setAttempt((n) => n + 1), Math.min(...(waits as number[])) + 50);
    });
    return () => {
      live = false;
      if (timer !== null) clearTimeout(timer);
    };
  }, [app.content, surahKey, available, attempt]);

  useEffect(() => {
    let live = true;
    void app.translations.resourceCredit(creditTranslation(translationLang)).then((line) => {
      if (live) setCredit(line);
    });
    return () => {
      live = false;
    };
  }, [app.translations, translationLang, attempt]);

  return { content, credit };
}
