// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { createApp, type App } from "../../../app/createApp";
import { realHost } from "../../../app/hostLink";
import type { Settings } from "../../../model/record/studyRecord";
import { MemoryStorage } from "../../../testing/memoryStorage";
import { HelpSheet } from "../help/HelpSheet";
import { SheetLayer } from "../SheetLayer";
import { STATUS } from "./settingsModel";

let app: App | null = null;
const offered: { name: string; text: string; type: string }[] = [];

beforeEach(() => {
  offered.length = 0;
  // jsdom has no object URLs; record what would be downloaded instead.
  let blob: Blob | null = null;
  URL.createObjectURL = vi.fn((b: Blob) => ((blob = b), "blob:backup"));
  URL.revokeObjectURL = vi.fn();
  vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
    const b = blob!;
    void b.text().then((text) => offered.push({ name: this.download, text, type: b.type }));
  });
});
afterEach(() => {
  cleanup();
  app?.dispose();
  app = null;
  vi.restoreAllMocks();
});

function setup(settings: Partial<Settings> = {}, insideShell = false, saveFile?: App["saveFile"]) {
  const host = { ...realHost(), ...(saveFile ? { saveFile } : {}) };
  app = createApp({
    storage: new MemoryStorage(JSON.stringify({ coachmarkSeen: true, ...settings })),
    storeOptions: { window: null, document: null, language: () => "fr" },
    host: { ...host, commands: { ...host.commands, insideShell: () => insideShell } },
    keyTarget: null,
  });
  render(
    <>
      <SheetLayer app={app} />
      <HelpSheet app={app} />
    </>,
  );
  act(() => app!.controller.onOpenSettings());
  return app;
}

const sheet = () => screen.getByRole("dialog", { name: "Paramètres" });
const field = (label: string | RegExp) => within(sheet()).getByLabelText(label);
const flush = () =>
  act(async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });

// A whole app and a large sheet per case: slow in jsdom on a busy machine.
describe("settings sheet", { timeout: 20_000 }, () => {
  it.each<[string, string | RegExp, string, Partial<Settings>]>([
    ["reciter", "Récitateur", "qf-3", { reciter: "qf-3" }],
    ["speed", /^Vitesse — 1\.00×$/, "1.35", { playbackRate: 1.35 }],
    [
      "repeat mode",
      "Répéter",
      "range",
      { repeat: { mode: "range", count: 3, rangeCount: 1, pauseSeconds: 1 } },
    ],
    [
      "count",
      "Fois",
      "infinite",
      { repeat: { mode: "ayah", count: "infinite", rangeCount: 1, pauseSeconds: 1 } },
    ],
    ["passage count", "Passage", "5", { repeat: { mode: "ayah", count: 3, rangeCount: 5, pauseSeconds: 1 } }],
    [
      "pause",
      /^Pause — 1s$/,
      "2.5",
      { repeat: { mode: "ayah", count: 3, rangeCount: 1, pauseSeconds: 2.5 } },
    ],
    ["tempo", "Tempo de défilement (suivi du récitateur)", "ahead", { scrollTempo: "ahead" }],
    ["display mode", "Mode d'affichage", "minimalist", { displayMode: "minimalist" }],
    ["veil", "Voile du texte", "hidden", { practice: { mode: "hidden", firstWordsCount: 3 } }],
    ["gloss language", "Langue mot-à-mot", "fr", { glossLang: "fr" }],
    ["translation language", "Langue traduction", "en", { translationLang: "en" }],
    ["opacity", /^Opacité — 100%$/, "0.45", { opacity: 0.45 }],
  ])("writes %s through the store", (_, label, value, patch) => {
    const a = setup();
    const update = vi.spyOn(a.store, "update");
    fireEvent.change(field(label), { target: { value } });
    expect(update).toHaveBeenCalledWith(patch);
    expect(a.store.get()).toMatchObject(patch);
  });

  it.each<[string, keyof Settings]>([
    ["Audio au mot (clic sur un mot pour l'écouter)", "wordAudio"],
    ["Défilement automatique pendant la récitation (mode normal)", "autoScroll"],
    ["Couleurs tajwid (madd, ghunnah, idgham, iqlab, ikhfa, izhar, qalqalah)", "tajweedColors"],
    ["Chiffres occidentaux dans le sceau d'ayah", "latinAyahNumbers"],
    ["Chrome lanterne (les contrôles s'effacent après 5 s)", "calmChrome"],
    ["Épingler la fenêtre au-dessus des autres", "alwaysOnTop"],
    [
      "Lumière progressive — l'ambiance se réchauffe selon ton temps de lecture du jour (lecture silencieuse ou avec récitateur)",
      "ambientDecor",
    ],
  ])("the box %s flips %s", (label, key) => {
    const a = setup();
    const before = a.store.get()[key];
    fireEvent.click(field(label));
    expect(a.store.get()[key]).toBe(!before);
    expect((field(label) as HTMLInputElement).checked).toBe(!before);
  });

  it("chooses a theme from its swatch and shows it pressed", () => {
    const a = setup();
    const swatch = within(sheet()).getByTitle("Parchemin");
    expect(swatch.getAttribute("aria-checked")).toBe("false");
    fireEvent.click(swatch);
    expect(a.store.get().theme).toBe("parchemin");
    expect(within(sheet()).getByTitle("Parchemin").getAttribute("aria-checked")).toBe("true");
    expect(within(sheet()).getByTitle("Galaxy (nuit)").getAttribute("aria-checked")).toBe("false");
    expect(
      within(sheet())
        .getAllByRole("radio", { checked: false })
        .filter((b) => b.hasAttribute("data-theme"))
        .map((b) => b.textContent),
    ).toEqual(["Galaxy (nuit)", "Rawda (jardin)", "Onyx (contraste)"]);
  });

  it("progressive repetition cannot be endless: the count falls to 3 and ∞ disappears", () => {
    const a = setup({ repeat: { mode: "ayah", count: "infinite", rangeCount: 2, pauseSeconds: 0.5 } });
    expect(within(sheet()).getByText("Pause — 0.5s")).toBeTruthy();
    fireEvent.change(field("Répéter"), { target: { value: "progressive" } });
    expect(a.store.get().repeat).toEqual({ mode: "progressive", count: 3, rangeCount: 2, pauseSeconds: 0.5 });
    const counts = [...(field("Fois") as HTMLSelectElement).options].map((o) => o.textContent);
    expect(counts).toEqual(["×1", "×2", "×3", "×5", "×7", "×10", "×20"]);
    expect(within(sheet()).queryByLabelText("Passage")).toBeNull();
  });

  it.each<[string, Partial<Settings>, RegExp, Partial<Settings>]>([
    [
      "Passage",
      { repeat: { mode: "range", count: 3, rangeCount: 1, pauseSeconds: 1 } },
      /^Passage$/,
      {
        repeat: { mode: "ayah", count: 3, rangeCount: 1, pauseSeconds: 1 },
      },
    ],
    ["Amplitude", { scrollTempo: "sync" }, /^Amplitude du décalage \(3%\)$/, { scrollTempo: "behind" }],
    ["Défiler toutes les", { autoScroll: false }, /^Défiler toutes les$/, { autoScroll: true }],
    [
      "Mots visibles",
      { practice: { mode: "full", firstWordsCount: 4 } },
      /^Mots visibles — 4$/,
      {
        practice: { mode: "firstWords", firstWordsCount: 4 },
      },
    ],
  ])("%s shows only when it applies, and follows the store live", (_, off, label, on) => {
    const a = setup(off);
    expect(within(sheet()).queryByLabelText(label)).toBeNull();
    act(() => a.store.update(on));
    expect(field(label)).toBeTruthy();
  });

  it("exports the backup as a dated JSON file and keeps the message after closing", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    // 00:30 in Paris is still the previous day in UTC.
    vi.setSystemTime(new Date("2026-03-01T23:30:00.000Z"));
    const a = setup({ locked: false, theme: "rawda" });
    fireEvent.click(within(sheet()).getByRole("button", { name: "Exporter mes données" }));
    await flush();
    vi.useRealTimers();
    expect(offered).toHaveLength(1);
    expect(offered[0].name).toBe("nurvela-sauvegarde-2026-03-01.json");
    expect(offered[0].type).toBe("application/json");
    const backup = JSON.parse(offered[0].text);
    expect(Object.keys(backup)).toEqual(["app", "version", "exportedAt", "settings"]);
    expect(backup).toMatchObject({ app: "nurvela2", version: "nurvela.settings.v15" });
    expect(backup.exportedAt).toBe("2026-03-01T23:30:00.000Z");
    expect(offered[0].text).toBe(JSON.stringify(backup, null, 2));
    expect(within(sheet()).getByRole("status").textContent).toBe(STATUS.exported);

    fireEvent.click(within(sheet()).getByRole("button", { name: "Fermer (Échap)" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    act(() => a.controller.onOpenSettings());
    expect(within(sheet()).getByRole("status").textContent).toBe(STATUS.exported);
  });

  it.each<[string, "completed" | "cancelled" | "interrupted", string | null]>([
    ["written to disk", "completed", STATUS.exported],
    ["cancelled in the save dialog", "cancelled", null],
    ["failed while writing", "interrupted", STATUS.exportFailed],
  ])("inside the host, an export %s reports what the host says", async (_, outcome, message) => {
    const asked: string[] = [];
    let finish: (o: typeof outcome) => void = () => undefined;
    setup({}, true, (name, start) => {
      asked.push(name);
      start();
      return new Promise((resolve) => (finish = resolve));
    });
    fireEvent.click(within(sheet()).getByRole("button", { name: "Exporter mes données" }));
    await flush();
    expect(asked).toHaveLength(1);
    expect(offered.map((o) => o.name)).toEqual(asked);
    // Nothing is claimed while the save dialog is open.
    expect(within(sheet()).queryByRole("status")?.textContent ?? null).toBeNull();
    finish(outcome);
    await flush();
    expect(within(sheet()).queryByRole("status")?.textContent ?? null).toBe(message);
  });

  // What the file restores: the source record, the defaults, or nothing (unchanged).
  it.each<[string, (backup: string) => string, string, "source" | "defaults" | "unchanged"]>([
    ["a whole backup", (b) => b, STATUS.restored, "source"],
    ["its bare settings object", (b) => JSON.stringify(JSON.parse(b).settings), STATUS.restored, "source"],
    ["an object holding one field", () => '{"settings": {"opacity": 1}}', STATUS.restored, "defaults"],
    ["an object whose settings are null", () => '{"settings": null}', STATUS.invalid, "unchanged"],
    [
      "another program's package.json",
      () => '{"name": "x", "version": "1.0.0", "dependencies": {"react": "19"}}',
      STATUS.invalid,
      "unchanged",
    ],
    ["text that is not JSON", () => "{ nope", STATUS.invalid, "unchanged"],
    ["a JSON list", () => "[1, 2]", STATUS.invalid, "unchanged"],
    ["a JSON number", () => "42", STATUS.invalid, "unchanged"],
  ])("imports %s", async (_, make, message, outcome) => {
    const source = setup({ theme: "contrast", playbackRate: 1.5, currentVerseKey: "1:4" });
    source.store.update({ locked: true });
    const backup = source.store.exportData();
    cleanup();
    source.dispose();
    const defaults = setup({}).store.get();
    cleanup();
    const a = setup({ theme: "rawda", reciter: "qf-3" });
    const before = a.store.get();
    const input = within(sheet()).getByTestId("backup-file") as HTMLInputElement;
    expect(input.accept).toBe("application/json,.json");
    const file = new File([make(backup)], "b.json", { type: "application/json" });
    fireEvent.change(input, { target: { files: [file] } });
    await flush();
    expect(within(sheet()).getByRole("status").textContent).toBe(message);
    expect(input.value).toBe("");
    if (outcome === "unchanged") {
      expect(a.store.get()).toBe(before);
    } else if (outcome === "defaults") {
      expect(a.store.get()).toEqual({ ...defaults, coachmarkSeen: false });
    } else {
      // Every field back, unlocked, and the session on the stored verse.
      const { locked, ...rest } = JSON.parse(backup).settings as Settings;
      expect(locked).toBe(true);
      expect(a.store.get()).toEqual({ ...rest, locked: false });
      expect(a.controller.getState().currentVerse?.verseKey).toBe("1:4");
    }
  });

  const chooseBackup = async (text: string) => {
    const input = within(sheet()).getByTestId("backup-file") as HTMLInputElement;
    fireEvent.change(input, {
      target: { files: [new File([text], "b.json", { type: "application/json" })] },
    });
    await flush();
  };
  const progress: Partial<Settings> = { fragileVerses: { "2:5": { markedAt: "t", count: 1 } } };

  it("asks before a restore replaces progress: Annuler changes nothing, Remplacer restores", async () => {
    const a = setup({ ...progress, theme: "rawda" });
    const before = a.store.get();
    await chooseBackup('{"theme": "contrast"}');
    const question = within(sheet()).getByRole("group", { name: /remplacera toute ta progression/ });
    expect(within(sheet()).queryByRole("status")).toBeNull();
    expect(a.store.get()).toBe(before);
    // The safe choice has the focus.
    expect(document.activeElement).toBe(within(question).getByRole("button", { name: "Annuler" }));
    fireEvent.click(within(question).getByRole("button", { name: "Annuler" }));
    expect(within(sheet()).queryByRole("group", { name: /remplacera/ })).toBeNull();
    expect(a.store.get()).toBe(before);

    await chooseBackup('{"theme": "contrast"}');
    fireEvent.click(within(sheet()).getByRole("button", { name: "Remplacer" }));
    await flush();
    expect(within(sheet()).getByRole("status").textContent).toBe(STATUS.restored);
    expect(a.store.get()).toMatchObject({ theme: "contrast", fragileVerses: {} });
  });

  it("says so when the restored record cannot be stored, and nothing changes", async () => {
    const a = setup({ theme: "rawda" });
    const before = a.store.get();
    vi.spyOn(MemoryStorage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    });
    await chooseBackup('{"theme": "contrast"}');
    expect(within(sheet()).getByRole("status").textContent).toBe(STATUS.unsaved);
    expect(a.store.get()).toBe(before);
  });

  it("opens the passage tabs and the help in place of itself", () => {
    const a = setup();
    fireEvent.click(within(sheet()).getByRole("button", { name: "Révision" }));
    expect(a.overlays.getState().sheets).toEqual([{ kind: "passage", tab: "fragile" }]);
    act(() => a.overlays.closeAllSheets());
    act(() => a.controller.onOpenSettings());
    fireEvent.click(within(sheet()).getByRole("button", { name: "Playlists" }));
    expect(a.overlays.getState().sheets).toEqual([{ kind: "passage", tab: "playlist" }]);
    act(() => a.overlays.closeAllSheets());
    act(() => a.controller.onOpenSettings());
    fireEvent.click(within(sheet()).getByRole("button", { name: "Aide & raccourcis" }));
    expect(a.overlays.getState()).toMatchObject({ sheets: [], helpOpen: true });
    expect(screen.getByRole("dialog", { name: "Aide" })).toBeTruthy();
  });

  it.each([
    [false, 0],
    [true, 1],
  ])("offers the download sheet only inside the host (inside: %s)", (inside, count) => {
    const a = setup({}, inside);
    const buttons = within(sheet()).queryAllByRole("button", { name: "Téléchargement hors ligne" });
    expect(buttons).toHaveLength(count);
    if (inside) {
      fireEvent.click(buttons[0]);
      expect(a.overlays.getState().sheets.map((s) => s.kind)).toEqual(["settings", "download"]);
    }
  });
});
