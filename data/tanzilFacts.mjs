// Facts about a Tanzil verse text and metadata file pair: digests of what the
// corpus reads plus a few lines and lists kept in clear. The generator's
// output is checked against the facts of the reference files stored in
// data/tanzilReference.ts, so the check needs nothing outside the repository.
//
// To take the facts again from a copy of the reference files:
//   node data/tanzilFacts.mjs <folder with quran-uthmani.txt and quran-data.xml>
// prints the module to store as data/tanzilReference.ts.
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const sha256 = (text) => createHash("sha256").update(text, "utf8").digest("hex");

/** The "surah|ayah|text" lines, without comments, blank lines or line ends. */
export const verseLinesOf = (text) => text.split("\n").filter((l) => /^\d+\|\d+\|./.test(l));

/** The listed attributes of every element of a tag, in document order, as written. */
export const elementsOf = (xml, tag, attrs) =>
  [...xml.matchAll(new RegExp(`<${tag} [^>]*>`, "g"))].map((m) =>
    attrs.map((a) => new RegExp(`\\b${a}="([^"]*)"`).exec(m[0])?.[1] ?? null),
  );

/** Every attribute the corpus reads. */
export const SURA_ATTRS = ["index", "ayas", "start", "name", "tname", "ename", "type"];
export const JUZ_ATTRS = ["index", "sura", "aya"];
export const SAJDA_ATTRS = ["sura", "aya"];

/** Lines kept in clear: the first verse, the Throne verse, a first verse carrying the basmala, the two shadda basmalas, the last verse. */
export const SPOT_KEYS = ["1:1", "2:1", "2:255", "95:1", "97:1", "114:6"];

export function tanzilFacts(text, xml) {
  const lines = verseLinesOf(text);
  const suras = elementsOf(xml, "sura", SURA_ATTRS);
  const juz = elementsOf(xml, "juz", JUZ_ATTRS);
  const sajdas = elementsOf(xml, "sajda", SAJDA_ATTRS);
  const byKey = new Map(lines.map((l) => [l.split("|", 2).join(":"), l]));
  return {
    verseCount: lines.length,
    verseLinesSha256: sha256(lines.join("\n")),
    spotLines: Object.fromEntries(SPOT_KEYS.map((k) => [k, byKey.get(k) ?? null])),
    surasSha256: sha256(JSON.stringify(suras)),
    suraAyahCounts: suras.map((s) => Number(s[1])),
    suraTypes: suras.map((s) => (s[6] === "Medinan" ? "D" : s[6] === "Meccan" ? "M" : "?")).join(""),
    juz: juz.map((j) => j.map(Number)),
    sajdas: sajdas.map((s) => s.map(Number)),
  };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const dir = process.argv[2];
  if (!dir) {
    console.error("usage: node data/tanzilFacts.mjs <tanzil folder>");
    process.exit(2);
  }
  const facts = tanzilFacts(
    readFileSync(join(dir, "quran-uthmani.txt"), "utf8"),
    readFileSync(join(dir, "quran-data.xml"), "utf8"),
  );
  process.stdout.write(
    [
      "// Facts of the Tanzil reference files (Uthmani text 1.1, metadata 1.0), taken",
      "// with `node data/tanzilFacts.mjs <folder>`: the SHA-256 of the verse lines",
      '// joined by "\\n", the SHA-256 of the sura elements\' attributes as JSON, and',
      "// in clear a few verse lines, the surah lengths and types, the juz starts and",
      "// the sajda verses.",
      `export const TANZIL_REFERENCE = ${JSON.stringify(facts, null, 2)};`,
      "",
    ].join("\n"),
  );
}
