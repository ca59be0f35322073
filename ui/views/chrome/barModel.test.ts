import { describe, expect, it } from "vitest";
import { overlayBarButtons, overlayVisibility, windowBarButtons, type BarInput } from "./barModel";

const base: BarInput = {
  insideShell: true,
  locked: false,
  alwaysOnTop: true,
  ghost: false,
  tafsirOpen: false,
  displayMode: "normal",
  minimalFocusMode: false,
};

describe("window bar", () => {
  it("lists every button inside the shell, in order, with its title", () => {
    expect(windowBarButtons(base).map((b) => [b.id, b.title])).toEqual([
      ["tafsir", "Tafsir Al-Mukhtasar (T)"],
      ["lock", "Verrouiller l'interface (Ctrl+L)"],
      ["pin", "Détacher (ne plus rester au-dessus)"],
      ["ghost", "Mode fantôme — traverse les clics (G)"],
      ["settings", "Paramètres"],
      ["minimize", "Réduire"],
      ["maximize", "Agrandir / restaurer la fenêtre"],
      ["view", "Vers mode minimaliste (D)"],
      ["close", "Fermer (Ctrl+Q)"],
    ]);
    expect(windowBarButtons(base).find((b) => b.id === "maximize")?.label).toBe(
      "Agrandir ou restaurer la fenêtre",
    );
  });

  it("outside the shell the pin, ghost, minimise, maximise and close buttons are absent", () => {
    expect(windowBarButtons({ ...base, insideShell: false }).map((b) => b.id)).toEqual([
      "tafsir",
      "lock",
      "settings",
      "view",
    ]);
  });

  it.each<[Partial<BarInput>, string, string, boolean]>([
    [{ locked: true }, "lock", "Déverrouiller l'interface (Ctrl+L)", true],
    [{ alwaysOnTop: false }, "pin", "Épingler au-dessus", false],
    [{ ghost: true }, "ghost", "Mode fantôme — traverse les clics (G)", true],
    [{ tafsirOpen: true }, "tafsir", "Tafsir Al-Mukhtasar (T)", true],
  ])("%o: %s", (change, id, title, pressed) => {
    const b = windowBarButtons({ ...base, ...change }).find((x) => x.id === id)!;
    expect(b.title).toBe(title);
    expect(b.pressed).toBe(pressed);
  });

  it("only the lock acts while locked", () => {
    expect(
      windowBarButtons(base)
        .filter((b) => b.whileLocked)
        .map((b) => b.id),
    ).toEqual(["lock"]);
  });
});

describe("overlay top bar", () => {
  it("minimalist: passage, focus loupe, no tafsir, view button toward normal", () => {
    const b = overlayBarButtons({ ...base, displayMode: "minimalist", minimalFocusMode: true });
    expect(b.map((x) => x.id)).toEqual([
      "passage",
      "focus",
      "lock",
      "pin",
      "ghost",
      "settings",
      "minimize",
      "maximize",
      "view",
      "close",
    ]);
    expect(b[0].title).toBe("Choisir le passage");
    expect(b[1]).toMatchObject({ title: "Désactiver focus loupe", pressed: true });
    expect(b.find((x) => x.id === "view")?.title).toBe("Vers mode normal (D)");
    expect(overlayBarButtons({ ...base, displayMode: "minimalist" })[1].title).toBe("Focus loupe");
  });

  it("normal mode in a micro window: no focus loupe", () => {
    expect(overlayBarButtons({ ...base, insideShell: true }).map((x) => x.id)).not.toContain("focus");
  });

  it.each([
    [false, false, false, false],
    [true, false, true, true],
    [true, true, true, false],
  ])("pointer inside %s, locked %s", (inside, locked, top, transport) => {
    expect(overlayVisibility(inside, locked)).toEqual({ topBar: top, transport });
  });
});
