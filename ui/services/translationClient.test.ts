import { describe, expect, it } from "vitest";
import { fakeCommands } from "../testing/fakeCommands";
import {
  cleanResourceText,
  createTranslationClient,
  parseSurahAnswer,
  parseVersions,
} from "./translationClient";

const answer = (records: unknown[]) => JSON.stringify({ result: records });
const VERSIONS = JSON.stringify({
  note: "x",
  translations: [{ key: "french_mokhtasar", version: 1.2 }, { key: "english_mokhtasar" }],
});

describe("resource texts", () => {
  it("drops control characters but keeps tabs and line breaks, trimmed", () => {
    expect(cleanResourceText("  a\u0007b\u001B\tc\nd\r\u0000 ")).toBe("ab\tc\nd");
  });

  it.each<[string, unknown[], [number, string][]]>([
    [
      "digit-string ayahs and a repeat where the later wins",
      [
        { aya: "2", translation: "x" },
        { aya: 2, translation: "y" },
      ],
      [[2, "y"]],
    ],
    [
      "blank, null and missing texts left out",
      [{ aya: 1, translation: " \u0007 " }, { aya: 2, translation: null }, { aya: 3 }],
      [],
    ],
  ])("parses %s", (_, records, expected) => {
    expect([...parseSurahAnswer(answer(records))]).toEqual(expected);
  });

  it("finds the version list in the first array member and skips elements without a version", () => {
    expect([...parseVersions(VERSIONS)]).toEqual([["french_mokhtasar", "1.2"]]);
  });
});

describe("translation client", () => {
  it("shares one command per resource and surah, keeps a map with text, asks again after an empty one", async () => {
    let calls = 0;
    const { client, sent } = fakeCommands({
      fetch_quranenc: (a) => (calls++, a.sura === 2 ? answer([{ aya: 1, translation: "t" }]) : answer([])),
    });
    const t = createTranslationClient(client);
    const [a, b] = await Promise.all([
      t.loadResourceSura("french_montada", 2),
      t.loadResourceSura("french_montada", 2),
    ]);
    expect(a).toBe(b);
    await t.loadResourceSura("french_montada", 2);
    await t.loadResourceSura("french_montada", 3);
    await t.loadResourceSura("french_montada", 3);
    expect(calls).toBe(3);
    expect(sent[0]).toEqual(["fetch_quranenc", { key: "french_montada", sura: 2 }]);
  });

  it("falls back to the other language's tafsir, with that resource's credit line", async () => {
    const { client } = fakeCommands({
      fetch_quranenc: (a) =>
        a.sura === 0
          ? VERSIONS
          : a.key === "french_mokhtasar"
            ? answer([{ aya: 5, translation: "ligne 1\nligne 2" }])
            : answer([]),
    });
    const result = await createTranslationClient(client).lookupTafsir(2, 5, "en");
    expect(result).toEqual({
      text: "ligne 1\nligne 2",
      resourceName:
        "Al-Mukhtasar fi Tafsir al-Quran al-Karim (FR), Centre Tafsir · source : QuranEnc.com · version 1.2",
      error: false,
    });
  });

  it("ends the credit line after the site without versions, and reports a missing tafsir", async () => {
    const { client } = fakeCommands({ fetch_quranenc: () => Promise.reject(new Error("hors ligne")) });
    const t = createTranslationClient(client);
    expect(await t.resourceCredit("english_saheeh")).toBe(
      "Saheeh International, Noor International Center · source : QuranEnc.com",
    );
    expect(await t.lookupTafsir(1, 1)).toEqual({ text: "", resourceName: "Al-Mukhtasar", error: true });
  });

  it("sends nothing outside the host", async () => {
    const { client, sent } = fakeCommands(
      { fetch_quranenc: () => answer([{ aya: 1, translation: "t" }]) },
      false,
    );
    const t = createTranslationClient(client);
    expect((await t.loadResourceSura("english_saheeh", 1)).size).toBe(0);
    expect((await t.lookupTafsir(1, 1)).error).toBe(true);
    expect(sent).toEqual([]);
  });
});
