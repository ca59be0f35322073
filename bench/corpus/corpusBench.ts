// Building the Quran corpus from the two embedded texts: done once before the first screen.
import { buildCorpus } from "../../ui/model/quran/corpus";
import { metadataXml, verseText } from "../../ui/model/quran/quranData";
import { measure, type BenchResult } from "../lib/measure";

export function runCorpusBench(runs = 21): BenchResult[] {
  return [
    measure("corpus: parse metadata and 6236 verse lines, build maps", runs, () => {
      const c = buildCorpus(metadataXml, verseText);
      return c.verses.length;
    }),
  ];
}

(globalThis as { runCorpusBench?: typeof runCorpusBench }).runCorpusBench = runCorpusBench;
