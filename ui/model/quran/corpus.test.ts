import { beforeAll, describe, expect, it } from "vitest";
import { addDays, daysBetween, localDay, utcDay } from "./days";
import { firstWords, splitWords, wordRefs } from "./words";
import {
  ayahCountOf,
  buildCorpus,
  compareVerseKeys,
  corpus,
  indexOfVerseKey,
  juzOfSurah,
  selectionLabel,
  sortVerseKeys,
  surahTitle,
  verseByKey,
  verseCaption,
  versesForSelection,
  type Selection,
} from "./corpus";
import { AYAH_COUNTS, isVerseKey } from "./verseKeys";

describe("corpus facts", () => {
  it("has 114 surahs, 6236 verses and 30 juz", () => {
    const c = corpus();
    expect(c.surahs).toHaveLength(114);
    expect(c.verses).toHaveLength(6236);
    expect(c.juzStarts.map((j) => j.index)).toEqual(Array.from({ length: 30 }, (_, i) => i + 1));
    expect(c.surahs.reduce((n, s) => n + s.ayahCount, 0)).toBe(6236);
  });

  it.each([
    ["1:1", 1],
    ["2:141", 1],
    ["2:142", 2],
    ["2:252", 2],
    ["2:253", 3],
    ["77:50", 29],
    ["78:1", 30],
    ["114:6", 30],
  ])("puts %s in juz %i", (key, juz) => {
    expect(verseByKey(key)?.juzNumber).toBe(juz);
  });

  it("marks exactly the surahs with a prostration verse, 22 once", () => {
    const withSajda = corpus()
      .surahs.filter((s) => s.hasSajda)
      .map((s) => s.number);
    expect(withSajda).toEqual([7, 13, 16, 17, 19, 22, 25, 27, 32, 38, 41, 53, 84, 96]);
  });

  it("reads surah records from the metadata", () => {
    expect(corpus().surahByNumber.get(2)).toEqual({
      number: 2,
      ayahCount: 286,
      arabicName: "البقرة",
      transliteration: "Al-Baqara",
      englishName: "The Cow",
      revelationType: "medinan",
      hasSajda: false,
    });
    expect(corpus().surahByNumber.get(1)?.revelationType).toBe("meccan");
  });

  it("falls back for numbers that are not surahs", () => {
    expect(ayahCountOf(0)).toBe(1);
    expect(ayahCountOf(115)).toBe(1);
    expect(surahTitle(2)).toBe("2. Al-Baqara");
    expect(surahTitle(115)).toBe("Sourate 115");
    expect(juzOfSurah(115)).toBe(1);
    expect(juzOfSurah(78)).toBe(30);
    expect(verseByKey("999:1")).toBeUndefined();
  });
});

describe("building from text", () => {
  const xml = `<quran><suras><sura index="1" ayas="2" start="0" name="A" tname="Un" ename="One" type="Medinan"/>
    <sura index="2" ayas="1" start="2" tname="Deux" /></suras>
    <juzs><juz index="1" sura="1" aya="1"/><juz index="2" sura="1" aya="2"/><juz index="3" sura="9" aya="3"/></juzs>
    <sajdas><sajda sura="2"/></sajdas></quran>`;

  it("accepts CR LF, skips other lines, keeps text untrimmed, reads missing attributes as empty", () => {
    const c = buildCorpus(
      xml,
      "# comment\r\n1|1|alpha \r\n1|2|beta\r\nnot|a|line\n2|1|\n2|1| gamma\n\n# end",
    );
    expect(c.verses.map((v) => [v.verseKey, v.text, v.juzNumber])).toEqual([
      ["1:1", "alpha ", 1],
      ["1:2", "beta", 2],
      // juz 3 names a surah absent from the metadata: its start counts as 0, so aya 3 is position 2.
      ["2:1", " gamma", 3],
    ]);
    expect(c.surahByNumber.get(2)).toMatchObject({ arabicName: "", englishName: "", hasSajda: true });
    expect(c.surahByNumber.get(1)?.revelationType).toBe("medinan");
  });
});

describe("selections", () => {
  const keys = (sel: Selection) => versesForSelection(sel).map((v) => v.verseKey);
  it.each<[Selection, string[], string]>([
    [{ mode: "surah", surahNumber: 1, fromAyah: 9, toAyah: 3 }, ["1:7"], "1. Al-Faatiha 7-7"],
    [
      { mode: "surah", surahNumber: 114, fromAyah: 1, toAyah: 999 },
      ["114:1", "114:2", "114:3", "114:4", "114:5", "114:6"],
      "114. An-Naas",
    ],
    [
      { mode: "surah", surahNumber: 2, fromAyah: 1, toAyah: 5 },
      ["2:1", "2:2", "2:3", "2:4", "2:5"],
      "2. Al-Baqara 1-5",
    ],
    [{ mode: "surah", surahNumber: 112, fromAyah: 0, toAyah: 2 }, ["112:1", "112:2"], "112. Al-Ikhlaas 1-2"],
    [{ mode: "review", label: "Ma liste", verseKeys: ["2:5", "999:1", "2:5"] }, ["2:5", "2:5"], "Ma liste"],
    [{ mode: "review", label: "Vide", verseKeys: ["0:0"] }, [], "Vide"],
  ])("%j lists %j and reads %s", (sel, expected, label) => {
    expect(keys(sel)).toEqual(expected);
    expect(selectionLabel(sel)).toBe(label);
  });

  it("lists a juz in text order", () => {
    const juz30 = versesForSelection({ mode: "juz", juzNumber: 30 });
    expect(juz30[0].verseKey).toBe("78:1");
    expect(juz30.at(-1)?.verseKey).toBe("114:6");
    expect(juz30).toHaveLength(564);
    expect(selectionLabel({ mode: "juz", juzNumber: 30 })).toBe("Juz 30");
  });

  it("finds a verse's index or falls back to 0", () => {
    const verses = versesForSelection({ mode: "surah", surahNumber: 1, fromAyah: 1, toAyah: 7 });
    expect(indexOfVerseKey(verses, "1:4")).toBe(3);
    expect(indexOfVerseKey(verses, "2:4")).toBe(0);
    expect(indexOfVerseKey(verses, undefined)).toBe(0);
  });

  it("captions a verse", () => {
    expect(verseCaption(verseByKey("2:255"))).toBe("2. Al-Baqara · 255");
    expect(verseCaption(undefined)).toBe("Aucune ayah");
  });
});

describe("words", () => {
  it("splits on runs of white space", () => {
    expect(splitWords("  a \t b\n\nc  ")).toEqual(["a", "b", "c"]);
    expect(splitWords("   ")).toEqual([]);
  });

  it.each([
    [" a b c d ", 3, "a b c …"],
    [" a b c d ", 4, " a b c d "],
    ["a b", 5, "a b"],
  ])("firstWords(%j, %i) = %j", (text, count, expected) => {
    expect(firstWords(text, count)).toBe(expected);
  });

  it("counts the basmala words of a first verse among its first words", () => {
    const basmala = splitWords(verseByKey("1:1")!.text);
    expect(firstWords(verseByKey("2:1")!.text, 2)).toBe(`${basmala[0]} ${basmala[1]} …`);
  });

  it("sends basmala words of a first verse to 1:1", () => {
    const v = verseByKey("2:1")!;
    expect(wordRefs(2, 1, splitWords(v.text))).toEqual([
      { surah: 1, ayah: 1, position: 1 },
      { surah: 1, ayah: 1, position: 2 },
      { surah: 1, ayah: 1, position: 3 },
      { surah: 1, ayah: 1, position: 4 },
      { surah: 2, ayah: 1, position: 1 },
    ]);
  });

  it("numbers 1:1 as its own words and gives 9:1 no prefix", () => {
    expect(wordRefs(1, 1, splitWords(verseByKey("1:1")!.text)).map((r) => r?.position)).toEqual([1, 2, 3, 4]);
    const nine = wordRefs(9, 1, splitWords(verseByKey("9:1")!.text));
    expect(nine.every((r) => r?.surah === 9)).toBe(true);
  });

  it("gives pause marks and the prostration sign no reference", () => {
    // 2:2 carries two pause marks (U+06DB) between its words.
    const tokens = splitWords(verseByKey("2:2")!.text);
    const refs = wordRefs(2, 2, tokens);
    expect(refs).toHaveLength(tokens.length);
    expect(tokens.map((t, i) => (refs[i] ? refs[i]!.position : t))).toEqual([1, 2, 3, 4, "ۛ", 5, "ۛ", 6, 7]);
    expect(wordRefs(3, 3, ["كَلِمَة", "ۖ", "أُخْرَىٰ"]).map((r) => r?.position ?? null)).toEqual([1, null, 2]);
    expect(wordRefs(7, 206, ["يَسْجُدُونَ", "۩"])[1]).toBeNull();
  });

  it("does not take a four-token first verse for a basmala prefix", () => {
    const basmala = splitWords(verseByKey("1:1")!.text);
    expect(wordRefs(5, 1, basmala).every((r) => r?.surah === 5)).toBe(true);
  });
});

describe("verse keys", () => {
  it("orders numerically by surah then ayah", () => {
    expect(compareVerseKeys("2:10", "2:9")).toBeGreaterThan(0);
    expect(compareVerseKeys("2:10", "3:1")).toBeLessThan(0);
    expect(compareVerseKeys("2:10", "2:10")).toBe(0);
    const input = ["3:1", "2:10", "2:9", "10:1"];
    expect(sortVerseKeys(input)).toEqual(["2:9", "2:10", "3:1", "10:1"]);
    expect(input[0]).toBe("3:1");
  });

  it("keeps the ayah count of every surah as the metadata gives it", () => {
    expect(AYAH_COUNTS).toEqual(corpus().surahs.map((s) => s.ayahCount));
  });

  it.each([
    ["1:1", true],
    ["2:286", true],
    ["114:6", true],
    ["0:0", false],
    ["1:0", false],
    ["36:999", false],
    ["2:287", false],
    ["115:1", false],
    ["12345678901234567890:1", false],
    ["02:5", false],
    ["2:05", false],
    [" 2:5", false],
    ["2:5:1", false],
    [25, false],
  ])("%s names a verse: %s", (key, expected) => {
    expect(isVerseKey(key)).toBe(expected);
  });
});

describe("days in a fixed time zone with daylight saving", () => {
  const savedTz = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = "Europe/Paris";
    return () => {
      process.env.TZ = savedTz;
    };
  });

  it.each([
    ["2025-03-29", "2025-03-31", 2],
    ["2025-10-25", "2025-10-27", 2],
    ["2024-12-31", "2025-01-01", 1],
    ["2025-03-31", "2025-03-29", -2],
  ])("daysBetween(%s, %s) = %i", (a, b, n) => {
    expect(daysBetween(a, b)).toBe(n);
  });

  it.each([
    ["2024-02-28", 1, "2024-02-29"],
    ["2023-02-28", 1, "2023-03-01"],
    ["2025-03-29", 1, "2025-03-30"],
    ["2025-03-30", 1, "2025-03-31"],
    ["2025-10-26", -1, "2025-10-25"],
    ["2025-12-31", 1, "2026-01-01"],
    ["2025-01-01", -1, "2024-12-31"],
  ])("addDays(%s, %i) = %s", (day, n, expected) => {
    expect(addDays(day, n)).toBe(expected);
  });

  it("tells the local day from the UTC day between the two midnights", () => {
    const instant = new Date("2025-06-01T22:30:00.000Z"); // 00:30 on 2 June in Paris
    expect(localDay(instant)).toBe("2025-06-02");
    expect(utcDay(instant)).toBe("2025-06-01");
  });
});
