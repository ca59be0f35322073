// The Quran font: declared with font-display "block" so verse text stays
// invisible until the face is ready, and a promise that tells when it is.

export const QURAN_FONT_FAMILY = "Amiri Quran";
const fontUrl = `${import.meta.env.BASE_URL}fonts/AmiriQuran-Regular.ttf`;

let ready: Promise<void> | null = null;

export function loadQuranFont(): Promise<void> {
  ready ??= (async () => {
    const face = new FontFace(QURAN_FONT_FAMILY, `url(${fontUrl})`, { display: "block" });
    document.fonts.add(face);
    try {
      await face.load();
    } catch {
      // A missing font must not keep the verses hidden forever: fall back to the system face.
    }
  })();
  return ready;
}
