// Page start: the corpus, then the assembly of the composition root, then the
// root view. The screen is marked shown once the Quran font is ready.
import { createRoot } from "react-dom/client";
import { createApp } from "./app/createApp";
import { ensureCorpus } from "./model/quran/quranData";
import { AppView } from "./views/AppView";
import { installQuranFont, quranFontReady } from "./views/text/quranFont";
import { bindTheme } from "./views/theme/applyTheme";
import "./views/theme/app.css";

ensureCorpus();
const app = createApp({ storage: window.localStorage, keyTarget: window });
// Tokens first: every stylesheet reads them, the stage measures with them.
bindTheme(document, app.store);

installQuranFont();
createRoot(document.getElementById("root")!).render(<AppView app={app} />);
void quranFontReady().then(() => {
  requestAnimationFrame(() => {
    document.body.dataset.screen = "main";
  });
});
