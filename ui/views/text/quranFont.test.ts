// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { installQuranFont, quranFontFaceCss, quranFontReady, quranFontSettled } from "./quranFont";
import { deferred } from "../../testing/deferred";

function fakeDoc(fonts: unknown): Document {
  const doc = document.implementation.createHTMLDocument("t");
  Object.defineProperty(doc, "fonts", { value: fonts });
  return doc;
}

const settled = async (p: Promise<unknown>) => {
  let done = false;
  void p.then(() => (done = true));
  for (let i = 0; i < 5; i++) await Promise.resolve();
  return done;
};

describe("Quran font", () => {
  it("declares the face with font-display block so no fallback is drawn first", () => {
    const css = quranFontFaceCss("/fonts/AmiriQuran-Regular.ttf");
    expect(css).toContain('font-family:"Amiri Quran"');
    expect(css).toContain("font-display:block");
    expect(css).toContain('url("/fonts/AmiriQuran-Regular.ttf")');
  });

  it("installs the declaration once", () => {
    const doc = fakeDoc(undefined);
    installQuranFont(doc, "/f.ttf");
    installQuranFont(doc, "/f.ttf");
    expect(doc.querySelectorAll("style#nurvela-quran-font")).toHaveLength(1);
  });

  it("is ready at once without a font-loading facility", async () => {
    expect(await settled(quranFontReady(fakeDoc(undefined)))).toBe(true);
  });

  it("waits for the 32 px request and for every declared font, even when loading fails", async () => {
    const load = deferred();
    const ready = deferred();
    const requested: string[] = [];
    const doc = fakeDoc({
      load: (f: string) => (requested.push(f), load.promise),
      ready: ready.promise,
    });
    const p = quranFontReady(doc);
    expect(requested).toEqual(['400 32px "Amiri Quran"']);
    expect(doc.getElementById("nurvela-quran-font")).not.toBeNull();
    load.reject(new Error("network"));
    expect(await settled(p)).toBe(false);
    expect(quranFontSettled(doc)).toBe(false);
    ready.resolve();
    expect(await settled(p)).toBe(true);
    // Known at once from then on, so the first render can draw the full view.
    expect(quranFontSettled(doc)).toBe(true);
    // One-time signal: asking again does not request the font again.
    await quranFontReady(doc);
    expect(requested).toHaveLength(1);
  });
});
