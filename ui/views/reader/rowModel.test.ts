import { describe, expect, it } from "vitest";
import type { Verse } from "../../model/quran/corpus";
import type { VerseMarkState } from "../../model/study/marks";
import {
  flameButton,
  flameClick,
  leafButton,
  leafClick,
  passageSurahs,
  surahHeadIndexes,
  toolbarToggles,
  wordByWordShown,
} from "./rowModel";
import { creditTranslation, glossOf, translationOf } from "./verseContent";

const mark = (state: VerseMarkState["state"], scarred = false, failureCount = 0): VerseMarkState => ({
  state,
  scarred,
  failureCount,
});

describe("mark buttons", () => {
  it.each([
    [mark("blank"), false, "Marquer fragile (F)", null],
    [mark("fragile", true, 0), true, "Fragile ×0 — clic intensifier · Maj+clic retirer", null],
    [mark("fragile", true, 3), true, "Fragile ×3 — clic intensifier · Maj+clic retirer", 3],
    [mark("mastered", true, 2), false, "Marquer fragile (F)", null],
  ])("flame %o", (m, on, title, count) => {
    expect(flameButton(m)).toMatchObject({ on, title, count });
  });

  it.each([
    [mark("blank"), false, "Marquer maîtrisé (M)", false],
    [mark("fragile", true, 2), false, "Marquer maîtrisé (M)", false],
    [mark("mastered"), true, "Maîtrisé — Maj+clic retirer", false],
    [mark("mastered", true, 4), true, "Maîtrisé (historiquement difficile ×4) — Maj+clic retirer", true],
  ])("leaf %o", (m, on, title, scar) => {
    expect(leafButton(m)).toMatchObject({ on, title, scar });
  });

  it("Shift+click removes, click marks", () => {
    expect([flameClick(false), flameClick(true), leafClick(false), leafClick(true)]).toEqual([
      "markFragile",
      "removeFragile",
      "markMastered",
      "unmarkMastered",
    ]);
  });
});

describe("surah heads", () => {
  const v = (s: number, a: number): Verse => ({
    surahNumber: s,
    ayahNumber: a,
    verseKey: `${s}:${a}`,
    text: "",
    juzNumber: 1,
  });
  it.each<[string, Verse[], number[], number[]]>([
    ["one surah: no heads", [v(2, 1), v(2, 2)], [], [2]],
    ["two surahs", [v(1, 6), v(1, 7), v(2, 1)], [0, 2], [1, 2]],
    ["review list back and forth", [v(3, 1), v(2, 5), v(3, 2)], [0, 1, 2], [3, 2]],
    ["empty", [], [], []],
  ])("%s", (_, verses, heads, surahs) => {
    expect([...surahHeadIndexes(verses)]).toEqual(heads);
    expect(passageSurahs(verses)).toEqual(surahs);
  });
});

describe("glosses and translation", () => {
  it.each([
    [{ ar: "x", en: "Lord", fr: "Seigneur" }, "fr", "Seigneur"],
    [{ ar: "x", en: "Lord" }, "fr", "Lord"],
    // Present but empty is not absent: no fallback.
    [{ ar: "x", en: "Lord", fr: "" }, "fr", ""],
    [{ ar: "x", en: "Lord", fr: "Seigneur" }, "en", "Lord"],
  ] as const)("gloss of %o in %s", (w, lang, gloss) => {
    expect(glossOf(w, lang)).toBe(gloss);
  });

  it("translation line follows the language, none without an entry", () => {
    const e = { w: [], en: "In the name", fr: "Au nom" };
    expect(translationOf(e, "en")).toBe("In the name");
    expect(translationOf(e, "fr")).toBe("Au nom");
    expect(translationOf(undefined, "fr")).toBeNull();
    expect(creditTranslation("en")).toBe("english_saheeh");
    expect(creditTranslation("fr")).toBe("french_montada");
  });

  it("word by word needs both the content and the setting", () => {
    expect(wordByWordShown(true, true)).toBe(true);
    expect(wordByWordShown(false, true)).toBe(false);
    expect(wordByWordShown(true, false)).toBe(false);
  });
});

describe("toolbar toggles", () => {
  it("lists Mot à mot only with content, presses what is on, pulses auto-master", () => {
    const off = toolbarToggles({
      wordByWordAvailable: false,
      readerWordByWord: true,
      readerTranslation: false,
      autoMaster: false,
    });
    expect(off.map((t) => [t.label, t.pressed, t.pulse])).toEqual([
      ["Traduction", false, false],
      ["Maîtrise", false, false],
    ]);
    const on = toolbarToggles({
      wordByWordAvailable: true,
      readerWordByWord: true,
      readerTranslation: true,
      autoMaster: true,
    });
    expect(on.map((t) => [t.label, t.pressed, t.pulse])).toEqual([
      ["Mot à mot", true, false],
      ["Traduction", true, false],
      ["Maîtrise", true, true],
    ]);
    expect(on[2].title).toBe(
      "Maîtrise auto (A) : pendant la lecture, chaque verset récité (non fragile) est marqué maîtrisé",
    );
  });
});
