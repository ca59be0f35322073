// The Quran font: declared with font-display "block" so text stays invisible
// until the face is there (never a fallback first), and a one-time readiness
// signal the session view waits on before showing or measuring any text.
import { useEffect, useState } from "react";

export const QURAN_FONT_FAMILY = '"Amiri Quran", "Amiri", serif';
const QURAN_FONT_FILE = "fonts/AmiriQuran-Regular.ttf";

export function quranFontFaceCss(url: string): string {
  return (
    "@font-face{" +
    'font-family:"Amiri Quran";' +
    `src:url("${url}") format("truetype");` +
    "font-weight:400;font-style:normal;font-display:block}"
  );
}

const STYLE_ID = "nurvela-quran-font";

function defaultFontUrl(): string {
  const base = (import.meta.env?.BASE_URL as string | undefined) ?? "/";
  return base + QURAN_FONT_FILE;
}

/** Adds the @font-face rule once per document. */
export function installQuranFont(doc: Document = document, url: string = defaultFontUrl()): void {
  if (doc.getElementById(STYLE_ID)) return;
  const style = doc.createElement("style");
  style.id = STYLE_ID;
  style.textContent = quranFontFaceCss(url);
  doc.head.appendChild(style);
}

interface FontLoading {
  load(font: string): Promise<unknown>;
  ready: Promise<unknown>;
}

const pending = new WeakMap<object, Promise<void>>();
const settled = new WeakSet<object>();

/** The document's font-loading facility, where it has one (jsdom has none). */
function fontsOf(doc: Document): FontLoading | undefined {
  return (doc as unknown as { fonts?: FontLoading }).fonts;
}

/**
 * Resolves once the Quran font (regular, 32 px) was requested and every
 * declared font has settled, whether it loaded or failed. Without a
 * font-loading facility it resolves at once.
 */
export function quranFontReady(doc: Document = document): Promise<void> {
  const fonts = fontsOf(doc);
  if (!fonts || typeof fonts.load !== "function") return Promise.resolve();
  let p = pending.get(fonts);
  if (!p) {
    installQuranFont(doc);
    let load: Promise<unknown>;
    try {
      load = fonts.load('400 32px "Amiri Quran"');
    } catch (e) {
      load = Promise.reject(e);
    }
    p = Promise.allSettled([load, Promise.resolve(fonts.ready)]).then(() => {
      settled.add(fonts);
    });
    pending.set(fonts, p);
  }
  return p;
}

/** Whether `quranFontReady` has already settled for this document. */
export function quranFontSettled(doc: Document = document): boolean {
  const fonts = fontsOf(doc);
  return !!fonts && settled.has(fonts);
}

/**
 * True once `quranFontReady` has settled; the session view renders nothing
 * before. A font already settled counts from the first render, so the page's
 * first commit can be the full view.
 */
export function useQuranFontReady(doc?: Document): boolean {
  const [ready, setReady] = useState(() => quranFontSettled(doc ?? document));
  useEffect(() => {
    if (ready) return;
    let live = true;
    void quranFontReady(doc ?? document).then(() => {
      if (live) setReady(true);
    });
    return () => {
      live = false;
    };
  }, [doc, ready]);
  return ready;
}
