// The in-memory Quran: surahs, verses, juz starts and the lookups built on
// them. Built from the two embedded Tanzil texts, immutable afterwards; the
// lazy form builds a surah's verses when first asked, the whole on demand.

export interface Surah {
  number: number;
  ayahCount: number;
  arabicName: string;
  transliteration: string;
  englishName: string;
  revelationType: "meccan" | "medinan";
  hasSajda: boolean;
}

interface JuzStart {
  index: number;
  absoluteVerseIndex: number;
}

export interface Verse {
  surahNumber: number;
  ayahNumber: number;
  verseKey: string;
  text: string;
  juzNumber: number;
}

export interface WordRef {
  surah: number;
  ayah: number;
  position: number;
}

export type Selection =
  | { mode: "surah"; surahNumber: number; fromAyah: number; toAyah: number }
  | { mode: "juz"; juzNumber: number }
  | { mode: "review"; label: string; verseKeys: string[] };

export interface QuranCorpus {
  surahs: readonly Surah[];
  juzStarts: readonly JuzStart[];
  verses: readonly Verse[];
  surahByNumber: ReadonlyMap<number, Surah>;
  verseByKey: ReadonlyMap<string, Verse>;
  /** Verses of each surah in ayah order, so surah ranges are sliced, not searched. */
  versesBySurah: ReadonlyMap<number, readonly Verse[]>;
  /** One surah's verses in ayah order; the lazy corpus builds only that surah. */
  surahVerses(surah: number): readonly Verse[];
  verse(key: string): Verse | undefined;
  /** Builds whatever is still missing (the lazy corpus in idle time). */
  complete(): void;
}

// ---------------------------------------------------------------- building

const XML_ENTITIES: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'" };

function decodeXml(value: string): string {
  return value.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|[a-z]+);/g, (whole, name: string) => {
    if (name.startsWith("#x")) return String.fromCodePoint(parseInt(name.slice(2), 16));
    if (name.startsWith("#")) return String.fromCodePoint(parseInt(name.slice(1), 10));
    return XML_ENTITIES[name] ?? whole;
  });
}

/** Every element of the given names, wherever it stands, as attribute maps in document order. */
function elements(xml: string, names: readonly string[]): { name: string; attrs: Map<string, string> }[] {
  const out: { name: string; attrs: Map<string, string> }[] = [];
  const tag = new RegExp(`<(${names.join("|")})(\\s[^>]*?)?/?>`, "g");
  const attr = /([\w:-]+)\s*=\s*("([^"]*)"|'([^']*)')/g;
  for (const m of xml.matchAll(tag)) {
    const attrs = new Map<string, string>();
    for (const a of (m[2] ?? "").matchAll(attr)) attrs.set(a[1], decodeXml(a[3] ?? a[4] ?? ""));
    out.push({ name: m[1], attrs });
  }
  return out;
}

function numAttr(attrs: Map<string, string>, name: string): number {
  const n = Number.parseInt(attrs.get(name) ?? "", 10);
  return Number.isFinite(n) ? n : 0;
}

const VERSE_LINE = /^(\d+)\|(\d+)\|(.+)$/s;

interface Metadata {
  surahs: Surah[];
  startOf: Map<number, number>;
  juzStarts: JuzStart[];
}

function readMetadata(metadataXml: string): Metadata {
  const els = elements(metadataXml, ["sura", "juz", "sajda"]);
  const sajdaSurahs = new Set<number>();
  for (const e of els) if (e.name === "sajda") sajdaSurahs.add(numAttr(e.attrs, "sura"));

  const surahs: Surah[] = [];
  const startOf = new Map<number, number>();
  const juzStarts: JuzStart[] = [];
  for (const { name, attrs } of els) {
    if (name === "sura") {
      const number = numAttr(attrs, "index");
      startOf.set(number, numAttr(attrs, "start"));
      surahs.push({
        number,
        ayahCount: numAttr(attrs, "ayas"),
        arabicName: attrs.get("name") ?? "",
        transliteration: attrs.get("tname") ?? "",
        englishName: attrs.get("ename") ?? "",
        revelationType: attrs.get("type") === "Medinan" ? "medinan" : "meccan",
        hasSajda: sajdaSurahs.has(number),
      });
    }
  }
  for (const { name, attrs } of els) {
    if (name === "juz") {
      juzStarts.push({
        index: numAttr(attrs, "index"),
        absoluteVerseIndex: (startOf.get(numAttr(attrs, "sura")) ?? 0) + numAttr(attrs, "aya") - 1,
      });
    }
  }
  return { surahs, startOf, juzStarts };
}

/** Builds every verse at once. */
export function buildCorpus(metadataXml: string, verseText: string): QuranCorpus {
  const { surahs, juzStarts } = readMetadata(metadataXml);

  const verses: Verse[] = [];
  let juzCursor = 0;
  let juzNumber = 1;
  for (const rawLine of verseText.split("\n")) {
    const line = rawLine.endsWith("\r") ? rawLine.slice(0, -1) : rawLine;
    const m = VERSE_LINE.exec(line);
    if (!m) continue;
    const position = verses.length;
    // Juz starts are in document order, so the walk resumes where it stopped.
    while (juzCursor < juzStarts.length && position >= juzStarts[juzCursor].absoluteVerseIndex) {
      juzNumber = juzStarts[juzCursor].index;
      juzCursor++;
    }
    const surahNumber = Number(m[1]);
    const ayahNumber = Number(m[2]);
    verses.push({ surahNumber, ayahNumber, verseKey: `${surahNumber}:${ayahNumber}`, text: m[3], juzNumber });
  }

  const surahByNumber = new Map(surahs.map((s) => [s.number, s]));
  const verseByKey = new Map(verses.map((v) => [v.verseKey, v]));
  const versesBySurah = new Map<number, Verse[]>();
  for (const v of verses) {
    let list = versesBySurah.get(v.surahNumber);
    if (!list) versesBySurah.set(v.surahNumber, (list = []));
    list.push(v);
  }
  for (const list of versesBySurah.values()) list.sort((a, b) => a.ayahNumber - b.ayahNumber);
  return {
    surahs,
    juzStarts,
    verses,
    surahByNumber,
    verseByKey,
    versesBySurah,
    surahVerses: (n) => versesBySurah.get(n) ?? [],
    verse: (key) => verseByKey.get(key),
    complete: () => {},
  };
}

const verseKeyOf = (key: string): [number, number] | null => {
  const m = /^(\d+):(\d+)$/.exec(key);
  return m ? [Number(m[1]), Number(m[2])] : null;
};

/**
 * The same corpus built a surah at a time: the metadata at once (small), a
 * surah's verse lines when one of its verses is first asked for, the full
 * lists on their first use or on complete(). Lines are expected grouped by
 * surah in order, as the embedded text is; the tests compare every answer
 * with the eager build.
 */
export function lazyCorpus(metadataXml: string, verseText: string): QuranCorpus {
  const { surahs, startOf, juzStarts } = readMetadata(metadataXml);
  const surahByNumber = new Map(surahs.map((s) => [s.number, s]));
  const built = new Map<number, Verse[]>();
  // Where each surah's lines start in the text, found once by a plain search.
  const blockStart = new Map<number, number>();
  let from = 0;
  for (const s of surahs) {
    const head = `${s.number}|1|`;
    let at: number;
    if (from === 0 && verseText.startsWith(head)) at = 0;
    else {
      const i = verseText.indexOf(`\n${head}`, from);
      if (i < 0) continue;
      at = i + 1;
    }
    blockStart.set(s.number, at);
    from = at;
  }
  // The last juz starting at or before the position (starts are in order).
  const juzAt = (position: number) => {
    let lo = 0;
    let hi = juzStarts.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (juzStarts[mid].absoluteVerseIndex <= position) lo = mid + 1;
      else hi = mid;
    }
    return lo === 0 ? 1 : juzStarts[lo - 1].index;
  };

  const surahVerses = (n: number): readonly Verse[] => {
    const done = built.get(n);
    if (done) return done;
    const out: Verse[] = [];
    const at = blockStart.get(n);
    const surah = surahByNumber.get(n);
    if (at !== undefined && surah) {
      const prefix = `${n}|`;
      let position = startOf.get(n) ?? 0;
      let cursor = at;
      while (cursor < verseText.length && verseText.startsWith(prefix, cursor)) {
        const nl = verseText.indexOf("\n", cursor);
        const end = nl < 0 ? verseText.length : nl;
        const raw = verseText.slice(cursor, end);
        const line = raw.endsWith("\r") ? raw.slice(0, -1) : raw;
        const m = VERSE_LINE.exec(line);
        if (m && Number(m[1]) === n) {
          const ayahNumber = Number(m[2]);
          out.push({
            surahNumber: n,
            ayahNumber,
            verseKey: `${n}:${ayahNumber}`,
            text: m[3],
            juzNumber: juzAt(position),
          });
          position++;
        }
        cursor = end + 1;
      }
      out.sort((a, b) => a.ayahNumber - b.ayahNumber);
    }
    built.set(n, out);
    return out;
  };

  let whole: { verses: Verse[]; verseByKey: Map<string, Verse>; versesBySurah: Map<number, Verse[]> } | null =
    null;
  const complete = () => {
    if (whole) return whole;
    const verses: Verse[] = [];
    const versesBySurah = new Map<number, Verse[]>();
    for (const s of surahs) {
      const list = surahVerses(s.number) as Verse[];
      if (list.length) versesBySurah.set(s.number, list);
      verses.push(...list);
    }
    whole = { verses, verseByKey: new Map(verses.map((v) => [v.verseKey, v])), versesBySurah };
    return whole;
  };

  return {
    surahs,
    juzStarts,
    surahByNumber,
    get verses() {
      return complete().verses;
    },
    get verseByKey() {
      return complete().verseByKey;
    },
    get versesBySurah() {
      return complete().versesBySurah;
    },
    surahVerses,
    verse(key) {
      if (whole) return whole.verseByKey.get(key);
      const parts = verseKeyOf(key);
      if (!parts) return undefined;
      const v = surahVerses(parts[0])[parts[1] - 1];
      return v && v.ayahNumber === parts[1]
        ? v
        : surahVerses(parts[0]).find((x) => x.ayahNumber === parts[1]);
    },
    complete() {
      complete();
    },
  };
}

// ---------------------------------------------------------------- the shared corpus

let shared: QuranCorpus | null = null;

/** Installs the corpus every lookup below reads; done once at page start. */
export function installCorpus(corpus: QuranCorpus): QuranCorpus {
  shared = corpus;
  return corpus;
}

export function corpus(): QuranCorpus {
  if (!shared) throw new Error("Quran corpus not built yet");
  return shared;
}

// ---------------------------------------------------------------- lookups

export const surahs = (): readonly Surah[] => corpus().surahs;
export const allVerses = (): readonly Verse[] => corpus().verses;
export const verseByKey = (key: string): Verse | undefined => corpus().verse(key);

export function ayahCountOf(surah: number): number {
  return corpus().surahByNumber.get(surah)?.ayahCount ?? 1;
}

export function surahTitle(surah: number): string {
  const s = corpus().surahByNumber.get(surah);
  return s ? `${s.number}. ${s.transliteration}` : `Sourate ${surah}`;
}

export function juzOfSurah(surah: number): number {
  return corpus().verse(`${surah}:1`)?.juzNumber ?? 1;
}

function clampedRange(sel: { surahNumber: number; fromAyah: number; toAyah: number }) {
  const n = ayahCountOf(sel.surahNumber);
  const first = Math.min(Math.max(sel.fromAyah, 1), n);
  const last = Math.max(Math.min(sel.toAyah, n), first);
  return { n, first, last };
}

export function versesForSelection(sel: Selection): Verse[] {
  const c = corpus();
  switch (sel.mode) {
    case "juz": {
      // Only the surahs the juz crosses, so a stored juz needs no full build.
      const j = c.juzStarts.findIndex((x) => x.index === sel.juzNumber);
      if (j < 0) return [];
      const low = c.juzStarts[j].absoluteVerseIndex;
      const high = c.juzStarts[j + 1]?.absoluteVerseIndex ?? Infinity;
      const out: Verse[] = [];
      let start = 0;
      for (const s of c.surahs) {
        const end = start + s.ayahCount;
        if (end > low && start < high) {
          for (const v of c.surahVerses(s.number)) if (v.juzNumber === sel.juzNumber) out.push(v);
        }
        start = end;
      }
      return out;
    }
    case "review": {
      const out: Verse[] = [];
      for (const key of sel.verseKeys) {
        const v = c.verse(key);
        if (v) out.push(v);
      }
      return out;
    }
    case "surah": {
      const { first, last } = clampedRange(sel);
      const list = c.surahVerses(sel.surahNumber);
      return list.filter((v) => v.ayahNumber >= first && v.ayahNumber <= last);
    }
  }
}

export function selectionLabel(sel: Selection): string {
  switch (sel.mode) {
    case "juz":
      return `Juz ${sel.juzNumber}`;
    case "review":
      return sel.label;
    case "surah": {
      const { n, first, last } = clampedRange(sel);
      const title = surahTitle(sel.surahNumber);
      return first === 1 && last === n ? title : `${title} ${first}-${last}`;
    }
  }
}

export function indexOfVerseKey(verses: readonly Verse[], key: string | null | undefined): number {
  if (!key) return 0;
  const i = verses.findIndex((v) => v.verseKey === key);
  return i < 0 ? 0 : i;
}

export function verseCaption(verse: Verse | null | undefined): string {
  return verse ? `${surahTitle(verse.surahNumber)} · ${verse.ayahNumber}` : "Aucune ayah";
}

// ---------------------------------------------------------------- verse keys and days

function keyParts(key: string): [number, number] {
  const i = key.indexOf(":");
  return [Number.parseInt(key.slice(0, i), 10) || 0, Number.parseInt(key.slice(i + 1), 10) || 0];
}

export function compareVerseKeys(a: string, b: string): number {
  const [sa, aa] = keyParts(a);
  const [sb, ab] = keyParts(b);
  return sa - sb || aa - ab;
}

export function sortVerseKeys(keys: readonly string[]): string[] {
  return [...keys].sort(compareVerseKeys);
}

/** Two selections name the same passage when every field is equal. */
export function sameSelection(a: Selection, b: Selection): boolean {
  switch (a.mode) {
    case "surah":
      return (
        b.mode === "surah" &&
        a.surahNumber === b.surahNumber &&
        a.fromAyah === b.fromAyah &&
        a.toAyah === b.toAyah
      );
    case "juz":
      return b.mode === "juz" && a.juzNumber === b.juzNumber;
    case "review":
      return (
        b.mode === "review" &&
        a.label === b.label &&
        a.verseKeys.length === b.verseKeys.length &&
        a.verseKeys.every((k, i) => k === b.verseKeys[i])
      );
  }
}
