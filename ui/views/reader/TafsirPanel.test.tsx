// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { verseByKey } from "../../model/quran/corpus";
import type { TafsirResult, TranslationClient } from "../../services/translationClient";
import { deferred, type Deferred } from "../../testing/deferred";
import { memoryStore } from "../../testing/memoryStore";
import { createSessionController } from "../../model/session/controller";
import { TafsirPanel } from "./TafsirPanel";
import { tafsirBody, tafsirTitle } from "./tafsirPanelModel";

afterEach(cleanup);

describe("tafsir panel texts", () => {
  const found: TafsirResult = { text: "Texte", resourceName: "Al-Mukhtasar (FR) · version 2", error: false };
  it.each<[string, TafsirResult | null, boolean, string]>([
    ["loading wins", found, true, "Chargement…"],
    [
      "no text anywhere",
      { text: "", resourceName: "Al-Mukhtasar", error: true },
      false,
      "Tafsir indisponible hors ligne pour ce verset.",
    ],
    ["nothing yet", null, false, "Pas de tafsir pour ce verset."],
    ["the text", found, false, "Texte"],
  ])("%s", (_, result, loading, text) => expect(tafsirBody(result, loading).text).toBe(text));

  it("titles with the resource and the verse key, or the default without a verse", () => {
    expect(tafsirTitle(found, verseByKey("2:5")!)).toBe("Al-Mukhtasar (FR) · version 2 · 2:5");
    expect(tafsirTitle(null, null)).toBe("Tafsir Al-Mukhtasar");
  });
});

describe("tafsir panel", () => {
  it("shows only the answer of the last language chosen", async () => {
    const store = memoryStore({
      selection: { mode: "surah", surahNumber: 2, fromAyah: 5, toAyah: 6 },
      tafsirLanguage: "fr",
    });
    const controller = createSessionController({ store });
    const asked: Record<string, Deferred<TafsirResult>> = {};
    const translations = {
      lookupTafsir: (_s: number, _a: number, lang = "fr") => (asked[lang] = deferred<TafsirResult>()).promise,
    } as unknown as TranslationClient;
    render(<TafsirPanel app={{ store, controller, translations }} />);
    expect(screen.getByText("Chargement…")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "EN" }));
    expect(store.get().tafsirLanguage).toBe("en");
    await act(async () => asked.en.resolve({ text: "English", resourceName: "EN res", error: false }));
    await act(async () => asked.fr.resolve({ text: "Français", resourceName: "FR res", error: false }));
    expect(screen.getByText("English")).toBeTruthy();
    expect(screen.queryByText("Français")).toBeNull();
    expect(screen.getByRole("heading").textContent).toBe("EN res · 2:5");
    fireEvent.click(screen.getByRole("button", { name: "Fermer le tafsir (T)" }));
    expect(store.get().tafsirOpen).toBe(true);
    controller.dispose();
  });
});
