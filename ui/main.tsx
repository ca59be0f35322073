// Page start: the offline worker (plain web page only), the corpus, the study
// record (the host's copy when the page's is missing or older), then the
// assembly of the composition root and the root view. The screen is marked
// shown once the Quran font is ready.
import { createRoot } from "react-dom/client";
import { createApp } from "./app/createApp";
import { ensureCorpus } from "./model/quran/quranData";
import { STORAGE_KEY } from "./model/record/store";
import { registerOfflineWorker } from "./services/offlineWorker";
import { mirroredStorage, restoreRecordFromHost } from "./services/recordMirror";
import { AppView } from "./views/AppView";
import { installQuranFont, quranFontReady } from "./views/text/quranFont";
import { bindTheme } from "./views/theme/applyTheme";
import "./views/theme/app.css";

registerOfflineWorker(() =>
  import("virtual:pwa-register").then(({ registerSW }) => registerSW({ immediate: true })),
);
ensureCorpus();
await restoreRecordFromHost(window.localStorage, STORAGE_KEY);
const app = createApp({ storage: mirroredStorage(window.localStorage, STORAGE_KEY), keyTarget: window });
// Tokens first: every stylesheet reads them, the stage measures with them.
bindTheme(document, app.store);

installQuranFont();
createRoot(document.getElementById("root")!).render(<AppView app={app} />);
void quranFontReady().then(() => {
  requestAnimationFrame(() => {
    document.body.dataset.screen = "main";
  });
});
