// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { createApp, type App } from "../../app/createApp";
import { STORAGE_KEY } from "../../model/record/store";
import type { Settings } from "../../model/record/studyRecord";
import { FakeAudio } from "../../testing/fakeAudio";
import { FakeMeasurer } from "../../testing/fakeMeasurer";
import type { MeasureRequest } from "../stage/fitter";
import { SessionView } from "./SessionView";

let current: App | null = null;
afterEach(() => {
  cleanup();
  current?.dispose();
  current = null;
});

/** The page's assembly outside the host, in a 900×640 window. */
function setup(settings: Partial<Settings>) {
  const data = new Map([[STORAGE_KEY, JSON.stringify({ coachmarkSeen: true, ...settings })]]);
  Object.assign(window, { innerWidth: 900, innerHeight: 640 });
  const app = createApp({
    storage: { getItem: (k) => data.get(k) ?? null, setItem: (k, v) => void data.set(k, v) },
    storeOptions: { window: null, document: null, language: () => "fr" },
    keyTarget: window,
    verseAudio: { resolve: async () => "v.mp3", createAudio: () => new FakeAudio() },
    wordAudio: { resolve: async () => "w.mp3", createAudio: () => new FakeAudio() },
  });
  current = app;
  const view = render(<SessionView app={app} measurer={new StageFake()} />);
  return { app, view };
}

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

const settle = () =>
  act(async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });

const FATIHA = { mode: "surah", surahNumber: 1, fromAyah: 1, toAyah: 7 } as const;

describe("full layout outside the host", () => {
  it("shows the bar without the host-only buttons, the toolbar and the footer, with their titles", () => {
    const { view } = setup({ selection: FATIHA });
    const root = view.container.querySelector("[data-session-view]")!;
    expect(root.getAttribute("data-layout")).toBe("full");
    expect(root.getAttribute("data-tier")).toBe("normal");
    const bar = view.container.querySelector('[data-part="window-bar"]') as HTMLElement;
    expect(
      within(bar)
        .getAllByRole("button")
        .map((b) => b.getAttribute("aria-label")),
    ).toEqual([
      "Tafsir Al-Mukhtasar (T)",
      "Verrouiller l'interface (Ctrl+L)",
      "Paramètres",
      "Vers mode minimaliste (D)",
    ]);
    expect(within(bar).getByText("1. Al-Faatiha")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Réduire le texte (Ctrl + molette)" })).toHaveProperty(
      "disabled",
      false,
    );
    expect(screen.getByRole("button", { name: "Réinitialiser le zoom" })).toHaveProperty("disabled", true);
    expect(screen.queryByRole("button", { name: "Mot à mot" })).toBeNull();
    expect(screen.getByRole("button", { name: "Verset précédent (←)" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Lecture (Espace)" })).toBeTruthy();
    expect(view.container.querySelectorAll("[data-verse-key]")).toHaveLength(7);
  });

  it("chips cycle the settings; the zoom buttons step by 0.1", () => {
    const { app } = setup({
      selection: FATIHA,
      playbackRate: 1.05,
      repeat: { mode: "progressive", count: 10, rangeCount: 1, pauseSeconds: 5 },
    });
    fireEvent.click(screen.getByTitle("Répétitions par verset"));
    fireEvent.click(screen.getByTitle("Vitesse de lecture"));
    fireEvent.click(screen.getByTitle("Pause entre les versets"));
    fireEvent.click(screen.getByRole("button", { name: "Agrandir le texte (Ctrl + molette)" }));
    const s = app.store.get();
    expect([s.repeat.count, s.playbackRate, s.repeat.pauseSeconds, s.readerZoom]).toEqual([1, 0.5, 0, 1.1]);
    expect(screen.getByTitle("Vitesse de lecture").textContent).toBe("0.5×");
    expect(screen.getByText("110%")).toBeTruthy();
  });

  it("mark buttons mark and remove without selecting the row; Enter on a row selects it", () => {
    const { app, view } = setup({ selection: FATIHA });
    const row = view.container.querySelector('[data-verse-key="1:4"]') as HTMLElement;
    const flame = within(row).getByRole("button", { name: "Marquer fragile (F)" });
    fireEvent.click(flame);
    fireEvent.click(within(row).getByRole("button", { name: /^Fragile ×1/ }));
    expect(app.store.get().fragileVerses["1:4"]?.count).toBe(2);
    fireEvent.click(within(row).getByRole("button", { name: /^Fragile ×2/ }), { shiftKey: true });
    expect(app.store.get().fragileVerses["1:4"]).toBeUndefined();
    fireEvent.click(within(row).getByRole("button", { name: "Marquer maîtrisé (M)" }));
    expect(within(row).getByRole("button", { name: "Maîtrisé — Maj+clic retirer" })).toBeTruthy();
    expect(app.controller.getState().currentVerse?.verseKey).toBe("1:1");
    fireEvent.keyDown(row, { key: "Enter" });
    expect(app.controller.getState().currentVerse?.verseKey).toBe("1:4");
    expect(row.getAttribute("aria-current")).toBe("true");
  });

  it("the lock marks the view; the footer's audio mark and the banner follow the player", async () => {
    const { app, view } = setup({ selection: FATIHA });
    fireEvent.keyDown(window, { key: "l", code: "KeyL", ctrlKey: true });
    expect(view.container.querySelector("[data-session-view]")!.getAttribute("data-locked")).toBe("true");
    expect(screen.getByRole("button", { name: "Déverrouiller l'interface (Ctrl+L)" })).toBeTruthy();
    await settle();
    const out = FakeAudio.created.find((a) => a.listenerCount() > 0)!;
    act(() => out.fire("error"));
    expect(app.playback.getState().error).toBe(true);
    const counter = view.container.querySelector('[data-part="footer"] [data-part="counter"]')!;
    expect(counter.textContent).toBe("1/7!");
    expect(counter.getAttribute("title")).toBe("Audio indisponible");
    expect(screen.getByRole("alert")).toBeTruthy();
  });

  it("minimalist mode shows the single-verse layout with its overlay chrome", () => {
    const { view } = setup({ selection: FATIHA, displayMode: "minimalist" });
    expect(view.container.querySelector("[data-session-view]")!.getAttribute("data-layout")).toBe("single");
    const top = view.container.querySelector('[data-part="overlay-bar"]') as HTMLElement;
    expect(within(top).getByRole("button", { name: "Choisir le passage" })).toBeTruthy();
    expect(within(top).getByRole("button", { name: "Focus loupe" })).toBeTruthy();
    expect(within(top).queryByRole("button", { name: "Tafsir Al-Mukhtasar (T)" })).toBeNull();
    expect(
      view.container.querySelector('[data-part="overlay-transport"] [data-part="counter"]')!.textContent,
    ).toBe("1/7");
  });
});
