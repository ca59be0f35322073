import { describe, expect, it } from "vitest";
import type { Playlist } from "../../../model/record/studyRecord";
import type { DownloadRunState } from "../../../services/downloadRun";
import {
  chosenPlaylist,
  coverageBadge,
  juzVerses,
  playlistVerses,
  statusLine,
  surahVerses,
  wholeButtonText,
} from "./downloadModel";

const IDLE: DownloadRunState = { running: false, phase: null, progress: null, summary: null, outcome: null };
const SUMMARY = { total: 12, cached: 3, downloaded: 7, failed: 2, cancelled: false, diskFull: false };

describe("download sheet texts", () => {
  it.each<[string, Partial<DownloadRunState>, string | null, boolean]>([
    ["nothing yet", {}, null, false],
    [
      "verse phase",
      { running: true, phase: "verses", progress: { done: 3, total: 10 } },
      "Versets 3/10",
      false,
    ],
    ["word phase", { running: true, phase: "words", progress: { done: 0, total: 40 } }, "Mots 0/40", false],
    ["after a run", { summary: SUMMARY }, "10/12 prêts", false],
    [
      "failures win over the count",
      { summary: SUMMARY, outcome: { kind: "failures", failed: 2 } },
      "2 échec(s), relance possible",
      true,
    ],
    [
      "a full disk is named",
      { summary: { ...SUMMARY, diskFull: true }, outcome: { kind: "diskFull", failed: 2 } },
      "Disque plein — 2 échec(s), relance possible une fois de la place libérée",
      true,
    ],
    [
      "cancelled",
      { summary: SUMMARY, outcome: { kind: "cancelled", label: "Juz 3" } },
      "Juz 3 — annulé (le déjà téléchargé est conservé)",
      true,
    ],
    ["error", { outcome: { kind: "error" } }, "Téléchargement impossible", true],
  ])("status line: %s", (_, run, text, danger) => {
    const line = statusLine({ ...IDLE, ...run });
    expect(line?.text ?? null).toBe(text);
    if (line) expect(line.danger).toBe(danger);
  });

  it.each([
    ["verse", { done: 0, total: 0 }, "is-none", false, "Audio par verset : 0/0 versets"],
    ["verse", { done: 3, total: 7 }, "is-partial", false, "Audio par verset : 3/7 versets"],
    ["verse", { done: 7, total: 7 }, "is-full", true, "Audio par verset : 7/7 versets"],
    ["word", { done: 0, total: 5 }, "is-none", false, "Audio des mots isolés : 0/5 versets couverts"],
    ["word", { done: 5, total: 5 }, "is-full", true, "Audio des mots isolés : 5/5 versets couverts"],
  ] as const)("badge %s %o", (kind, c, state, full, title) => {
    const b = coverageBadge(kind, c);
    expect(b).toMatchObject({ state, full, title, figures: `${c.done}/${c.total}` });
    expect(b.word).toBe(kind === "verse" ? "versets" : "mots");
  });

  it("names the whole-Quran size by what it will fetch", () => {
    expect(wholeButtonText(false, true)).toBe("Tout le Coran (~2,5 Go)");
    expect(wholeButtonText(false, false)).toBe("Tout le Coran (~800 Mo)");
    expect(wholeButtonText(true, false)).toBe("Confirmer ~800 Mo");
  });
});

describe("download scopes", () => {
  const list = (id: string, name: string, items: Playlist["items"]): Playlist => ({ id, name, items });
  const range = (surahNumber: number, fromAyah: number, toAyah: number) => ({
    id: `${surahNumber}-${fromAyah}`,
    label: `${surahNumber}:${fromAyah}-${toAyah}`,
    selection: { mode: "surah" as const, surahNumber, fromAyah, toAyah },
  });

  it("takes a verse named by two items once, in item order", () => {
    const p = list("a", "A", [range(2, 5, 7), range(1, 1, 2), range(2, 6, 8)]);
    expect(playlistVerses(p).map((v) => v.verseKey)).toEqual(["2:5", "2:6", "2:7", "1:1", "1:2", "2:8"]);
    expect(playlistVerses(null)).toEqual([]);
  });

  it("falls back to the first playlist when the id names none", () => {
    const a = list("a", "A", []);
    const b = list("b", "B", []);
    expect(chosenPlaylist([a, b], "b")).toBe(b);
    expect(chosenPlaylist([a, b], "gone")).toBe(a);
    expect(chosenPlaylist([], "a")).toBeNull();
  });

  it("covers a whole surah and a whole juz", () => {
    expect(surahVerses(2)).toHaveLength(286);
    const juz30 = juzVerses(30);
    expect(juz30[0].verseKey).toBe("78:1");
    expect(juz30[juz30.length - 1].verseKey).toBe("114:6");
    expect(juz30).toHaveLength(564);
  });
});
