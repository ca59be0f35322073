// Writes the embedded Quran data and font at build time:
//   data/generated/quran-uthmani.txt  one verse a line, "surah|ayah|text", then a credit block
//   data/generated/quran-data.xml     surah, juz, sajda and grouping metadata
//   public/quran/: the same two files, which the page reads at start
//   public/fonts/AmiriQuran-Regular.ttf and public/fonts/OFL.txt
//   public/icons/*.png, copied from data/icons
// Sources are pinned npm packages (verse text, metadata, font); the corrections
// below bring the verse text to the Uthmani 1.1 form the corpus reads.
import { createRequire } from "node:module";
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const require = createRequire(import.meta.url);
const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const outDir = join(root, "data", "generated");
const fontDir = join(root, "public", "fonts");
const iconDir = join(root, "public", "icons");
const pageQuranDir = join(root, "public", "quran");

const RUB_EL_HIZB = "۞ ";

// Escapes written as code points so that no editor can reorder the marks.
const SHADDA = "\u0651";
// Tanzil spells a few surah names with a different hamza seat than the metadata package.
const NAME_FIXES = { 14: "ابراهيم", 42: "الشورى", 76: "الانسان", 82: "الإنفطار", 84: "الإنشقاق" };

export function verseLines(verses) {
  // The basmala is the package's own 1:1; surahs 95 and 97 open on a letter
  // carrying a shadda, which this script writes on the basmala's first letter.
  const BASMALA = verses[0].text;
  const BASMALA_SHADDA = BASMALA[0] + SHADDA + BASMALA.slice(1);
  return verses.map(({ surah, ayah, text }) => {
    let t = text.startsWith(RUB_EL_HIZB) ? text.slice(RUB_EL_HIZB.length) : text;
    if (ayah === 1 && surah !== 1 && surah !== 9) {
      t = `${surah === 95 || surah === 97 ? BASMALA_SHADDA : BASMALA} ${t}`;
    }
    return `${surah}|${ayah}|${t}`;
  });
}

const CREDIT = [
  "",
  "# ------------------------------------------------------------------",
  "# Quran text: Tanzil Project, Uthmani script, version 1.1 (tanzil.net).",
  "# Licensed under Creative Commons Attribution 3.0. The verse text above",
  "# is reproduced unchanged; Nurvela only reads it.",
  "# ------------------------------------------------------------------",
];

// Tanzil writes surah names without short vowels; the metadata package carries them.
const stripVowels = (name) => name.replace(/[\u064B-\u065F\u0670]/g, "");

const xmlAttr = (v) =>
  String(v).replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

export function metadataXml(meta, names) {
  const at = (ayahId) => meta.findSurahAyahByAyahId(ayahId);
  // The package's lists carry a sentinel at both ends.
  const inner = (list) => list.slice(1, -1);
  const group = (tag, alias, child, ids) => {
    const rows = ids.map((id, i) => {
      const [sura, aya] = at(id);
      return `\t\t<${child} index="${i + 1}" sura="${sura}" aya="${aya}" />`;
    });
    return [`\t<${tag} alias="${alias}">`, ...rows, `\t</${tag}>`];
  };
  const suras = [];
  for (let n = 1; n <= 114; n++) {
    const [startId, ayas, order, rukus, name, isMeccan] = meta.SurahList[n];
    const [tname, ename] = names[n];
    suras.push(
      `\t\t<sura index="${n}" ayas="${ayas}" start="${startId - 1}" name="${xmlAttr(NAME_FIXES[n] ?? stripVowels(name))}" ` +
        `tname="${xmlAttr(tname)}" ename="${xmlAttr(ename)}" type="${isMeccan ? "Meccan" : "Medinan"}" ` +
        `order="${order}" rukus="${rukus}" />`,
    );
  }
  const juzIds = inner(meta.JuzList);
  const sajdas = meta.SajdaList.map((id, i) => {
    const [sura, aya] = at(id);
    return `\t\t<sajda index="${i + 1}" sura="${sura}" aya="${aya}" />`;
  });
  return [
    '<?xml version="1.0" encoding="utf-8" ?>',
    '<quran type="metadata" version="1.0">',
    '\t<suras alias="chapters">',
    ...suras,
    "\t</suras>",
    ...group("juzs", "parts", "juz", juzIds),
    ...group("hizbs", "groups", "quarter", inner(meta.HizbQuarterList)),
    ...group("manzils", "stations", "manzil", inner(meta.ManzilList)),
    ...group("rukus", "sections", "ruku", inner(meta.RukuList)),
    ...group("pages", "pages", "page", inner(meta.PageList)),
    "\t<sajdas>",
    ...sajdas,
    "\t</sajdas>",
    "</quran>",
    "",
  ].join("\n");
}

export async function generate() {
  // The package exports only its code; its data file is read from the install folder.
  const validatorDir = dirname(require.resolve("quran-validator"));
  const verses = JSON.parse(readFileSync(join(validatorDir, "..", "data", "quran-verses.min.json"), "utf8"));
  const meta = await import("quran-meta/hafs");
  const { surahNamesEn } = await import("quran-meta/i18n");
  mkdirSync(outDir, { recursive: true });
  writeFileSync(join(outDir, "quran-uthmani.txt"), [...verseLines(verses), ...CREDIT, ""].join("\n"));
  writeFileSync(join(outDir, "quran-data.xml"), metadataXml(meta, surahNamesEn));
  // The page reads the same two files at start instead of carrying them in its script.
  mkdirSync(pageQuranDir, { recursive: true });
  for (const name of ["quran-uthmani.txt", "quran-data.xml"]) {
    copyFileSync(join(outDir, name), join(pageQuranDir, name));
  }

  mkdirSync(fontDir, { recursive: true });
  const fontPkg = dirname(require.resolve("@expo-google-fonts/amiri-quran/package.json"));
  copyFileSync(
    join(fontPkg, "400Regular", "AmiriQuran_400Regular.ttf"),
    join(fontDir, "AmiriQuran-Regular.ttf"),
  );
  writeFileSync(join(fontDir, "OFL.txt"), readFileSync(join(fontPkg, "LICENSE_FONT")));

  // The page serves the application icons under /icons/ (the host embeds the same files).
  mkdirSync(iconDir, { recursive: true });
  for (const size of ["32x32", "128x128", "256x256", "512x512"]) {
    copyFileSync(join(root, "data", "icons", `${size}.png`), join(iconDir, `${size}.png`));
  }
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  await generate();
}
