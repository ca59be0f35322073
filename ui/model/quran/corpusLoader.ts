// The page's corpus: the two Tanzil texts are files next to the page, read
// with XMLHttpRequest (Qt 6.4's fetch cannot read the host's own scheme), so
// the 1.4 MB of text never passes through the script parser. The verses the
// first screen needs are built on demand, the rest once the page is idle.
import { installCorpus, lazyCorpus, type QuranCorpus } from "./corpus";

const CORPUS_FILES = { verses: "quran/quran-uthmani.txt", metadata: "quran/quran-data.xml" } as const;

function baseUrl(): string {
  return (import.meta.env?.BASE_URL as string | undefined) ?? "/";
}

function readText(url: string): Promise<string> {
  return new Promise((resolve, reject) => {
    const xhr = new XMLHttpRequest();
    xhr.open("GET", url);
    xhr.overrideMimeType("text/plain; charset=utf-8");
    xhr.onload = () => {
      // Custom schemes report status 0 on success; a missing file fails the request.
      if (xhr.status === 0 || (xhr.status >= 200 && xhr.status < 300)) resolve(xhr.responseText);
      else reject(new Error(`${url}: HTTP ${xhr.status}`));
    };
    xhr.onerror = () => reject(new Error(`${url}: unreadable`));
    xhr.send();
  });
}

let loading: Promise<QuranCorpus> | null = null;

/** Reads both files once and installs the lazy corpus; later calls share the first. */
export function loadCorpus(base: string = baseUrl()): Promise<QuranCorpus> {
  loading ??= Promise.all([
    readText(base + CORPUS_FILES.metadata),
    readText(base + CORPUS_FILES.verses),
  ]).then(([xml, text]) => installCorpus(lazyCorpus(xml, text)));
  return loading;
}

type IdleWindow = { requestIdleCallback?: (cb: () => void, opts?: { timeout: number }) => number };

/** Builds the rest of the corpus after the first paint, when the page is idle. */
export function completeWhenIdle(c: QuranCorpus, win: Window = window): void {
  const idle = (win as unknown as IdleWindow).requestIdleCallback;
  const run = () => c.complete();
  win.requestAnimationFrame(() => {
    if (idle) idle.call(win, run, { timeout: 2000 });
    else win.setTimeout(run, 50);
  });
}
