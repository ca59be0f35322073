import { describe, expect, it } from "vitest";
import { verseByKey } from "../../model/quran/corpus";
import { isPauseMark, separatorAfter, NO_BREAK_SPACE, splitWords } from "../../model/quran/words";
import { ayahSeal } from "./ayahSeal";
import { countLetters } from "../../model/quran/words";
import { classifyTajweed, clusters, mergeSegments, type TajweedClass } from "./tajweed";

describe("pause marks and separators", () => {
  it.each([
    ["\u06DA", true],
    ["\u06D6", true],
    ["\u06D7", true],
    ["\u06D9", true],
    ["\u06D8", true],
    ["\u06E9", true],
    ["\u06DB", true],
    ["\u06DC", true],
    ["\u06DA\u06D6", true],
    ["فَٱكْتُبُوهُ", false],
    ["…", false],
    ["\u06DDa", false],
  ])("isPauseMark(%j) = %s", (token, expected) => {
    expect(isPauseMark(token)).toBe(expected);
  });

  it("joins a pause mark to its word with a no-break space and ends the run with nothing", () => {
    const run = ["فَٱكْتُبُوهُ", "\u06DA", "وَلْيَكْتُب", "بَّيْنَكُمْ"];
    expect(run.map((_, i) => separatorAfter(run, i))).toEqual([NO_BREAK_SPACE, " ", " ", ""]);
  });

  it("cuts a real verse so that every pause mark follows a no-break space", () => {
    const tokens = splitWords(verseByKey("2:282")!.text);
    const marks = tokens.map((t, i) => (isPauseMark(t) ? i : -1)).filter((i) => i >= 0);
    expect(marks.length).toBeGreaterThan(10);
    for (const i of marks) expect(separatorAfter(tokens, i - 1)).toBe(NO_BREAK_SPACE);
    expect(separatorAfter(tokens, tokens.length - 1)).toBe("");
  });
});

describe("ayah seal", () => {
  it.each([
    [7, false, "\u06DD\u0667"],
    [12, false, "\u06DD\u0661\u0662"],
    [286, false, "\u06DD\u0662\u0668\u0666"],
    [7, true, "7"],
    [286, true, "286"],
  ])("ayah %i latin=%s", (ayah, latin, expected) => {
    expect(ayahSeal(ayah, latin)).toBe(expected);
  });
});

describe("countLetters", () => {
  it("counts 16 letters in the basmala of 1:1 (alef waslas, tatweel and superscript alef left out)", () => {
    expect(countLetters(verseByKey("1:1")!.text)).toBe(16);
  });
  it("ignores digits, signs and Latin text", () => {
    expect(countLetters("\u06DD\u0661\u0662 \u06DA abc \u0640\u0671")).toBe(0);
    expect(countLetters("قُلْ هُوَ")).toBe(4);
  });
});

describe("classifyTajweed", () => {
  const BEH = "\u0628";
  // word, isLast, nextFirstChar, the cluster that is checked, expected class
  const cases: [string, string, boolean, string | null, string, TajweedClass | null][] = [
    ["bare noon before BEH → iqlab", "مِن", false, BEH, "ن", "tajweed-iqlab"],
    ["noon with fatha before BEH → none", "مِنَ", false, BEH, "نَ", null],
    ["noon sukun before YEH → idgham", "مِنْ", false, "\u064A", "نْ", "tajweed-idgham"],
    ["noon sukun before HEH → izhar", "مِنْ", false, "\u0647", "نْ", "tajweed-izhar"],
    ["noon sukun before HAMZA → izhar", "مِنْ", false, "\u0621", "نْ", "tajweed-izhar"],
    ["noon sukun before TEH → ikhfa", "مِنْ", false, "\u062A", "نْ", "tajweed-ikhfa"],
    ["noon sukun before ALEF WASLA → none", "مِنْ", false, "\u0671", "نْ", null],
    ["noon sukun with no next word → none", "مِنْ", true, null, "نْ", null],
    ["noon sukun inside a word before AIN → izhar", "أَنْعَمْتَ", false, null, "نْ", "tajweed-izhar"],
    ["DAL with fatha ending the verse → none", "أَحَدَ", true, null, "دَ", null],
    ["bare DAL ending the verse → qalqalah", "أَحَد", true, null, "د", "tajweed-qalqalah"],
    ["bare DAL ending a word mid-verse → none", "أَحَد", false, "\u0648", "د", null],
    ["QAF with sukun → qalqalah", "يَقْطَعُ", false, null, "قْ", "tajweed-qalqalah"],
    ["MEEM with shadda → ghunnah", "ثُمَّ", false, null, "مَّ", "tajweed-ghunnah"],
    ["NOON with shadda → ghunnah", "إِنَّ", false, null, "نَّ", "tajweed-ghunnah"],
    ["MEEM with sukun → none", "لَمْ", false, "\u064A", "مْ", null],
    ["NOON with shadda and maddah → madd wins", "ن\u0651\u0653", false, BEH, "ن\u0651\u0653", "tajweed-madd"],
    ["superscript alef → madd", "ٱلرَّحْمَـٰنِ", false, null, "ـٰ", "tajweed-madd"],
    ["alef wasla → silent", "ٱللَّهِ", false, null, "ٱ", "tajweed-silent"],
    ["small high rounded zero → silent", "ءَامَنُوا۟", false, null, "ا۟", "tajweed-silent"],
    [
      "lone marks form one cluster, classed by its marks",
      "\u0670\u0653",
      false,
      null,
      "\u0670\u0653",
      "tajweed-madd",
    ],
  ];

  it.each(cases)("%s", (_name, word, isLast, next, cluster, expected) => {
    const segments = classifyTajweed(word, isLast, next);
    expect(segments.map((s) => s.text).join("")).toBe(word);
    const hits = segments.filter((s) => s.text === cluster);
    expect(hits).toHaveLength(1);
    expect(hits[0].cls).toBe(expected);
  });

  it("cuts words into base-plus-marks clusters", () => {
    expect(clusters("بِسْمِ").map((c) => [c.base, c.marks])).toEqual([
      ["ب", "\u0650"],
      ["س", "\u0652"],
      ["م", "\u0650"],
    ]);
    // A leading mark opens a cluster of its own.
    expect(clusters("\u064Eب").map((c) => c.base)).toEqual(["\u064E", "ب"]);
  });

  it("spells every word of a long verse unchanged and merges only equal neighbours", () => {
    const tokens = splitWords(verseByKey("2:282")!.text).filter((t) => !isPauseMark(t));
    const seen = new Set<string | null>();
    tokens.forEach((t, i) => {
      const segs = classifyTajweed(t, i === tokens.length - 1, tokens[i + 1]?.[0] ?? null);
      segs.forEach((s) => seen.add(s.cls));
      const merged = mergeSegments(segs);
      expect(merged.map((s) => s.text).join("")).toBe(t);
      for (let k = 1; k < merged.length; k++) expect(merged[k].cls).not.toBe(merged[k - 1].cls);
    });
    // A verse this long exercises most rules.
    for (const cls of ["tajweed-madd", "tajweed-ghunnah", "tajweed-silent", "tajweed-qalqalah"]) {
      expect(seen.has(cls as TajweedClass)).toBe(true);
    }
  });
});
