// The lazily built corpus must answer every lookup exactly as the eager build.
import { afterAll, describe, expect, it } from "vitest";
import {
  ayahCountOf,
  buildCorpus,
  corpus,
  installCorpus,
  juzOfSurah,
  lazyCorpus,
  selectionLabel,
  surahTitle,
  verseByKey,
  versesForSelection,
  type QuranCorpus,
  type Selection,
} from "./corpus";
import { metadataXml, verseText } from "./quranData";

const eager = buildCorpus(metadataXml, verseText);
const keys = eager.verses.map((v) => v.verseKey);
const shared = corpus();
afterAll(() => installCorpus(shared));

/** Every public lookup's answer for a table of inputs, read from the installed corpus. */
function answers(c: QuranCorpus) {
  installCorpus(c);
  const selections: Selection[] = [
    ...eager.surahs.map((s) => ({
      mode: "surah" as const,
      surahNumber: s.number,
      fromAyah: 1,
      toAyah: s.ayahCount,
    })),
    ...eager.surahs.map((s) => ({ mode: "surah" as const, surahNumber: s.number, fromAyah: 2, toAyah: 5 })),
    { mode: "surah", surahNumber: 115, fromAyah: 1, toAyah: 3 },
    ...Array.from({ length: 31 }, (_, i) => ({ mode: "juz" as const, juzNumber: i })),
    { mode: "review", label: "R", verseKeys: ["2:255", "999:1", "114:6", "1:1", "2:0"] },
  ];
  return {
    verses: keys.map((k) => verseByKey(k)),
    misses: ["0:1", "1:8", "115:1", "2:287", "x", "2:"].map((k) => verseByKey(k)),
    surahs: Array.from({ length: 116 }, (_, n) => [ayahCountOf(n), surahTitle(n), juzOfSurah(n)]),
    selections: selections.map((s) => [selectionLabel(s), versesForSelection(s).map((v) => v.verseKey)]),
  };
}

describe("lazy corpus", () => {
  const reference = answers(eager);

  it("answers every verse key and lookup as the eager build before anything is completed", () => {
    expect(reference.verses.every(Boolean)).toBe(true);
    const lazy = lazyCorpus(metadataXml, verseText);
    expect(answers(lazy)).toEqual(reference);
  });

  it("builds only the surah asked for until it is completed", () => {
    const lazy = lazyCorpus(metadataXml, verseText);
    installCorpus(lazy);
    const surah = versesForSelection({ mode: "surah", surahNumber: 36, fromAyah: 1, toAyah: 83 });
    expect(surah.map((v) => v.verseKey)).toEqual(eager.surahVerses(36).map((v) => v.verseKey));
    // The same objects later appear in the full list: nothing is built twice.
    expect(lazy.verses[eager.verses.findIndex((v) => v.verseKey === "36:1")]).toBe(surah[0]);
  });

  it("has the same full lists, maps and juz starts once completed", () => {
    const lazy = lazyCorpus(metadataXml, verseText);
    lazy.complete();
    expect(lazy.verses).toEqual(eager.verses);
    expect([...lazy.verseByKey.keys()]).toEqual([...eager.verseByKey.keys()]);
    expect([...lazy.versesBySurah.entries()]).toEqual([...eager.versesBySurah.entries()]);
    expect(lazy.surahs).toEqual(eager.surahs);
    expect(lazy.juzStarts).toEqual(eager.juzStarts);
    expect(answers(lazy)).toEqual(reference);
  });
});
