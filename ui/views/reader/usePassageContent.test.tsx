// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { ensureCorpus } from "../../model/quran/quranData";
import { versesForSelection } from "../../model/quran/corpus";
import type { ContentClient, SurahContent } from "../../services/contentClient";
import type { TranslationClient } from "../../services/translationClient";
import { deferred } from "../../testing/deferred";
import { usePassageContent } from "./usePassageContent";

afterEach(() => vi.useRealTimers());

const WORDS: SurahContent = { "112:1": { w: [{ ar: "قُلْ", en: "Say", fr: "Dis" }], en: "", fr: "" } };
const FULL: SurahContent = {
  "112:1": { w: WORDS["112:1"].w, en: "Say, He is Allah", fr: "Dis : Il est Allah" },
};

function clients(content: Partial<ContentClient>) {
  const translations = { resourceCredit: vi.fn(async () => "crédit") } as unknown as TranslationClient;
  return { content: content as ContentClient, translations };
}

const flush = () =>
  act(async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });

describe("passage content", { timeout: 20_000 }, () => {
  ensureCorpus();
  const verses = versesForSelection({ mode: "surah", surahNumber: 112, fromAyah: 1, toAyah: 4 });

  it("shows the stored words at once, and the translations when the service answers", async () => {
    const full = deferred<SurahContent>();
    const app = clients({
      loadSuraWords: async () => WORDS,
      loadSuraContent: () => full.promise,
      translationRetryIn: () => null,
    });
    const { result } = renderHook(() => usePassageContent(app, verses, true, "fr", "112:1"));
    await flush();
    expect(result.current.content.get("112:1")?.w[0].en).toBe("Say");
    full.resolve(FULL);
    await flush();
    expect(result.current.content.get("112:1")?.fr).toBe("Dis : Il est Allah");
  });

  it("asks again for failed translations after the client's wait and at the next verse change, not before", async () => {
    vi.useFakeTimers();
    const start = Date.now();
    let failing = true;
    const loadSuraContent = vi.fn(async () => (failing ? WORDS : FULL));
    const app = clients({
      loadSuraWords: async () => WORDS,
      loadSuraContent,
      // The client may ask again 5 s after the failure.
      translationRetryIn: () => (failing ? Math.max(0, start + 5_000 - Date.now()) : null),
    });
    const { result, rerender } = renderHook(
      (key: string) => usePassageContent(app, verses, true, "fr", key),
      {
        initialProps: "112:1",
      },
    );
    await flush();
    expect(loadSuraContent).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTime(4_000));
    expect(loadSuraContent).toHaveBeenCalledTimes(1);
    // A verse change asks again (the real client answers from its cache until the wait is over).
    rerender("112:2");
    await flush();
    expect(loadSuraContent).toHaveBeenCalledTimes(2);
    failing = false;
    await act(async () => vi.advanceTimersByTime(1_100));
    await flush();
    expect(loadSuraContent).toHaveBeenCalledTimes(3);
    expect(result.current.content.get("112:1")?.en).toBe("Say, He is Allah");
    // Nothing missing any more: no more asking, on a timer or a verse change.
    await act(async () => vi.advanceTimersByTime(600_000));
    rerender("112:3");
    await flush();
    expect(loadSuraContent).toHaveBeenCalledTimes(3);
  });
});
