// The embedded Tanzil texts bundled into a script, for the tests, benchmarks
// and harness pages; the application page reads them at start (corpusLoader).
import metadataXml from "../../../data/generated/quran-data.xml?raw";
import verseText from "../../../data/generated/quran-uthmani.txt?raw";
import { corpus as sharedCorpus, installCorpus, lazyCorpus, type QuranCorpus } from "./corpus";

let built = false;

/** Installs the shared corpus (built lazily, as on the page) the first time it is asked for. */
export function ensureCorpus(): QuranCorpus {
  if (!built) {
    installCorpus(lazyCorpus(metadataXml, verseText));
    built = true;
  }
  return sharedCorpus();
}

export { metadataXml, verseText };
