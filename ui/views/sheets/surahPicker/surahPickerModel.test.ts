import { describe, expect, it } from "vitest";
import { surahs } from "../../../model/quran/corpus";
import { pickSurahs } from "../../../model/study/playlists";
import { pickerAddText, pickerHint, pickerRows, toggleTick } from "./surahPickerModel";

describe("surah picker", () => {
  it("describes each row", () => {
    const [baqara] = pickSurahs("all", "baqara", []);
    const rows = pickerRows([surahs()[0], baqara], [2], [1]);
    expect(rows.map((r) => [r.ticked, r.memorized, r.memorizedTitle, r.juz, r.ayahs])).toEqual([
      [false, true, "Retirer des mémorisées", "J1", "7v"],
      [true, false, "Marquer mémorisée", "J1", "286v"],
    ]);
  });

  it("keeps ticks in the order they were made and counts them in the hint and the add button", () => {
    let ticked: number[] = [];
    for (const n of [18, 5, 2, 5, 36]) ticked = toggleTick(ticked, n);
    expect(ticked).toEqual([18, 2, 36]);
    expect(pickerHint(ticked.length)).toBe("3 sélectionnée(s) · point vert = mémorisée · ↵ sajda");
    expect(pickerAddText(ticked.length)).toBe("Ajouter (3)");
  });
});
