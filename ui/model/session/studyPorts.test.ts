import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { localDay } from "../quran/days";
import { verseByKey, type Selection } from "../quran/corpus";
import { createSessionController } from "./controller";
import { REVIEW_DONE_MS } from "./overlays";
import type { Settings, SrsRecord } from "../record/studyRecord";
import { studyPorts } from "./studyPorts";
import { memoryStore } from "../../testing/memoryStore";

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 2, 11, 12, 0, 0));
});
afterEach(() => {
  vi.useRealTimers();
});

const surah = (surahNumber: number, fromAyah: number, toAyah: number): Selection => ({
  mode: "surah",
  surahNumber,
  fromAyah,
  toAyah,
});
/** Letters of the basic Arabic alphabet, standing in for the text renderer's count. */
const countLetters = (text: string) => (text.match(/[\u0621-\u063A\u0641-\u064A]/g) ?? []).length;

/** The real store and study ports behind a controller, with a playback stand-in that records what is heard. */
function session(settings: Partial<Settings>) {
  const store = memoryStore(settings);
  const heard: string[] = [];
  const controller = createSessionController({
    store,
    ...studyPorts(store, countLetters),
    playback: { playWord: () => undefined },
  });
  let last = { playing: false, start: controller.getState().verseStart };
  controller.subscribe(() => {
    const s = controller.getState();
    if (s.playing && (!last.playing || s.verseStart !== last.start))
      heard.push(s.currentVerse?.verseKey ?? "");
    last = { playing: s.playing, start: s.verseStart };
  });
  const playThrough = () => {
    for (let i = 0; i < 100 && controller.getState().playing; i++) {
      controller.onEnded();
      // Waits out any pause; the day never turns on the way.
      vi.advanceTimersByTime(60_000);
    }
  };
  return { store, controller, heard, playThrough };
}

const yesterday = (): SrsRecord => {
  const d = new Date();
  d.setDate(d.getDate() - 1);
  return { due: localDay(d), last: "2026-03-01", interval: 9, ease: 2.3, reps: 2, lapses: 0 };
};

describe("grading through the study store", () => {
  it("reviews today's due verses, grades them, and ends with the notice for six seconds, veiled again", () => {
    const { store, controller } = session({
      selection: surah(36, 1, 10),
      srs: { "2:2": yesterday(), "1:5": yesterday(), "3:1": { ...yesterday(), due: "2026-04-01" } },
      practice: { mode: "full", firstWordsCount: 3 },
    });
    expect(controller.getState().dueKeys).toEqual(["1:5", "2:2"]);
    controller.onStartReview();
    expect(store.get()).toMatchObject({
      selection: { mode: "review", label: "Révision du jour", verseKeys: ["1:5", "2:2"] },
      practice: { mode: "hidden" },
    });
    let s = controller.getState();
    expect(s).toMatchObject({ passageLabel: "Révision du jour", veiled: true, gradingOffered: false });
    expect(s.currentVerse?.verseKey).toBe("1:5");

    controller.onReveal();
    controller.onGrade("good");
    s = controller.getState();
    expect(s.currentVerse?.verseKey).toBe("2:2");
    expect(s).toMatchObject({ veiled: true });
    expect(controller.overlays.getState().notice).toBeNull();
    expect(store.get().srs["1:5"]).toMatchObject({ interval: 21, reps: 3, last: localDay() });
    expect(store.get().masteredVerses["1:5"]).toEqual({ masteredAt: new Date().toISOString() });

    controller.onReveal();
    controller.onGrade("again");
    s = controller.getState();
    expect(s).toMatchObject({ revealed: false, veiled: true, gradingOffered: false });
    expect(controller.overlays.getState().notice).toBe("reviewDone");
    expect(s.currentVerse?.verseKey).toBe("2:2");
    expect(store.get().fragileVerses["2:2"]).toMatchObject({ count: 1 });
    expect(store.get().srs["2:2"]).toMatchObject({ interval: 1, lapses: 1 });
    expect(store.get().reviewLog[localDay()]).toBe(2);
    // both verses are scheduled ahead now: nothing is due
    expect(s.dueKeys).toEqual([]);

    vi.advanceTimersByTime(REVIEW_DONE_MS - 1);
    expect(controller.overlays.getState().notice).toBe("reviewDone");
    vi.advanceTimersByTime(1);
    expect(controller.overlays.getState().notice).toBeNull();
  });

  it("marks and unmarks the current verse from the keys", () => {
    const { store, controller } = session({ selection: surah(1, 1, 3) });
    controller.onToggleFragile();
    controller.onToggleFragile();
    expect(store.get().fragileVerses["1:1"].count).toBe(2);
    controller.onRemoveFragile();
    controller.onToggleMastered();
    expect(Object.keys(store.get().fragileVerses)).toEqual([]);
    expect(Object.keys(store.get().masteredVerses)).toEqual(["1:1"]);
    controller.onUnmarkMastered();
    controller.onToggleAutoMaster();
    expect(store.get()).toMatchObject({ masteredVerses: {}, autoMaster: true });
  });
});

describe("recited verses through the study store", () => {
  it("masters the verses left while playing, never a verse with a fragile mark, and not the last one", () => {
    const old = "2026-01-01T00:00:00.000Z";
    const later = "2026-02-01T00:00:00.000Z";
    const { store, controller, heard, playThrough } = session({
      selection: surah(1, 1, 4),
      autoMaster: true,
      ambientDecor: true,
      repeat: { mode: "ayah", count: 1, rangeCount: 1, pauseSeconds: 1 },
      // 1:2 fragile; 1:3 scarred: its older fragile mark still keeps it from automatic mastering
      fragileVerses: { "1:2": { markedAt: old, count: 1 }, "1:3": { markedAt: old, count: 2 } },
      masteredVerses: { "1:3": { masteredAt: later } },
    });
    controller.onTogglePlay();
    playThrough();
    expect(heard).toEqual(["1:1", "1:2", "1:3", "1:4"]);
    expect(controller.getState()).toMatchObject({ playing: false });
    expect(controller.getState().currentVerse?.verseKey).toBe("1:4");
    // 1:1 was left when the pause after it ended, one second after starting
    const leftAt = new Date(2026, 2, 11, 12, 0, 1).toISOString();
    expect(store.get().masteredVerses).toEqual({
      "1:1": { masteredAt: leftAt },
      "1:3": { masteredAt: later },
    });
    // every verse left while playing counts for the day, fragile or not
    const letters = ["1:1", "1:2", "1:3"].reduce((n, k) => n + countLetters(verseByKey(k)!.text), 0);
    expect(store.get()).toMatchObject({
      ayahsToday: 3,
      lettersToday: letters,
      decorDate: new Date().toISOString().slice(0, 10),
    });
    expect(letters).toBeGreaterThan(30);
  });

  it("counts nothing when stepping while paused", () => {
    const { store, controller } = session({
      selection: surah(1, 1, 4),
      autoMaster: true,
      ambientDecor: true,
    });
    controller.onNext();
    controller.onNext();
    expect(store.get()).toMatchObject({ masteredVerses: {}, ayahsToday: 0 });
  });
});

describe("playlists through the study store", () => {
  it("plays a playlist A, B, C launched from the manager through, then stops", () => {
    const { store, controller, heard, playThrough } = session({
      selection: surah(36, 1, 5),
      repeat: { mode: "ayah", count: 1, rangeCount: 1, pauseSeconds: 2 },
    });
    const id = store.createPlaylist("Soir");
    store.addSurahsToPlaylist(id, [112]);
    store.addPlaylistItem(id, surah(113, 2, 3), "113. Al-Falaq 2-3");
    store.addSurahsToPlaylist(id, [114]);
    expect(store.launchPlaylist(id)).toBe(true);
    expect(controller.getState().currentVerse?.verseKey).toBe("112:1");
    controller.onTogglePlay();
    playThrough();
    expect(heard).toEqual([
      "112:1",
      "112:2",
      "112:3",
      "112:4",
      "113:2",
      "113:3",
      "114:1",
      "114:2",
      "114:3",
      "114:4",
      "114:5",
      "114:6",
    ]);
    expect(controller.getState()).toMatchObject({ playing: false, passageLabel: "114. An-Naas" });
    expect(store.get().activePlaylistId).toBe(id);
  });
});
