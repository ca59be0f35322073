// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { createApp, type App } from "../../../app/createApp";
import { realHost } from "../../../app/hostLink";
import type { Settings } from "../../../model/record/studyRecord";
import { PROGRESS_EVERY_MS } from "../../../services/downloadRun";
import { deferred, type Deferred } from "../../../testing/deferred";
import { fakeCommands } from "../../../testing/fakeCommands";
import { MemoryStorage } from "../../../testing/memoryStorage";
import { SheetLayer } from "../SheetLayer";

let app: App | null = null;
afterEach(() => {
  cleanup();
  app?.dispose();
  app = null;
});

const HOSTS = { verse: "v.test", mirror: "m.test", word: "w.test" };

function setup(settings: Partial<Settings>, onDisk: { verses: Record<string, string[]>; words: string[] }) {
  const gates: Deferred<void>[] = [];
  let hold = false;
  const { client, sent } = fakeCommands({
    list_cached_verses: (a) => onDisk.verses[String(a.reciter)] ?? [],
    list_cached_words: () => onDisk.words,
    cache_verse_audio: async (a) => {
      if (hold) {
        const g = deferred<void>();
        gates.push(g);
        await g.promise;
      }
      const key = `${String(a.surah).padStart(3, "0")}${String(a.ayah).padStart(3, "0")}`;
      const list = (onDisk.verses[String(a.reciter)] ??= []);
      const cached = list.includes(key);
      if (!cached) list.push(key);
      return { path: "/x", cached, size_bytes: 1 };
    },
  });
  const host = realHost();
  app = createApp({
    storage: new MemoryStorage(JSON.stringify({ coachmarkSeen: true, wordAudio: false, ...settings })),
    storeOptions: { window: null, document: null, language: () => "fr" },
    host: { ...host, commands: client, audio: { ...host.audio, audioHosts: async () => HOSTS } },
    keyTarget: null,
  });
  render(<SheetLayer app={app} />);
  // Two steps, as a user opens them: the settings sheet hides what was
  // there before it, the download sheet comes after.
  act(() => app!.controller.onOpenSettings());
  act(() => app!.overlays.openSheet({ kind: "download" }));
  return { app, sent, gates, holdRequests: () => (hold = true) };
}

const sheet = () => screen.getByRole("dialog", { name: "Gestionnaire de téléchargement hors ligne" });
const flush = () =>
  act(async () => {
    for (let i = 0; i < 20; i++) await Promise.resolve();
  });
const scope = (heading: string | RegExp) =>
  within(sheet()).getByRole("heading", { name: heading }).closest("section")!;
const pills = (el: HTMLElement) =>
  [...el.querySelectorAll<HTMLElement>('[data-part="coverage-pill"]')].map(
    (p) => `${p.textContent} ${p.dataset.kind} ${p.dataset.state}`,
  );

describe("offline download sheet", { timeout: 20_000 }, () => {
  it("shows each scope's coverage from what is on disk, per reciter", async () => {
    const al = ["001001", "001002", "001003", "001004", "001005", "001006", "001007"];
    const { app, sent } = setup(
      { reciter: "qf-1" },
      { verses: { "qf-1": al.slice(0, 3), "qf-3": al }, words: ["001_001_001"] },
    );
    await flush();
    expect(within(sheet()).getByRole("heading", { name: /^Téléchargements hors ligne$/ })).toBeTruthy();
    const selected = scope(/^Passage sélectionné — /);
    expect(selected.querySelector("h3")!.textContent).toBe("Passage sélectionné — 1. Al-Faatiha");
    expect(pills(selected)).toEqual(["versets3/7 verse is-partial", "mots0/7 word is-none"]);
    expect(within(selected).getByRole("button", { name: "Télécharger" }).title).toBe(
      "Télécharger : 1. Al-Faatiha",
    );
    // Surah 1 is also the "Par sourate" default; no playlist yet.
    expect(pills(scope("Par sourate"))[0]).toMatch(/^versets3\/7 /);
    expect(within(sheet()).getByText("Aucune playlist enregistrée.")).toBeTruthy();

    fireEvent.change(within(sheet()).getByLabelText("Récitateur"), { target: { value: "qf-3" } });
    await flush();
    expect(app.store.get().reciter).toBe("qf-3");
    expect(sent.filter(([c]) => c === "list_cached_verses").map(([, a]) => a.reciter)).toEqual([
      "qf-1",
      "qf-3",
    ]);
    expect(pills(selected)[0]).toBe("versets7/7 verse is-full");
    expect(selected.querySelector('[data-kind="verse"] svg')).not.toBeNull();
  });

  it("runs a scope with progress, cancel and a summary, then re-reads coverage", async () => {
    const { sent, gates, holdRequests } = setup({ reciter: "qf-1" }, { verses: {}, words: [] });
    await flush();
    holdRequests();
    const juz = scope("Par juz");
    fireEvent.change(within(juz).getByLabelText("Juz"), { target: { value: "30" } });
    fireEvent.click(within(juz).getByRole("button", { name: "Télécharger" }));
    await flush();
    expect(gates).toHaveLength(4);
    expect(within(sheet()).getByRole("status").textContent).toBe("Versets 0/564");
    expect(within(sheet()).getByRole("progressbar").getAttribute("aria-valuemax")).toBe("564");
    // Every download button waits for the run.
    for (const b of within(sheet()).getAllByRole("button", { name: "Télécharger" }))
      expect(b).toHaveProperty("disabled", true);

    gates[0].resolve();
    await flush();
    // The count is told a little later, not on every file.
    await act(() => new Promise((r) => setTimeout(r, PROGRESS_EVERY_MS + 20)));
    expect(within(sheet()).getByRole("status").textContent).toBe("Versets 1/564");
    fireEvent.click(within(sheet()).getByRole("button", { name: "Annuler" }));
    for (const g of gates) g.resolve();
    await flush();
    const status = within(sheet()).getByRole("status");
    expect(status.textContent).toBe("Juz 30 — annulé (le déjà téléchargé est conservé)");
    expect(status.hasAttribute("data-danger")).toBe(true);
    expect(sent.filter(([c]) => c === "cache_verse_audio")).toHaveLength(5);
    expect(pills(scope("Par juz"))[0]).toMatch(/^versets5\/564 .*is-partial/);
    expect(within(sheet()).queryByRole("button", { name: "Annuler" })).toBeNull();
  });

  it("asks before fetching the whole Quran and keeps a run across closing the sheet", async () => {
    const { app, sent, gates, holdRequests } = setup(
      { reciter: "qf-1", wordAudio: true },
      { verses: {}, words: [] },
    );
    await flush();
    holdRequests();
    const whole = within(sheet()).getByRole("button", { name: "Tout le Coran (~2,5 Go)" });
    fireEvent.click(whole);
    expect(sent.some(([c]) => c.startsWith("cache_"))).toBe(false);
    fireEvent.click(within(sheet()).getByRole("button", { name: "Confirmer ~2,5 Go" }));
    await flush();
    expect(within(sheet()).getByRole("status").textContent).toBe("Versets 0/6236");

    act(() => app.overlays.closeSheet("download"));
    expect(screen.queryByRole("dialog", { name: "Gestionnaire de téléchargement hors ligne" })).toBeNull();
    act(() => app.overlays.openSheet({ kind: "download" }));
    await flush();
    expect(within(sheet()).getByRole("status").textContent).toBe("Versets 0/6236");
    fireEvent.click(within(sheet()).getByRole("button", { name: "Annuler" }));
    for (const g of gates) g.resolve();
    await flush();
    expect(within(sheet()).getByRole("status").textContent).toBe(
      "Coran entier — annulé (le déjà téléchargé est conservé)",
    );
  });
});
