// The embedded Tanzil texts, bundled with the page (Qt 6.4's fetch cannot read
// our own scheme, so nothing is fetched at run time).
import metadataXml from "../../../data/generated/quran-data.xml?raw";
import verseText from "../../../data/generated/quran-uthmani.txt?raw";
import { buildCorpus, corpus as sharedCorpus, installCorpus, type QuranCorpus } from "./corpus";

let built = false;

/** Builds the shared corpus the first time it is asked for. */
export function ensureCorpus(): QuranCorpus {
  if (!built) {
    installCorpus(buildCorpus(metadataXml, verseText));
    built = true;
  }
  return sharedCorpus();
}

export { metadataXml, verseText };
