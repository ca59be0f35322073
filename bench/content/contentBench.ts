// The content client's per-surah build for surah 2 (286 verses, about 6000
// words): parsing the stored surah file as the host hands it over and merging
// the two verse translations into it. The host and the translation client are
// stand-ins that answer at once, so only the page's own work is timed.
import type { CommandClient } from "../../ui/services/commands";
import { createContentClient, type SurahContent } from "../../ui/services/contentClient";
import type { SurahMap, TranslationClient } from "../../ui/services/translationClient";
import { measure, measureAsync, type BenchResult } from "../lib/measure";

const SURAH = 2;
const AYAHS = 286;

function random(seed: number) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

/** Surah 2's file as the host stores it: compact, members in byte order of their keys. */
function storedSurahText(): { text: string; words: number } {
  const rnd = random(2);
  const arabicWord = () => {
    let w = "";
    const letters = 2 + Math.floor(rnd() * 5);
    for (let i = 0; i < letters; i++) {
      w += String.fromCharCode(0x0628 + Math.floor(rnd() * 20));
      if (rnd() < 0.6) w += "\u064E";
    }
    return w;
  };
  const entries: [string, { w: { ar: string; en: string; fr: string }[] }][] = [];
  let words = 0;
  for (let ayah = 1; ayah <= AYAHS; ayah++) {
    const count = 8 + Math.floor(rnd() * 28); // 21.5 a verse on average, like surah 2
    const w = [];
    for (let p = 0; p < count; p++) {
      w.push({ ar: arabicWord(), en: `(of) the gloss ${words % 977}`, fr: `(de) la glose ${words % 991} é` });
      words++;
    }
    entries.push([`${SURAH}:${ayah}`, { w }]);
  }
  entries.sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  return { text: JSON.stringify(Object.fromEntries(entries)), words };
}

function translation(label: string): SurahMap {
  const map = new Map<number, string>();
  for (let ayah = 1; ayah <= AYAHS; ayah++) map.set(ayah, `${label} ${SURAH}:${ayah} `.repeat(12).trim());
  return map;
}

export async function runContentBench(runs = 31): Promise<BenchResult[]> {
  const { text, words } = storedSurahText();
  const en = translation("In the name of the verse");
  const fr = translation("Au nom du verset");
  const commands = {
    insideShell: () => true,
    invoke: (command: string) =>
      command === "read_content_sura" ? Promise.resolve(text) : Promise.reject(new Error(command)),
  } as unknown as CommandClient;
  const translations = {
    loadResourceSura: (key: string) => Promise.resolve(key === "english_saheeh" ? en : fr),
  } as unknown as TranslationClient;
  const client = createContentClient(commands, translations);

  const countWords = (map: SurahContent) => {
    let n = 0;
    for (const entry of Object.values(map)) n += entry.w.length + (entry.en && entry.fr ? 1 : 0);
    return n;
  };
  return [
    {
      name: `surah ${SURAH} file: ${AYAHS} verses, ${words} words, ${(text.length / 1024).toFixed(0)} KiB`,
      runs: 1,
      medianMs: 0,
      minMs: 0,
      maxMs: 0,
      check: words,
    },
    // Each run empties the client's cache, so the file is parsed and merged again.
    await measureAsync(`loadSuraContent(${SURAH}): parse and merge`, runs, async () => {
      client.clearSuraContentCache();
      return countWords(await client.loadSuraContent(SURAH));
    }),
    // The parse alone, for comparison: what is left is the merge.
    measure(`JSON.parse of the surah ${SURAH} file alone`, runs, () => Object.keys(JSON.parse(text)).length),
  ];
}

(globalThis as { runContentBench?: typeof runContentBench }).runContentBench = runContentBench;
