// The study model's hot paths over the whole Quran: the mastery atlas (heat of
// every verse and every surah) and today's due list over 6236 scheduled verses.
// Bundled once and run the same way in node and in Chromium.
import { addDays } from "../../ui/model/quran/days";
import { allVerses } from "../../ui/model/quran/corpus";
import { atlasTiles, fadingVerseKeys, type Marks } from "../../ui/model/study/marks";
import { ensureCorpus } from "../../ui/model/quran/quranData";
import type { SrsRecord } from "../../ui/model/record/studyRecord";
import { dueForecast, dueVerseKeys } from "../../ui/model/study/scheduler";
import { measure, type BenchResult } from "../lib/measure";

const TODAY = "2026-03-11";
const NOW = Date.UTC(2026, 2, 11, 12);
const DAY = 86_400_000;

/** A small deterministic generator, so every run and both engines see the same data. */
function random(seed: number) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

/** Every verse marked: mastered at ages up to two years, a third fragile, some scarred. */
function everyVerseMarked(): Marks {
  const rnd = random(7);
  const marks: Marks = { fragileVerses: {}, masteredVerses: {} };
  for (const v of allVerses()) {
    const r = rnd();
    const masteredAt = new Date(NOW - Math.floor(rnd() * 730) * DAY).toISOString();
    if (r < 0.66) marks.masteredVerses[v.verseKey] = { masteredAt };
    if (r > 0.33) {
      const markedAt = new Date(NOW - Math.floor(rnd() * 730) * DAY).toISOString();
      marks.fragileVerses[v.verseKey] = { markedAt, count: 1 + Math.floor(rnd() * 12) };
    }
  }
  return marks;
}

/** A schedule record for every verse, due from 60 days ago to 60 days ahead. */
function everyVerseScheduled(): Record<string, SrsRecord> {
  const rnd = random(11);
  const srs: Record<string, SrsRecord> = {};
  for (const v of allVerses()) {
    const offset = Math.floor(rnd() * 121) - 60;
    srs[v.verseKey] = {
      due: addDays(TODAY, offset),
      last: addDays(TODAY, offset - 5),
      interval: 5,
      ease: 2.3,
      reps: 2,
      lapses: Math.floor(rnd() * 4),
    };
  }
  return srs;
}

export function runStudyBench(runs = 31): BenchResult[] {
  const t0 = performance.now();
  ensureCorpus();
  const corpusMs = performance.now() - t0;
  const marks = everyVerseMarked();
  const srs = everyVerseScheduled();
  return [
    {
      name: "corpus build (once)",
      runs: 1,
      medianMs: corpusMs,
      minMs: corpusMs,
      maxMs: corpusMs,
      check: allVerses().length,
    },
    measure(
      "atlas: heat of 6236 verses and 114 surahs (serenity)",
      runs,
      () => atlasTiles(marks, "serenity", NOW).needsReview,
    ),
    measure(
      "atlas: heat of 6236 verses and 114 surahs (excellence)",
      runs,
      () => atlasTiles(marks, "excellence", NOW).needsReview,
    ),
    measure(
      "atlas: ordered list of fading verses",
      runs,
      () => fadingVerseKeys(marks, "serenity", NOW).length,
    ),
    measure("dueVerseKeys over 6236 records, cap 15", runs, () => dueVerseKeys(srs, TODAY, 15).length),
    measure("dueVerseKeys over 6236 records, no cap", runs, () => dueVerseKeys(srs, TODAY).length),
    measure("dueForecast over 6236 records, 7 days", runs, () => dueForecast(srs, TODAY, 7)[0]),
  ];
}

(globalThis as { runStudyBench?: typeof runStudyBench }).runStudyBench = runStudyBench;
