// The page's own assembly (store over localStorage, controller, key map, root
// view, theme binding), with handles the tests use where the window bar would
// be: open the settings, read the record. A stand-in for the reader list
// (every verse of a surah as themed rows) gives the theme benchmark a full page.
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import { createApp } from "../../../ui/app/createApp";
import { ensureCorpus } from "../../../ui/model/quran/quranData";
import { ayahCountOf, versesForSelection } from "../../../ui/model/quran/corpus";
import { AppView } from "../../../ui/views/AppView";
import { installQuranFont, quranFontReady } from "../../../ui/views/text/quranFont";
import { applyTheme, bindTheme } from "../../../ui/views/theme/applyTheme";
import type { ThemeId } from "../../../ui/views/theme/palettes";
import "../../../ui/views/theme/app.css";
import "./appHarness.css";

ensureCorpus();
const app = createApp({ storage: window.localStorage, keyTarget: window });
bindTheme(document, app.store);
installQuranFont();
const root = createRoot(document.getElementById("root")!);
root.render(<AppView app={app} />);

function ReaderStandIn({ surah }: { surah: number }) {
  return (
    <ol className="standin">
      {versesForSelection({ mode: "surah", surahNumber: surah, fromAyah: 1, toAyah: ayahCountOf(surah) }).map(
        (v) => (
          <li key={v.verseKey} className="standin-row">
            <span className="standin-num">{v.ayahNumber}</span>
            <span className="standin-text" lang="ar" dir="rtl">
              {v.text}
            </span>
            <span className="standin-chip">{v.verseKey}</span>
          </li>
        ),
      )}
    </ol>
  );
}

const standInRoot = document.createElement("div");
document.body.append(standInRoot);
const standIn = createRoot(standInRoot);

Object.assign(window, {
  appHarness: {
    ready: quranFontReady().then(() => new Promise((r) => requestAnimationFrame(() => r(true)))),
    app,
    record: () => app.store.get(),
    openSettings: () => flushSync(() => app.controller.onOpenSettings()),
    openHelp: () => flushSync(() => app.controller.onToggleHelp()),
    /** Over the settings sheet, as its button opens it inside the host. */
    openDownload: () => {
      flushSync(() => app.controller.onOpenSettings());
      flushSync(() => app.overlays.openSheet({ kind: "download" }));
    },
    closeAll: () =>
      flushSync(() => {
        app.overlays.closeAllSheets();
        if (app.overlays.getState().helpOpen) app.overlays.escape();
      }),
    update: (patch: object) => flushSync(() => app.store.update(patch)),
    showStandIn: (surah: number) => flushSync(() => standIn.render(<ReaderStandIn surah={surah} />)),
    /**
     * Applies a theme and forces the style recalculation it causes, then the
     * layout; returns the milliseconds of each.
     */
    switchTheme(theme: ThemeId) {
      const probe = document.querySelectorAll("*");
      const t0 = performance.now();
      applyTheme(document, theme, 1);
      // Reading a computed colour of the last element makes the engine restyle now.
      void getComputedStyle(probe[probe.length - 1]).color;
      const t1 = performance.now();
      void document.body.offsetHeight;
      const t2 = performance.now();
      return { style: t1 - t0, layout: t2 - t1, elements: probe.length };
    },
  },
});
