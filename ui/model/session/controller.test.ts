import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Selection } from "../quran/corpus";
import { createSessionController, type SessionController, type SessionDeps } from "./controller";
import { REVIEW_DONE_MS } from "./overlays";
import type { RepeatSettings, Settings } from "../record/studyRecord";
import type { StudyStore } from "../record/store";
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

/**
 * A stand-in for verse playback that records what would be heard: the current
 * verse when playing starts and each time the controller asks for the current
 * verse from its beginning while playing.
 */
/** `unchecked` is set after loading, past the load rules (a passage no stored record can hold). */
function harness(
  settings: Partial<Settings>,
  extra: Partial<SessionDeps> = {},
  unchecked?: Partial<Settings>,
) {
  const store: StudyStore = memoryStore(settings);
  if (unchecked) store.update(unchecked);
  const heard: string[] = [];
  const playback = { playWord: vi.fn() };
  const controller: SessionController = createSessionController({ store, playback, ...extra });
  let last = { playing: false, start: controller.getState().verseStart };
  controller.subscribe(() => {
    const s = controller.getState();
    if (s.playing && (!last.playing || s.verseStart !== last.start))
      heard.push(s.currentVerse?.verseKey ?? "");
    last = { playing: s.playing, start: s.verseStart };
  });
  const ayahs = () => heard.map((k) => Number(k.split(":")[1]));
  /** Lets every verse end, waiting out each pause, until playback stops. */
  const playThrough = (maxSteps = 200) => {
    for (let i = 0; i < maxSteps && controller.getState().playing; i++) {
      controller.onEnded();
      // Waits out any pause; the day never turns on the way.
      vi.advanceTimersByTime(60_000);
    }
  };
  return { store, controller, heard, ayahs, playback, playThrough };
}

const repeat = (r: Partial<RepeatSettings>): RepeatSettings => ({
  mode: "ayah",
  count: 1,
  rangeCount: 1,
  pauseSeconds: 1,
  ...r,
});

describe("repetition sequencer", () => {
  it.each<[string, Selection, Partial<RepeatSettings>, number[]]>([
    [
      "progressive, count 2, three verses",
      surah(1, 1, 3),
      { mode: "progressive", count: 2 },
      [1, 1, 2, 2, 1, 2, 1, 2, 3, 3, 1, 2, 3, 1, 2, 3],
    ],
    [
      "progressive, count 1, three verses",
      surah(1, 1, 3),
      { mode: "progressive", count: 1 },
      [1, 2, 1, 2, 3, 1, 2, 3],
    ],
    ["range, count 2, three verses", surah(1, 1, 3), { mode: "range", count: 2 }, [1, 2, 3, 1, 2, 3]],
    [
      "ayah, count 2, range count 2, one verse",
      surah(1, 1, 1),
      { mode: "ayah", count: 2, rangeCount: 2 },
      [1, 1, 1, 1],
    ],
    [
      "ayah, count 2, two verses, two passes",
      surah(1, 1, 2),
      { mode: "ayah", count: 2, rangeCount: 2 },
      [1, 1, 2, 2, 1, 1, 2, 2],
    ],
    ["progressive, one verse", surah(1, 1, 1), { mode: "progressive", count: 2 }, [1, 1]],
  ])("%s", (_, selection, r, expected) => {
    const h = harness({ selection, repeat: repeat(r) });
    h.controller.onTogglePlay();
    h.playThrough();
    expect(h.ayahs()).toEqual(expected);
    expect(h.controller.getState().playing).toBe(false);
  });

  it("starts a verse listed twice in a row again from its beginning", () => {
    const h = harness({
      selection: { mode: "review", label: "R", verseKeys: ["1:1", "1:1", "1:2"] },
      repeat: repeat({ mode: "ayah", count: 1, pauseSeconds: 0 }),
    });
    h.controller.onTogglePlay();
    h.controller.onEnded();
    expect(h.controller.getState().effectiveIndex).toBe(1);
    h.controller.onEnded();
    expect(h.controller.getState().effectiveIndex).toBe(2);
    expect(h.heard).toEqual(["1:1", "1:1", "1:2"]);
  });

  it("waits the pause between passes of a range but not between its verses", () => {
    const h = harness({
      selection: surah(1, 1, 3),
      repeat: repeat({ mode: "range", count: 2, pauseSeconds: 2 }),
    });
    h.controller.onTogglePlay();
    h.controller.onEnded();
    expect(h.ayahs()).toEqual([1, 2]);
    h.controller.onEnded();
    expect(h.ayahs()).toEqual([1, 2, 3]);
    h.controller.onEnded();
    expect(h.controller.getState().stepPending).toBe(true);
    vi.advanceTimersByTime(1999);
    expect(h.ayahs()).toEqual([1, 2, 3]);
    vi.advanceTimersByTime(1);
    expect(h.ayahs()).toEqual([1, 2, 3, 1]);
  });

  it("cancels the pending step on pause and restarts the verse with fresh counters on play", () => {
    const h = harness({ selection: surah(1, 1, 3), repeat: repeat({ mode: "ayah", count: 3 }) });
    h.controller.onTogglePlay();
    h.controller.onEnded(); // repetition 2 pending
    expect(h.controller.getState().repetition).toBe(2);
    h.controller.onTogglePlay();
    expect(h.controller.getState().stepPending).toBe(false);
    vi.advanceTimersByTime(5000);
    expect(h.heard).toEqual(["1:1"]);
    h.controller.onTogglePlay();
    expect(h.controller.getState().repetition).toBe(1);
    expect(h.ayahs()).toEqual([1, 1]);
  });

  it("makes a jumped-to verse the progressive frontier", () => {
    const h = harness({
      selection: surah(2, 1, 7),
      repeat: repeat({ mode: "progressive", count: 1, pauseSeconds: 0 }),
    });
    h.controller.onSelectVerse("2:5");
    h.controller.onTogglePlay();
    for (let i = 0; i < 7; i++) h.controller.onEnded();
    // then the range grows with the sixth verse, played from the first again
    expect(h.ayahs()).toEqual([5, 1, 2, 3, 4, 5, 6, 1]);
  });

  it("starts a progressive build-up from the first verse after a change of passage", () => {
    const h = harness({
      selection: surah(1, 1, 7),
      repeat: repeat({ mode: "progressive", count: 1, pauseSeconds: 0 }),
    });
    h.controller.onNext();
    h.controller.onNext();
    h.store.update({ repeat: repeat({ mode: "ayah" }) });
    h.store.update({ repeat: repeat({ mode: "progressive", count: 1, pauseSeconds: 0 }) });
    h.controller.onTogglePlay();
    expect(h.ayahs()).toEqual([1]);
  });

  it("plays a playlist A, B, C through and stops, the next passage after the pause", () => {
    const A = surah(112, 1, 2);
    const B = surah(113, 1, 2);
    const C = surah(114, 1, 1);
    const items = [A, B, C].map((selection, i) => ({ id: `i${i}`, selection, label: "" }));
    const h = harness({
      selection: A,
      repeat: repeat({ mode: "ayah", count: 1, pauseSeconds: 3 }),
      playlists: [{ id: "p", name: "P", items }],
      activePlaylistId: "p",
    });
    h.controller.onTogglePlay();
    h.controller.onEnded();
    vi.advanceTimersByTime(3000);
    h.controller.onEnded(); // end of A: B opens after the pause
    expect(h.heard).toEqual(["112:1", "112:2"]);
    vi.advanceTimersByTime(2999);
    expect(h.heard).toEqual(["112:1", "112:2"]);
    vi.advanceTimersByTime(1);
    expect(h.heard).toEqual(["112:1", "112:2", "113:1"]);
    h.playThrough();
    expect(h.heard).toEqual(["112:1", "112:2", "113:1", "113:2", "114:1"]);
    expect(h.store.get().selection).toEqual(C);
    expect(h.controller.getState().playing).toBe(false);
  });

  it("opens a passage chosen while playing on its first verse and keeps playing", () => {
    const h = harness({ selection: surah(1, 1, 7), repeat: repeat({ mode: "ayah", count: 2 }) });
    h.controller.onTogglePlay();
    h.controller.onNext();
    h.controller.onEnded();
    h.store.choosePassage(surah(2, 10, 12));
    const s = h.controller.getState();
    expect(s.currentVerse?.verseKey).toBe("2:10");
    expect(s).toMatchObject({ playing: true, repetition: 1, pass: 1, stepPending: false });
    expect(h.store.get().currentVerseKey).toBe("2:10");
  });
});

describe("passage and verse faults", () => {
  it("drops the step still waiting for the old passage when a new one is chosen", () => {
    const marks: string[] = [];
    const h = harness(
      {
        selection: surah(2, 1, 10),
        currentVerseKey: "2:4",
        autoMaster: true,
        repeat: repeat({ pauseSeconds: 1 }),
      },
      {
        marks: {
          isFragile: () => false,
          markFragile: vi.fn(),
          removeFragile: vi.fn(),
          markMastered: (k: string) => void marks.push(k),
          unmarkMastered: vi.fn(),
          toggleAutoMaster: vi.fn(),
        },
      },
    );
    h.controller.onTogglePlay();
    h.controller.onEnded(); // 2:5 waits for the pause
    h.store.choosePassage(surah(3, 1, 10));
    vi.advanceTimersByTime(1000);
    expect(h.controller.getState().currentVerse?.verseKey).toBe("3:1");
    expect(h.store.get().currentVerseKey).toBe("3:1");
    expect(marks).toEqual(["2:4"]);
  });

  it.each<[string, Selection[], string[]]>([
    [
      "items sharing their boundary verse",
      [surah(2, 1, 3), surah(2, 3, 5)],
      ["2:1", "2:2", "2:3", "2:3", "2:4", "2:5"],
    ],
    [
      "the same passage twice in a row",
      [surah(112, 1, 2), surah(112, 1, 2)],
      ["112:1", "112:2", "112:1", "112:2"],
    ],
    [
      "the same passage twice, then another",
      [surah(112, 1, 1), surah(112, 1, 1), surah(113, 1, 1)],
      ["112:1", "112:1", "113:1"],
    ],
  ])("advances a playlist onto the same verse by starting it again: %s", (_, items, expected) => {
    const h = harness({
      selection: items[0],
      repeat: repeat({ mode: "ayah", count: 1, pauseSeconds: 1 }),
      playlists: [
        { id: "p", name: "P", items: items.map((selection, i) => ({ id: `i${i}`, selection, label: "" })) },
      ],
      activePlaylistId: "p",
    });
    h.controller.onTogglePlay();
    h.playThrough();
    expect(h.heard).toEqual(expected);
    expect(h.controller.getState().playing).toBe(false);
  });

  it("keeps store and screen on one verse when the current passage is chosen again or restored", async () => {
    const h = harness({ selection: surah(2, 1, 10), currentVerseKey: "2:4" });
    h.store.choosePassage(surah(2, 1, 10));
    expect(h.controller.getState().currentVerse?.verseKey).toBe("2:1");
    expect(h.store.get().currentVerseKey).toBe("2:1");
    const backup = JSON.parse(h.store.exportData());
    backup.settings.currentVerseKey = "2:7";
    expect(await h.store.importData(JSON.stringify(backup))).toBe("restored");
    expect(h.controller.getState().currentVerse?.verseKey).toBe("2:7");
    expect(h.store.get().currentVerseKey).toBe("2:7");
  });
});

describe("current verse", () => {
  it("opens the stored verse and stores the first verse otherwise", () => {
    expect(
      harness({ selection: surah(2, 1, 10), currentVerseKey: "2:4" }).controller.getState().effectiveIndex,
    ).toBe(3);
    const h = harness({ selection: surah(2, 1, 10), currentVerseKey: "3:4" });
    expect(h.controller.getState().currentVerse?.verseKey).toBe("2:1");
    expect(h.store.get().currentVerseKey).toBe("2:1");
  });

  it("stays at the ends of the passage but still resets the counters", () => {
    const h = harness({ selection: surah(1, 1, 2), repeat: repeat({ count: 3 }) });
    h.controller.onPrev();
    expect(h.controller.getState().effectiveIndex).toBe(0);
    h.controller.onNext();
    h.controller.onTogglePlay();
    h.controller.onEnded();
    expect(h.controller.getState().repetition).toBe(2);
    h.controller.onNext();
    expect(h.controller.getState()).toMatchObject({ effectiveIndex: 1, repetition: 1, stepPending: false });
  });

  it.each([
    ["← on the first verse", 1, "onPrev"],
    ["→ on the last verse", 2, "onNext"],
  ] as const)("%s during the pause between steps plays that verse again, never silence", (_, ayah, key) => {
    const h = harness({
      selection: surah(1, 1, 2),
      currentVerseKey: `1:${ayah}`,
      repeat: repeat({ count: 3, pauseSeconds: 2 }),
    });
    h.controller.onTogglePlay();
    h.controller.onEnded();
    expect(h.controller.getState().stepPending).toBe(true);
    const start = h.controller.getState().verseStart;
    h.controller[key]();
    expect(h.controller.getState()).toMatchObject({
      effectiveIndex: ayah - 1,
      playing: true,
      stepPending: false,
      repetition: 1,
    });
    expect(h.controller.getState().verseStart).toBe(start + 1);
    expect(h.ayahs()).toEqual([ayah, ayah]);
    // Paused, the same keys change nothing that would start a verse.
    h.controller.onTogglePlay();
    h.controller[key]();
    expect(h.controller.getState()).toMatchObject({ playing: false, verseStart: start + 1 });
  });

  it("has no current verse in an empty passage and ignores veil, marks and grades there", () => {
    const markFragile = vi.fn();
    const h = harness(
      {},
      {
        marks: {
          isFragile: () => false,
          markFragile,
          removeFragile: vi.fn(),
          markMastered: vi.fn(),
          unmarkMastered: vi.fn(),
          toggleAutoMaster: vi.fn(),
        },
      },
      { selection: { mode: "review", label: "R", verseKeys: ["999:1"] } },
    );
    h.controller.onToggleRecall();
    h.controller.onToggleFragile();
    h.controller.onTogglePlay();
    h.controller.onEnded();
    const s = h.controller.getState();
    expect(s).toMatchObject({
      currentVerse: null,
      displayText: null,
      veiled: false,
      gradingOffered: false,
      n: 0,
    });
    expect(markFragile).not.toHaveBeenCalled();
  });
});

describe("recited verses", () => {
  const marksWith = (fragile: string[]) => {
    const mastered: string[] = [];
    return {
      mastered,
      port: {
        isFragile: (k: string) => fragile.includes(k),
        markFragile: vi.fn(),
        removeFragile: vi.fn(),
        markMastered: (k: string) => void mastered.push(k),
        unmarkMastered: vi.fn(),
        toggleAutoMaster: vi.fn(),
      },
    };
  };

  it("masters verses left while playing, skips fragile ones and not the verse playback stops on", () => {
    const m = marksWith(["1:2"]);
    const h = harness(
      { selection: surah(1, 1, 3), autoMaster: true, repeat: repeat({ count: 1 }) },
      { marks: m.port },
    );
    h.controller.onTogglePlay();
    h.playThrough();
    expect(m.mastered).toEqual(["1:1"]);
    const m2 = marksWith([]);
    const h2 = harness(
      { selection: surah(1, 1, 3), autoMaster: true, repeat: repeat({ count: 1 }) },
      { marks: m2.port },
    );
    h2.controller.onTogglePlay();
    h2.playThrough();
    expect(m2.mastered).toEqual(["1:1", "1:2"]);
  });

  it("counts nothing while paused, nor on a replay of the same verse", () => {
    const m = marksWith([]);
    const recordRecitation = vi.fn();
    const h = harness(
      { selection: surah(1, 1, 3), autoMaster: true, ambientDecor: true, repeat: repeat({ count: 2 }) },
      { marks: m.port, activity: { recordRecitation, countLetters: (t) => t.length } },
    );
    h.controller.onNext();
    h.controller.onNext();
    h.controller.onPrev();
    expect(m.mastered).toEqual([]);
    h.controller.onTogglePlay();
    h.controller.onEnded();
    vi.advanceTimersByTime(60_000);
    expect(recordRecitation).not.toHaveBeenCalled();
    h.controller.onNext();
    expect(m.mastered).toEqual(["1:2"]);
    expect(recordRecitation).toHaveBeenCalledTimes(1);
  });

  it("counts letters only while the decor is on, and counts the verse left by a change of passage", () => {
    const recordRecitation = vi.fn();
    const activity = { recordRecitation, countLetters: () => 7 };
    const off = harness({ selection: surah(1, 1, 3) }, { activity });
    off.controller.onTogglePlay();
    off.controller.onNext();
    expect(recordRecitation).not.toHaveBeenCalled();
    const on = harness({ selection: surah(1, 1, 3), ambientDecor: true }, { activity });
    on.controller.onTogglePlay();
    on.store.choosePassage(surah(2, 1, 3));
    expect(recordRecitation).toHaveBeenCalledWith(7);
    expect(recordRecitation).toHaveBeenCalledTimes(1);
  });
});

describe("veil and reveal", () => {
  it.each<[Settings["practice"]["mode"], (string | null)[]]>([
    // initial, after H, after H again
    ["full", ["full", null, "full"]],
    ["firstWords", ["first", null, "full"]],
    ["hidden", [null, "full", null]],
  ])("in mode %s the recall key cycles the display", (mode, expected) => {
    const h = harness({ selection: surah(2, 255, 255), practice: { mode, firstWordsCount: 2 } });
    const text = h.controller.getState().currentVerse!.text;
    const shown = () => {
      const d = h.controller.getState().displayText;
      return d === null
        ? null
        : d === text
          ? "full"
          : d.endsWith(" …") && d.split(" ").length === 3
            ? "first"
            : d;
    };
    const seen = [shown()];
    h.controller.onToggleRecall();
    seen.push(shown());
    h.controller.onToggleRecall();
    seen.push(shown());
    expect(seen).toEqual(expected);
  });

  it("veils again when the verse or the practice mode changes, and cycles the practice mode", () => {
    const h = harness({ selection: surah(1, 1, 7), practice: { mode: "hidden", firstWordsCount: 3 } });
    h.controller.onReveal();
    expect(h.controller.getState().veiled).toBe(false);
    h.controller.onNext();
    expect(h.controller.getState().veiled).toBe(true);
    h.controller.onReveal();
    h.controller.onCyclePractice();
    expect(h.store.get().practice.mode).toBe("full");
    expect(h.controller.getState()).toMatchObject({ revealed: false, veiled: false });
    h.controller.onCyclePractice();
    expect(h.store.get().practice).toEqual({ mode: "firstWords", firstWordsCount: 3 });
  });
});

describe("grading", () => {
  const scheduler = () => ({
    dueVerseKeys: vi.fn(() => ["1:1", "1:2"]),
    gradeVerse: vi.fn(),
    startReview: vi.fn(),
  });

  it("offers grades only after a reveal, then moves to the next verse veiled", () => {
    const sch = scheduler();
    const h = harness(
      { selection: surah(1, 1, 3), practice: { mode: "hidden", firstWordsCount: 3 } },
      { scheduler: sch },
    );
    h.controller.onGrade("good");
    expect(sch.gradeVerse).not.toHaveBeenCalled();
    h.controller.onReveal();
    expect(h.controller.getState().gradingOffered).toBe(true);
    h.controller.onGrade("again");
    expect(sch.gradeVerse).toHaveBeenCalledWith("1:1", "again");
    expect(h.controller.getState()).toMatchObject({ effectiveIndex: 1, veiled: true, gradingOffered: false });
  });

  it("shows the review-done notice for six seconds after the last verse of a review list", () => {
    const sch = scheduler();
    const h = harness(
      {
        selection: { mode: "review", label: "Révision du jour", verseKeys: ["1:1"] },
        practice: { mode: "firstWords", firstWordsCount: 1 },
      },
      { scheduler: sch },
    );
    h.controller.onToggleRecall();
    h.controller.onToggleRecall();
    expect(h.controller.getState().revealed).toBe(true);
    h.controller.onGrade("good");
    const s = h.controller.getState();
    const notice = () => h.controller.overlays.getState().notice;
    expect(notice()).toBe("reviewDone");
    expect(s.revealed).toBe(false);
    expect(s.displayText?.endsWith(" …")).toBe(true);
    vi.advanceTimersByTime(REVIEW_DONE_MS - 1);
    expect(notice()).toBe("reviewDone");
    vi.advanceTimersByTime(1);
    expect(notice()).toBeNull();
  });

  it("does not grade with the scheduler off and lists no due verse then", () => {
    const sch = scheduler();
    const h = harness({ selection: surah(1, 1, 3), srsEnabled: false }, { scheduler: sch });
    h.controller.onToggleRecall();
    h.controller.onToggleRecall();
    h.controller.onGrade("good");
    expect(sch.gradeVerse).not.toHaveBeenCalled();
    expect(h.controller.getState().dueKeys).toEqual([]);
  });

  it("starts today's review from the due list", () => {
    const sch = scheduler();
    const h = harness(
      { selection: surah(1, 1, 3), srsDailyCap: 20 },
      { scheduler: sch, today: () => "2026-01-01" },
    );
    expect(h.controller.getState().dueKeys).toEqual(["1:1", "1:2"]);
    expect(sch.dueVerseKeys).toHaveBeenCalledWith({}, "2026-01-01", 20);
    h.controller.onStartReview();
    expect(sch.startReview).toHaveBeenCalledWith(["1:1", "1:2"]);
  });

  it("refreshes the due list when the local day turns, without any other event", () => {
    vi.setSystemTime(new Date(2026, 0, 1, 23, 59, 30));
    const sch = {
      ...scheduler(),
      dueVerseKeys: vi.fn((_: unknown, today: string) => (today >= "2026-01-02" ? ["1:2"] : [])),
    };
    const h = harness({ selection: surah(1, 1, 3) }, { scheduler: sch });
    const seen: number[] = [];
    h.controller.subscribe(() => seen.push(h.controller.getState().dueKeys.length));
    expect(h.controller.getState().dueKeys).toEqual([]);
    vi.advanceTimersByTime(29_000);
    expect(seen).toEqual([]);
    vi.advanceTimersByTime(1_100);
    expect(seen).toEqual([1]);
    expect(h.controller.getState().dueKeys).toEqual(["1:2"]);
    h.controller.dispose();
  });
});

describe("screen handlers", () => {
  it("closes the help, then a sheet, then hides to the tray inside the shell", () => {
    const win = { insideShell: () => true, toggleGhost: vi.fn(), hideToTray: vi.fn(), closeWindow: vi.fn() };
    const h = harness({}, { window: win });
    const overlays = () => h.controller.overlays.getState();
    expect(overlays().welcomeShown).toBe(true);
    h.controller.onOpenPassage();
    h.controller.onToggleHelp();
    expect(overlays().welcomeShown).toBe(false);
    h.controller.onEscape();
    expect(overlays()).toMatchObject({ helpOpen: false, sheet: { kind: "passage" } });
    expect(h.store.get().coachmarkSeen).toBe(true);
    h.controller.onEscape();
    expect(overlays().sheet).toBeNull();
    expect(win.hideToTray).not.toHaveBeenCalled();
    h.controller.onEscape();
    expect(win.hideToTray).toHaveBeenCalledTimes(1);
  });

  it("flips display mode, lock and tafsir in the store", () => {
    const h = harness({});
    h.controller.onCycleDisplay();
    h.controller.onToggleLock();
    h.controller.onToggleTafsir();
    expect(h.store.get()).toMatchObject({ displayMode: "minimalist", locked: true, tafsirOpen: true });
    h.controller.onCycleDisplay();
    expect(h.store.get().displayMode).toBe("normal");
  });

  it("stops the verse to play a clicked word", () => {
    const h = harness({ selection: surah(1, 1, 3), repeat: repeat({ count: 2 }) });
    h.controller.onTogglePlay();
    h.controller.onEnded();
    h.controller.onWordAudio({ surah: 1, ayah: 1, position: 2 });
    expect(h.controller.getState()).toMatchObject({ playing: false, stepPending: false });
    expect(h.playback.playWord).toHaveBeenCalledWith({ surah: 1, ayah: 1, position: 2 });
  });

  it.each<[string, Partial<Settings>]>([
    ["word audio off", { selection: surah(1, 1, 3), wordAudio: false }],
    ["no current verse", { selection: { mode: "review", label: "R", verseKeys: ["999:1"] } }],
  ])("plays no word and keeps playing with %s", (_, settings) => {
    const h = harness({}, {}, settings);
    h.controller.onTogglePlay();
    h.controller.onWordAudio({ surah: 1, ayah: 1, position: 2 });
    expect(h.playback.playWord).not.toHaveBeenCalled();
    expect(h.controller.getState().playing).toBe(true);
  });

  it("marks word-by-word available when the status or the sync reports ready, not after dispose", async () => {
    vi.useRealTimers();
    const clearSurahCache = vi.fn();
    const h = harness(
      {},
      {
        content: {
          contentStatus: async () => ({ ready: false }),
          syncContent: async () => ({ ready: true }),
          clearSurahCache,
        },
      },
    );
    await Promise.resolve();
    await Promise.resolve();
    expect(h.controller.getState().wordByWordAvailable).toBe(true);
    expect(clearSurahCache).toHaveBeenCalledTimes(1);
    let release!: (v: { ready: boolean }) => void;
    const late = harness(
      {},
      {
        content: {
          contentStatus: () => new Promise((r) => (release = r)),
          syncContent: () => Promise.reject(new Error("offline")),
          clearSurahCache,
        },
      },
    );
    late.controller.dispose();
    release({ ready: true });
    await Promise.resolve();
    expect(late.controller.getState().wordByWordAvailable).toBe(false);
  });
});
