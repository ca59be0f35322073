// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { createApp, type App } from "../../app/createApp";
import type { Settings } from "../../model/record/studyRecord";
import { MemoryStorage } from "../../testing/memoryStorage";
import { AUDIO_ERROR_TEXT } from "../chrome/AudioErrorBanner";
import { AppView } from "../AppView";
import { FakeAudio } from "../../testing/fakeAudio";
import { FakeMeasurer } from "../../testing/fakeMeasurer";
import type { MeasureRequest } from "./fitter";
import { fitProfile, scrollLeadOf, smartPageSyncOn } from "./stageProfile";

let current: App | null = null;
afterEach(() => {
  cleanup();
  current?.dispose();
  current = null;
  vi.useRealTimers();
});

class StageFake extends FakeMeasurer {
  layouts = 0;
  constructor() {
    super((t) => t.length / 4);
  }
  balancedWidth(req: MeasureRequest) {
    return req.width;
  }
  dispose() {}
}

/** The page's own assembly, with fake audio outputs and the window's keys. */
function setup(settings: Partial<Settings>, onFirstScreen?: () => void) {
  FakeAudio.created = [];
  const words: string[] = [];
  const app = createApp({
    storage: new MemoryStorage(
      JSON.stringify({ displayMode: "minimalist", coachmarkSeen: true, ...settings }),
    ),
    storeOptions: { window: null, document: null, language: () => "fr" },
    keyTarget: window,
    verseAudio: {
      resolve: async (id, v) => `https://audio.test/${id}/${v.verseKey}.mp3`,
      createAudio: () => new FakeAudio(),
    },
    wordAudio: {
      resolve: async (r) => (
        words.push(`${r.surah}:${r.ayah}:${r.position}`),
        `https://w.test/${r.position}.mp3`
      ),
      createAudio: () => new FakeAudio(),
    },
  });
  current = app;
  let releaseFont!: () => void;
  const fonts = { load: () => Promise.resolve(), ready: new Promise<void>((r) => (releaseFont = r)) };
  const fontDocument = document.implementation.createHTMLDocument("fonts");
  Object.defineProperty(fontDocument, "fonts", { value: fonts });
  const view = render(
    <AppView
      app={app}
      measurer={new StageFake()}
      fontDocument={fontDocument}
      onFirstScreen={onFirstScreen}
    />,
  );
  return {
    store: app.store,
    controller: app.controller,
    view,
    words,
    releaseFont,
    verseOutput: () => FakeAudio.created[0],
  };
}

const settle = () =>
  act(async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });

describe("single-verse layout through the app", () => {
  it("shows only the background until the Quran font is ready", async () => {
    const t = setup({ selection: { mode: "surah", surahNumber: 1, fromAyah: 1, toAyah: 7 } });
    await settle();
    expect(t.view.container.querySelector('[data-part="session"]')!.getAttribute("data-font")).toBe(
      "pending",
    );
    expect(t.view.container.querySelector('[data-part="verse-text"]')).toBeNull();
    t.releaseFont();
    await settle();
    expect(t.view.container.querySelector('[data-part="verse-text"]')!.textContent).toContain("\u06DD\u0661");
  });

  it("tells the first screen once, in the frame after the view is drawn, never while the font is pending", async () => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((cb) => frames.push(cb));
    const seen: (Element | null)[] = [];
    const t = setup({ selection: { mode: "surah", surahNumber: 1, fromAyah: 1, toAyah: 7 } }, () =>
      seen.push(document.querySelector('[data-part="verse-text"]')),
    );
    const runFrames = () => act(() => frames.splice(0).forEach((f) => f(0)));
    await settle();
    runFrames();
    expect(seen).toEqual([]);
    t.releaseFont();
    await settle();
    runFrames();
    expect(seen).toHaveLength(1);
    expect(seen[0]).not.toBeNull();
    // Later commits (a verse change) do not tell it again.
    fireEvent.keyDown(window, { key: "ArrowRight", code: "ArrowRight" });
    await settle();
    runFrames();
    expect(seen).toHaveLength(1);
    vi.restoreAllMocks();
  });

  it("plays with Space, advances by the repeat rules when a verse ends, steps with the arrows", async () => {
    const t = setup({
      selection: { mode: "surah", surahNumber: 1, fromAyah: 1, toAyah: 7 },
      repeat: { mode: "ayah", count: 2, rangeCount: 1, pauseSeconds: 0 },
      coachmarkSeen: true,
    });
    t.releaseFont();
    await settle();
    fireEvent.keyDown(window, { key: " ", code: "Space" });
    await settle();
    const out = t.verseOutput();
    expect(t.controller.getState().playing).toBe(true);
    expect(out.src).toBe("https://audio.test/qf-7/1:1.mp3");
    expect(out.playCalls).toBe(1);
    // Prefetched next verse on a detached output.
    expect(FakeAudio.created.some((a) => a.src === "https://audio.test/qf-7/1:2.mp3")).toBe(true);

    out.currentTime = 9;
    act(() => out.fire("ended")); // repetition 2 of 2: the same verse from its start
    await settle();
    expect(out.playCalls).toBe(2);
    expect(out.currentTime).toBe(0);
    expect(t.controller.getState().currentVerse!.verseKey).toBe("1:1");
    act(() => out.fire("ended")); // then the next verse
    await settle();
    expect(t.controller.getState().currentVerse!.verseKey).toBe("1:2");
    expect(out.src).toBe("https://audio.test/qf-7/1:2.mp3");

    fireEvent.keyDown(window, { key: "ArrowRight", code: "ArrowRight" });
    await settle();
    expect(t.controller.getState().currentVerse!.verseKey).toBe("1:3");
    fireEvent.keyDown(window, { key: "ArrowLeft", code: "ArrowLeft" });
    fireEvent.keyDown(window, { key: "ArrowLeft", code: "ArrowLeft" });
    await settle();
    expect(t.controller.getState().currentVerse!.verseKey).toBe("1:1");
    fireEvent.keyDown(window, { key: " ", code: "Space" });
    await settle();
    expect(t.controller.getState().playing).toBe(false);
    expect(out.paused).toBe(true);
  });

  it("shows the audio banner on a failing file, then skips to the next verse", async () => {
    vi.useFakeTimers();
    const t = setup({
      selection: { mode: "surah", surahNumber: 1, fromAyah: 1, toAyah: 7 },
      repeat: { mode: "ayah", count: 1, rangeCount: 1, pauseSeconds: 0 },
    });
    t.releaseFont();
    await settle();
    fireEvent.keyDown(window, { key: " ", code: "Space" });
    await settle();
    const out = t.verseOutput();
    act(() => out.fire("error"));
    expect(screen.getByRole("alert").textContent).toBe(AUDIO_ERROR_TEXT);
    await act(async () => vi.advanceTimersByTime(1500)); // the retry
    act(() => out.fire("error"));
    await act(async () => vi.advanceTimersByTime(800)); // the skip
    await settle();
    expect(t.controller.getState().currentVerse!.verseKey).toBe("1:2");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("a clicked word stops the verse and plays the word; H veils and reveals", async () => {
    const t = setup({ selection: { mode: "surah", surahNumber: 1, fromAyah: 1, toAyah: 7 } });
    t.releaseFont();
    await settle();
    fireEvent.keyDown(window, { key: " ", code: "Space" });
    await settle();
    fireEvent.click(screen.getAllByRole("button", { name: "Écouter ce mot" })[2]);
    await settle();
    expect(t.controller.getState().playing).toBe(false);
    expect(t.verseOutput().paused).toBe(true);
    expect(t.words).toEqual(["1:1:3"]);
    expect(FakeAudio.created.find((a) => a.src === "https://w.test/3.mp3")!.playCalls).toBe(1);

    fireEvent.keyDown(window, { key: "h", code: "KeyH" });
    await settle();
    expect(screen.getByText("1. Al-Faatiha · 1")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: /Révéler/ }));
    await settle();
    expect(t.view.container.querySelector('[data-part="verse-text"]')).not.toBeNull();
  });

  it("plays the basmala words of a surah's first verse as 1:1 while only the first words show", async () => {
    const t = setup({
      selection: { mode: "surah", surahNumber: 2, fromAyah: 1, toAyah: 5 },
      practice: { mode: "firstWords", firstWordsCount: 3 },
    });
    t.releaseFont();
    await settle();
    const buttons = screen.getAllByRole("button", { name: "Écouter ce mot" });
    expect(buttons).toHaveLength(3);
    for (const b of buttons) fireEvent.click(b);
    await settle();
    expect(t.words).toEqual(["1:1:1", "1:1:2", "1:1:3"]);
  });

  it("starts the verse again when a playlist's next item opens on the verse just heard", async () => {
    const items = [
      { id: "a", label: "", selection: { mode: "surah" as const, surahNumber: 2, fromAyah: 1, toAyah: 3 } },
      { id: "b", label: "", selection: { mode: "surah" as const, surahNumber: 2, fromAyah: 3, toAyah: 5 } },
    ];
    const t = setup({
      selection: items[0].selection,
      currentVerseKey: "2:3",
      repeat: { mode: "ayah", count: 1, rangeCount: 1, pauseSeconds: 0 },
      playlists: [{ id: "p", name: "P", items }],
      activePlaylistId: "p",
    });
    t.releaseFont();
    await settle();
    fireEvent.keyDown(window, { key: " ", code: "Space" });
    await settle();
    const out = t.verseOutput();
    expect(out.src).toBe("https://audio.test/qf-7/2:3.mp3");
    expect(out.playCalls).toBe(1);
    out.currentTime = 12;
    act(() => out.fire("ended"));
    await settle();
    expect(t.store.get().selection).toEqual(items[1].selection);
    expect(t.controller.getState()).toMatchObject({ playing: true, effectiveIndex: 0 });
    expect(out.playCalls).toBe(2);
    expect(out.currentTime).toBe(0);
  });
});

describe("single-verse settings", () => {
  it.each([
    ["minimalist", true, { readableMinPx: 40, floorPx: 22 }, true],
    ["minimalist", false, { readableMinPx: 30, floorPx: 18 }, false],
    ["normal", true, { readableMinPx: 22, floorPx: 14 }, false],
  ] as const)("%s with focus %s", (displayMode, minimalFocusMode, profile, smart) => {
    expect(fitProfile({ displayMode, minimalFocusMode })).toEqual(profile);
    expect(smartPageSyncOn({ displayMode, minimalFocusMode })).toBe(smart);
  });

  it("signs the scroll lead by tempo", () => {
    expect(scrollLeadOf({ scrollTempo: "ahead", scrollTempoStrength: 0.05 })).toBe(0.05);
    expect(scrollLeadOf({ scrollTempo: "behind", scrollTempoStrength: 0.05 })).toBe(-0.05);
    expect(scrollLeadOf({ scrollTempo: "sync", scrollTempoStrength: 0.05 })).toBe(0);
  });
});
