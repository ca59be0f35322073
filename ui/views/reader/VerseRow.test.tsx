// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, render } from "@testing-library/react";
import { verseByKey } from "../../model/quran/corpus";
import { ensureCorpus } from "../../model/quran/quranData";
import { VerseRow, type RowDisplay } from "./VerseRow";

afterEach(cleanup);

const RLO = "\u202E";
const display: RowDisplay = {
  wordByWord: true,
  translation: true,
  tajweed: false,
  wordAudio: false,
  glossLang: "en",
  translationLang: "en",
};

describe("verse row", { timeout: 20_000 }, () => {
  it("draws each gloss and the translation as isolates, so an override inside cannot reach past them", () => {
    ensureCorpus();
    const verse = verseByKey("112:1")!;
    const entry = {
      w: [
        { ar: "قُلْ", en: `Say${RLO}`, fr: "Dis" },
        { ar: "هُوَ", en: "He", fr: "Il" },
      ],
      en: `Say${RLO}: He is Allah`,
      fr: "Dis",
    };
    const { container } = render(
      <VerseRow
        verse={verse}
        current={false}
        fragile={undefined}
        mastered={undefined}
        entry={entry}
        display={display}
        actions={{ select: vi.fn(), reveal: vi.fn(), mark: vi.fn(), word: vi.fn() }}
        tabStop={null}
        veil={null}
      />,
    );
    const glosses = [...container.querySelectorAll("[data-part=gloss]")];
    expect(glosses.map((g) => g.textContent)).toEqual([`Say${RLO}`, "He"]);
    for (const el of [...glosses, container.querySelector("[data-part=translation]")!]) {
      expect(el.getAttribute("dir")).toBe("auto");
    }
  });
});
