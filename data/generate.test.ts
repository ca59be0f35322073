import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { buildCorpus } from "../ui/model/quran/corpus";

const root = join(__dirname, "..");
const reference = join(root, "..", "shared", "data", "tanzil");
const read = (p: string) => readFileSync(p, "utf8");
const verseLines = (text: string) => text.split("\n").filter((l) => /^\d+\|\d+\|./.test(l));

describe("generated Quran data", () => {
  const generatedText = read(join(root, "data", "generated", "quran-uthmani.txt"));
  const generatedXml = read(join(root, "data", "generated", "quran-data.xml"));
  const referenceText = read(join(reference, "quran-uthmani.txt"));
  const referenceXml = read(join(reference, "quran-data.xml"));

  it("has every verse line byte for byte as the Tanzil Uthmani text", () => {
    const ours = verseLines(generatedText);
    const theirs = verseLines(referenceText);
    expect(ours.length).toBe(6236);
    const mismatches = ours.flatMap((line, i) => (line === theirs[i] ? [] : [i]));
    expect(mismatches).toEqual([]);
  });

  it("ends with a credit block the parser skips", () => {
    const tail = generatedText.slice(generatedText.lastIndexOf("114|6|"));
    expect(tail).toMatch(/# .*Tanzil Project.*\n/);
    expect(tail).toMatch(/Creative Commons Attribution 3\.0/);
  });

  it("carries the same surah, juz and sajda data as the Tanzil metadata", () => {
    const elementsOf = (xml: string, tag: string, attrs: string[]) =>
      [...xml.matchAll(new RegExp(`<${tag} [^>]*>`, "g"))].map((m) =>
        attrs.map((a) => new RegExp(`\\b${a}="([^"]*)"`).exec(m[0])?.[1]),
      );
    const suraAttrs = ["index", "ayas", "start", "name", "tname", "ename", "type"];
    expect(elementsOf(generatedXml, "sura", suraAttrs)).toEqual(elementsOf(referenceXml, "sura", suraAttrs));
    expect(elementsOf(generatedXml, "juz", ["index", "sura", "aya"])).toEqual(
      elementsOf(referenceXml, "juz", ["index", "sura", "aya"]),
    );
    expect(elementsOf(generatedXml, "sajda", ["sura", "aya"])).toEqual(
      elementsOf(referenceXml, "sajda", ["sura", "aya"]),
    );
  });

  it("builds the same corpus as the reference data set", () => {
    const ours = buildCorpus(generatedXml, generatedText);
    const theirs = buildCorpus(referenceXml, referenceText);
    expect(ours.surahs).toEqual(theirs.surahs);
    expect(ours.juzStarts).toEqual(theirs.juzStarts);
    expect(ours.verses).toEqual(theirs.verses);
  });
});
