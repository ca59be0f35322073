// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { createApp, type App } from "../../app/createApp";
import { MemoryStorage } from "../../testing/memoryStorage";
import { HelpSheet } from "../sheets/help/HelpSheet";
import { SheetLayer } from "../sheets/SheetLayer";
import { WelcomeCard } from "./WelcomeCard";

const apps: App[] = [];
afterEach(() => {
  cleanup();
  for (const a of apps.splice(0)) a.dispose();
});

/** The page's assembly over `storage`, with the window's keys, as one start of the program. */
function start(storage: MemoryStorage) {
  const app = createApp({
    storage,
    storeOptions: { window: null, document: null, language: () => "fr" },
    keyTarget: window,
  });
  apps.push(app);
  render(
    <>
      <SheetLayer app={app} />
      <HelpSheet app={app} />
      <WelcomeCard app={app} />
    </>,
  );
  return app;
}

const welcome = () => screen.queryByRole("dialog", { name: "Bienvenue" });
const restart = (storage: MemoryStorage, app: App) => {
  cleanup();
  app.store.flush();
  return start(storage);
};

describe("welcome card", () => {
  it("greets a fresh profile with its five keys; the first key only dismisses it, once and for good", () => {
    const storage = new MemoryStorage();
    const app = start(storage);
    const card = welcome()!;
    expect([...card.querySelectorAll("kbd")].map((k) => k.textContent)).toEqual([
      "Espace",
      "F",
      "H",
      "D",
      "?",
    ]);
    expect(within(card).getByText("Le Coran qui vit dans ta journée de travail.")).toBeTruthy();

    fireEvent.keyDown(window, { key: "?", code: "Comma", shiftKey: true });
    expect(welcome()).toBeNull();
    expect(app.overlays.getState().helpOpen).toBe(false);
    expect(app.store.get().coachmarkSeen).toBe(true);
    fireEvent.keyDown(window, { key: "?", code: "Comma", shiftKey: true });
    expect(screen.getByRole("dialog", { name: "Aide" })).toBeTruthy();

    const again = restart(storage, app);
    expect(welcome()).toBeNull();
    expect(again.overlays.getState().welcomeShown).toBe(false);
  });

  it('takes "?" typed with Shift as one key: Shift alone leaves the card, "?" dismisses it without opening the help', () => {
    const app = start(new MemoryStorage());
    fireEvent.keyDown(window, { key: "Shift", code: "ShiftLeft", shiftKey: true });
    expect(welcome()).toBeTruthy();
    expect(app.store.get().coachmarkSeen).toBe(false);
    fireEvent.keyDown(window, { key: "?", code: "Comma", shiftKey: true });
    expect(welcome()).toBeNull();
    expect(app.overlays.getState().helpOpen).toBe(false);
    expect(screen.queryByRole("dialog", { name: "Aide" })).toBeNull();
    expect(app.store.get().coachmarkSeen).toBe(true);
  });

  it.each([
    ["a pointer press anywhere", () => fireEvent.pointerDown(document.body)],
    ["its button", () => fireEvent.click(screen.getByRole("button", { name: "Commencer" }))],
  ])("goes at %s", (_, dismiss) => {
    const storage = new MemoryStorage();
    const app = start(storage);
    expect(welcome()).toBeTruthy();
    act(dismiss);
    expect(welcome()).toBeNull();
    expect(app.store.get().coachmarkSeen).toBe(true);
    // Keys work normally from then on.
    fireEvent.keyDown(window, { key: "p", code: "KeyP" });
    expect(app.overlays.getState().sheet?.kind).toBe("passage");
  });
});

describe("help sheet", () => {
  it("lists the shortcuts and the credits, and closing it marks the coachmark seen", () => {
    const storage = new MemoryStorage(JSON.stringify({ coachmarkSeen: false }));
    const app = start(storage);
    act(() => app.controller.onDismissWelcome());
    act(() => app.store.update({ coachmarkSeen: false }));
    act(() => app.controller.onToggleHelp());
    const help = screen.getByRole("dialog", { name: "Aide" });
    const toc = within(help).getByRole("navigation", { name: "Sommaire de l'aide" });
    expect(
      within(toc)
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual(["Modes", "Marquage", "Hors ligne", "Boutons", "Raccourcis", "À propos"]);
    expect(help.querySelectorAll('[data-part="help-keys"] tr')).toHaveLength(18);
    expect(within(help).getByText(/Texte coranique \(Uthmani 1\.1\)/)).toBeTruthy();
    expect(within(help).getByText("SIL Open Font License 1.1")).toBeTruthy();
    fireEvent.click(within(help).getByRole("button", { name: "Fermer (Échap)" }));
    expect(screen.queryByRole("dialog", { name: "Aide" })).toBeNull();
    expect(app.store.get().coachmarkSeen).toBe(true);
  });

  it("closed with its key, it leaves the coachmark unseen and the welcome card due", () => {
    const app = start(new MemoryStorage());
    act(() => app.controller.onToggleHelp());
    expect(screen.getByRole("dialog", { name: "Aide" })).toBeTruthy();
    fireEvent.keyDown(window, { key: "?", code: "Comma", shiftKey: true });
    expect(screen.queryByRole("dialog", { name: "Aide" })).toBeNull();
    expect(app.store.get().coachmarkSeen).toBe(false);
    expect(welcome()).toBeTruthy();
  });
});
