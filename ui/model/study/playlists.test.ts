import { describe, expect, it } from "vitest";
import type { Selection } from "../quran/corpus";
import {
  fragileRanking,
  gatheredReview,
  newPlaylistName,
  pickSurahs,
  surahRange,
  type FieldValue,
  type SurahFilter,
} from "./playlists";
import type { Playlist } from "../record/studyRecord";
import { memoryStore } from "../../testing/memoryStore";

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

function playlistStore() {
  const items = ["a", "b", "c"].map((id, i) => ({ id, selection: surah(112 + i, 1, 2), label: id }));
  const playlists: Playlist[] = [
    { id: "p1", name: "Matin", items },
    { id: "p2", name: "Soir", items: [] },
  ];
  return memoryStore({ playlists, activePlaylistId: "p1" });
}
const itemIds = (store: ReturnType<typeof playlistStore>, id = "p1") =>
  store
    .get()
    .playlists.find((p) => p.id === id)!
    .items.map((i) => i.id);

describe("playlist actions", () => {
  it("creates, renames and deletes playlists, clearing the active id only for the active one", () => {
    const store = playlistStore();
    const id = store.createPlaylist(newPlaylistName(store.get().playlists));
    expect(id).toMatch(/^[0-9a-f-]{36}$/);
    expect(store.get().playlists.map((p) => [p.name, p.items.length])).toEqual([
      ["Matin", 3],
      ["Soir", 0],
      ["Playlist 3", 0],
    ]);
    store.renamePlaylist(id, "");
    expect(store.get().playlists[2]).toEqual({ id, name: "", items: [] });
    store.deletePlaylist("p2");
    expect(store.get().activePlaylistId).toBe("p1");
    store.deletePlaylist("p1");
    expect(store.get().activePlaylistId).toBeNull();
    expect(store.get().playlists.map((p) => p.id)).toEqual([id]);
  });

  it.each<[string, string, number, string[]]>([
    ["first item up", "a", -1, ["a", "b", "c"]],
    ["last item down", "c", 1, ["a", "b", "c"]],
    ["middle item up", "b", -1, ["b", "a", "c"]],
    ["middle item down", "b", 1, ["a", "c", "b"]],
    ["first item two places down", "a", 2, ["c", "b", "a"]],
    ["an unknown item", "zz", 1, ["a", "b", "c"]],
  ])("moving the %s", (_, itemId, offset, expected) => {
    const store = playlistStore();
    store.movePlaylistItem("p1", itemId, offset);
    expect(itemIds(store)).toEqual(expected);
  });

  it("adds, replaces and removes items, keeping ids; unknown ids change nothing", () => {
    const store = playlistStore();
    store.addPlaylistItem("p2", surah(2, 1, 5), "2. Al-Baqara 1-5");
    const [added] = store.get().playlists[1].items;
    expect(added).toMatchObject({ selection: surah(2, 1, 5), label: "2. Al-Baqara 1-5" });
    store.updatePlaylistItem("p2", added.id, surah(2, 3, 9), "2. Al-Baqara 3-9");
    expect(store.get().playlists[1].items).toEqual([
      { id: added.id, selection: surah(2, 3, 9), label: "2. Al-Baqara 3-9" },
    ]);
    const before = JSON.stringify(store.get().playlists);
    store.addPlaylistItem("nope", surah(1, 1, 7), "x");
    store.removePlaylistItem("p1", "nope");
    store.updatePlaylistItem("p1", "nope", surah(1, 1, 7), "x");
    store.renamePlaylist("nope", "x");
    store.deletePlaylist("nope");
    store.movePlaylistItem("nope", "a", 1);
    expect(JSON.stringify(store.get().playlists)).toBe(before);
    store.removePlaylistItem("p1", "b");
    expect(itemIds(store)).toEqual(["a", "c"]);
  });

  it("launches a playlist on its first item and refuses a missing or empty one", () => {
    const store = playlistStore();
    store.setActivePlaylist(null);
    store.update({ currentVerseKey: "1:4" });
    expect(store.launchPlaylist("p2")).toBe(false);
    expect(store.launchPlaylist("gone")).toBe(false);
    expect(store.get().activePlaylistId).toBeNull();
    expect(store.launchPlaylist("p1")).toBe(true);
    const s = store.get();
    expect(s).toMatchObject({ activePlaylistId: "p1", selection: surah(112, 1, 2) });
    expect(s.currentVerseKey).toBeUndefined();
  });

  it("appends surahs as whole-surah items in the order given", () => {
    const store = playlistStore();
    store.addSurahsToPlaylist("p2", [18, 2, 36]);
    expect(store.get().playlists[1].items.map((i) => [i.label, i.selection])).toEqual([
      ["18. Al-Kahf", surah(18, 1, 110)],
      ["2. Al-Baqara", surah(2, 1, 286)],
      ["36. Yaseen", surah(36, 1, 83)],
    ]);
  });
});

describe("surah range from typed fields", () => {
  it.each<[number, FieldValue, FieldValue, [number, number]]>([
    [1, 9, 3, [7, 7]],
    [1, 3, 5, [3, 5]],
    [1, "", "", [1, 7]],
    [1, 0, 0, [1, 7]],
    [1, null, undefined, [1, 7]],
    [2, 5, "", [5, 286]],
    [2, "250", "999", [250, 286]],
    [1, -3, 4, [1, 4]],
    [1, "abc", 2, [1, 2]],
    [1, 2.7, 5.2, [2, 5]],
    [114, 4, 2, [4, 4]],
  ])("surah %i with fields %j and %j reads ayahs %j", (n, from, to, [first, last]) => {
    expect(surahRange(n, from, to)).toEqual(surah(n, first, last));
  });
});

describe("gathered selection", () => {
  it.each<[string, Selection[], string, string[]]>([
    [
      "two overlapping ranges",
      [surah(2, 1, 5), surah(2, 3, 8)],
      "Sélection — 2 passages",
      ["2:1", "2:2", "2:3", "2:4", "2:5", "2:6", "2:7", "2:8"],
    ],
    ["a single range keeps its label", [surah(2, 3, 4)], "2. Al-Baqara 3-4", ["2:3", "2:4"]],
    [
      "order as gathered",
      [surah(114, 5, 6), surah(1, 1, 2)],
      "Sélection — 2 passages",
      ["114:5", "114:6", "1:1", "1:2"],
    ],
    [
      "a range inside a later one",
      [surah(112, 2, 3), surah(112, 1, 4), surah(112, 3, 3)],
      "Sélection — 3 passages",
      ["112:2", "112:3", "112:1", "112:4"],
    ],
  ])("%s", (_, gathered, label, keys) => {
    expect(gatheredReview(gathered)).toEqual({ mode: "review", label, verseKeys: keys });
  });

  it("gathers a whole juz once even when ranges inside it were gathered before", () => {
    const review = gatheredReview([surah(78, 1, 3), { mode: "juz", juzNumber: 30 }]);
    expect(review?.verseKeys.slice(0, 4)).toEqual(["78:1", "78:2", "78:3", "78:4"]);
    expect(new Set(review?.verseKeys).size).toBe(review?.verseKeys.length);
    expect(review?.verseKeys).toHaveLength(564);
    expect(gatheredReview([])).toBeNull();
  });
});

describe("fragile ranking", () => {
  it("orders by count, ties in text order, with levels against the top count", () => {
    const board = fragileRanking(fragile({ "2:5": 2, "3:1": 3, "10:1": 2, "1:7": 5, "4:4": 1 }));
    expect(board.rows.map((r) => [r.key, r.count, r.level])).toEqual([
      ["1:7", 5, 5],
      ["3:1", 3, 3],
      ["10:1", 2, 2],
      ["2:5", 2, 2],
      ["4:4", 1, 1],
    ]);
    expect(board).toMatchObject({ topCount: 5, verseCount: 5, totalCount: 13, topAyah: 7 });
    expect(board.rows[2]).toMatchObject({
      share: 0.4,
      selection: { mode: "review", label: "10. Yunus 1", verseKeys: ["10:1"] },
    });
  });

  it.each<[number, number, number]>([
    [20, 1, 1],
    [20, 4, 1],
    [20, 5, 2],
    [20, 13, 4],
    [20, 19, 5],
    [3, 1, 2],
    [3, 2, 4],
  ])("with a top count of %i, a count of %i is level %i", (top, count, level) => {
    const board = fragileRanking(fragile({ "1:1": top, "1:2": count }));
    expect(board.rows[1].level).toBe(level);
  });

  it("has no rows and a top count of 1 without fragile marks", () => {
    expect(fragileRanking({})).toEqual({
      rows: [],
      topCount: 1,
      verseCount: 0,
      totalCount: 0,
      topAyah: null,
    });
  });
});

describe("surah search", () => {
  const numbers = (filter: SurahFilter, search: string, memorized: number[] = []) =>
    pickSurahs(filter, search, memorized).map((s) => s.number);

  it.each<[string, SurahFilter, string, number[]]>([
    ["transliteration, any case", "all", "BAQ", [2]],
    ["English name", "all", "cave", [18]],
    ["Arabic name as typed", "all", "البقرة", [2]],
    ["number, trimmed", "all", " 36 ", [36]],
    ["a number matches only that surah", "all", "2", [2]],
    ["several matches in number order", "all", "naas", [114]],
    ["transliteration or English name, in number order", "all", "nas", [10, 110]],
    ["a filter then the search", "medinan", "al-m", [5, 58, 60, 63]],
    ["memorised only", "memorized", "", [1, 36, 67]],
    ["memorised and searched", "memorized", "mul", [67]],
    ["no match", "all", "zzz", []],
  ])("finds by %s", (_, filter, search, expected) => {
    expect(numbers(filter, search, [67, 1, 36])).toEqual(expected);
  });

  it("lists every surah for a blank search and splits them by revelation", () => {
    expect(numbers("all", "   ")).toHaveLength(114);
    expect(numbers("meccan", "")).toHaveLength(86);
    expect(numbers("medinan", "")).toHaveLength(28);
  });
});
