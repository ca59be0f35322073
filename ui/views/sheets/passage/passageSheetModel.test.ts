import { describe, expect, it } from "vitest";
import type { Selection } from "../../../model/quran/corpus";
import {
  chooseButton,
  firstSheetFields,
  fragileBoard,
  INITIAL_SHEET_FIELDS,
  sheetFieldsFor,
  sheetTabFor,
  surahOptionLabel,
  surahShortLabel,
} from "./passageSheetModel";
import { pickSurahs } from "../../../model/study/playlists";

const surah = (surahNumber: number, fromAyah: number, toAyah: number): Selection => ({
  mode: "surah",
  surahNumber,
  fromAyah,
  toAyah,
});
const fragile = (counts: Record<string, number>) =>
  Object.fromEntries(
    Object.entries(counts).map(([k, count]) => [k, { markedAt: "2026-01-01T00:00:00.000Z", count }]),
  );

describe("passage sheet", () => {
  it.each<[string, Selection, string | undefined, string]>([
    ["a juz passage", { mode: "juz", juzNumber: 30 }, undefined, "juz"],
    ["a review list", { mode: "review", label: "R", verseKeys: ["1:1"] }, undefined, "fragile"],
    ["a surah range", surah(2, 1, 5), undefined, "surah"],
    ["a requested tab", surah(2, 1, 5), "playlist", "playlist"],
  ])("opens on the tab of %s", (_, selection, requested, tab) => {
    expect(sheetTabFor(selection, requested as "playlist" | undefined)).toBe(tab);
  });

  it("fills the fields from the current passage and keeps the others", () => {
    const afterJuz = sheetFieldsFor({ mode: "juz", juzNumber: 12 });
    expect(afterJuz).toEqual({ ...INITIAL_SHEET_FIELDS, juzNumber: 12 });
    const afterSurah = sheetFieldsFor(surah(36, 4, 9), afterJuz);
    expect(afterSurah).toEqual({ juzNumber: 12, surahNumber: 36, fromAyah: 4, toAyah: 9 });
    expect(sheetFieldsFor({ mode: "review", label: "R", verseKeys: ["1:1"] }, afterSurah)).toBe(afterSurah);
  });

  it("first opens the surah field on the whole surah being studied, else on the first surah", () => {
    expect(firstSheetFields(36)).toEqual({
      ...INITIAL_SHEET_FIELDS,
      surahNumber: 36,
      fromAyah: 1,
      toAyah: 83,
    });
    expect(firstSheetFields(null)).toEqual(INITIAL_SHEET_FIELDS);
    // A surah passage still sets the fields itself.
    expect(sheetFieldsFor(surah(2, 4, 9), firstSheetFields(36))).toMatchObject({
      surahNumber: 2,
      fromAyah: 4,
    });
  });

  it("labels the footer button with the tab's passage, or the gathered count", () => {
    const fields = { juzNumber: 3, surahNumber: 1, fromAyah: 9, toAyah: 3 };
    expect(chooseButton("surah", fields, {}, [])).toEqual({
      text: "Réviser — 1. Al-Faatiha 7-7",
      disabled: false,
      selection: surah(1, 7, 7),
    });
    expect(chooseButton("juz", fields, {}, [surah(2, 1, 5)])?.text).toBe("Réviser — Juz 3");
    const gathered = chooseButton("surah", fields, {}, [surah(2, 1, 5), surah(3, 1, 2)]);
    expect(gathered?.text).toBe("Réviser la sélection (2)");
    expect(gathered?.selection).toMatchObject({ label: "Sélection — 2 passages" });
    expect(chooseButton("fragile", fields, {}, [])).toMatchObject({
      text: "Réviser — Versets fragiles",
      disabled: true,
      selection: null,
    });
    expect(chooseButton("fragile", fields, fragile({ "10:1": 1, "2:5": 4, "2:10": 1 }), [])).toEqual({
      text: "Réviser — Versets fragiles",
      disabled: false,
      selection: { mode: "review", label: "Versets fragiles", verseKeys: ["2:5", "2:10", "10:1"] },
    });
    expect(chooseButton("playlist", fields, {}, [])).toBeNull();
  });

  it("names surahs in the surah field and on the range line", () => {
    const [baqara] = pickSurahs("all", "baqara", []);
    expect(surahOptionLabel(baqara)).toBe("2. Al-Baqara — \u2068البقرة\u2069 (286)");
    expect(surahShortLabel(baqara)).toBe("2. Al-Baqara");
  });
});

describe("fragile board", () => {
  it("labels each row with the surah title and the ayah, over the ranking", () => {
    const board = fragileBoard(fragile({ "2:5": 2, "3:1": 3, "10:1": 2, "1:7": 5, "4:4": 1 }));
    expect(board.rows.map((r) => [r.key, r.label])).toEqual([
      ["1:7", "1. Al-Faatiha · 7"],
      ["3:1", "3. Aal-i-Imraan · 1"],
      ["10:1", "10. Yunus · 1"],
      ["2:5", "2. Al-Baqara · 5"],
      ["4:4", "4. An-Nisaa · 4"],
    ]);
    expect(board).toMatchObject({ topCount: 5, verseCount: 5, totalCount: 13, topAyah: 7 });
    expect(board.rows[2]).toMatchObject({
      label: "10. Yunus · 1",
      share: 0.4,
      selection: { mode: "review", label: "10. Yunus 1", verseKeys: ["10:1"] },
    });
  });
});
