import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { buildCorpus } from "../ui/model/quran/corpus";
// @ts-expect-error plain JavaScript module
import { tanzilFacts } from "./tanzilFacts.mjs";
import { TANZIL_REFERENCE } from "./tanzilReference";

const generated = join(__dirname, "generated");
const read = (name: string) => readFileSync(join(generated, name), "utf8");
const sha256 = (text: string) => createHash("sha256").update(text, "utf8").digest("hex");

describe("generated Quran data", () => {
  const generatedText = read("quran-uthmani.txt");
  const generatedXml = read("quran-data.xml");
  const facts = tanzilFacts(generatedText, generatedXml);

  it("has every verse line byte for byte as the Tanzil Uthmani text", () => {
    expect(facts.verseCount).toBe(6236);
    expect(facts.spotLines).toEqual(TANZIL_REFERENCE.spotLines);
    expect(facts.verseLinesSha256).toBe(TANZIL_REFERENCE.verseLinesSha256);
  });

  it("ends with a credit block the parser skips", () => {
    const tail = generatedText.slice(generatedText.lastIndexOf("114|6|"));
    expect(tail).toMatch(/# .*Tanzil Project.*\n/);
    expect(tail).toMatch(/Creative Commons Attribution 3\.0/);
  });

  it("carries the same surah, juz and sajda data as the Tanzil metadata", () => {
    expect(facts.suraAyahCounts).toEqual(TANZIL_REFERENCE.suraAyahCounts);
    expect(facts.suraTypes).toBe(TANZIL_REFERENCE.suraTypes);
    expect(facts.juz).toEqual(TANZIL_REFERENCE.juz);
    expect(facts.sajdas).toEqual(TANZIL_REFERENCE.sajdas);
    expect(facts.surasSha256).toBe(TANZIL_REFERENCE.surasSha256);
  });

  it("builds the corpus the reference data describes", () => {
    const corpus = buildCorpus(generatedXml, generatedText);
    const lines = corpus.verses.map((v) => `${v.surahNumber}|${v.ayahNumber}|${v.text}`);
    expect(sha256(lines.join("\n"))).toBe(TANZIL_REFERENCE.verseLinesSha256);

    let start = 0;
    const suraRows = corpus.surahs.map((s) => {
      const row = [s.number, s.ayahCount, start, s.arabicName, s.transliteration, s.englishName];
      start += s.ayahCount;
      return [...row.map(String), s.revelationType === "medinan" ? "Medinan" : "Meccan"];
    });
    expect(sha256(JSON.stringify(suraRows))).toBe(TANZIL_REFERENCE.surasSha256);

    const sajdaSurahs = new Set(TANZIL_REFERENCE.sajdas.map(([sura]) => sura));
    expect(corpus.surahs.filter((s) => s.hasSajda).map((s) => s.number)).toEqual([...sajdaSurahs]);

    const startOf = (sura: number) => suraRows[sura - 1][2];
    expect(corpus.juzStarts).toEqual(
      TANZIL_REFERENCE.juz.map(([index, sura, aya]) => ({
        index,
        absoluteVerseIndex: Number(startOf(sura)) + aya - 1,
      })),
    );
    for (const [index, sura, aya] of TANZIL_REFERENCE.juz) {
      expect(corpus.verseByKey.get(`${sura}:${aya}`)?.juzNumber).toBe(index);
      if (aya > 1) expect(corpus.verseByKey.get(`${sura}:${aya - 1}`)?.juzNumber).toBe(index - 1);
    }
  });
});
