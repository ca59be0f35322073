// Page start: the corpus files are read (the font starts loading meanwhile),
// then the composition root is assembled and the root view drawn. The screen
// is marked shown once the Quran font is ready; the rest of the corpus is
// built when the page is idle.
import { createRoot } from "react-dom/client";
import { createApp } from "./app/createApp";
import { completeWhenIdle, loadCorpus } from "./model/quran/corpusLoader";
import { AppView } from "./views/AppView";
import { installQuranFont, quranFontReady } from "./views/text/quranFont";
import { bindTheme } from "./views/theme/applyTheme";
import "./views/theme/app.css";

installQuranFont();
// The font loads while the corpus files are read.
const fontReady = quranFontReady();
const corpus = await loadCorpus();
const app = createApp({ storage: window.localStorage, keyTarget: window });
// Tokens first: every stylesheet reads them, the stage measures with them.
bindTheme(document, app.store);

createRoot(document.getElementById("root")!).render(<AppView app={app} />);
void fontReady.then(() => {
  requestAnimationFrame(() => {
    document.body.dataset.screen = "main";
    performance.mark("first-screen");
  });
});
completeWhenIdle(corpus);
