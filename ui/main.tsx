// Page start: the offline worker (plain web page only); the corpus files and
// the study record (the host's copy when the page's is missing or older) are
// read while the font starts loading; then the composition root is assembled
// and the root view drawn. The screen is marked shown in the frame that first
// draws the session view (the Quran font ready); the rest of the corpus is
// built when the page is idle.
import { createRoot } from "react-dom/client";
import { createApp, readHostRecord } from "./app/createApp";
import { completeWhenIdle, loadCorpus } from "./model/quran/corpusLoader";
import { registerOfflineWorker } from "./services/offlineWorker";
import { AppView } from "./views/AppView";
import { installQuranFont, quranFontReady } from "./views/text/quranFont";
import { bindTheme } from "./views/theme/applyTheme";
import "./views/theme/app.css";

// Marks on the page's clock for the start-up bench: each step's end.
const step =
  <T,>(name: string) =>
  (value: T) => (performance.mark(name), value);
performance.mark("script");
registerOfflineWorker(() =>
  import("virtual:pwa-register").then(({ registerSW }) => registerSW({ immediate: true })),
);
installQuranFont();
// The font loads while the corpus files and the record are read.
void quranFontReady();
const [corpus, hostRecord] = await Promise.all([
  loadCorpus().then(step("corpus")),
  readHostRecord(window.localStorage).then(step("record")),
]);
const app = createApp({ storage: window.localStorage, hostRecord, keyTarget: window });
// Tokens first: every stylesheet reads them, the stage measures with them.
bindTheme(document, app.store);
performance.mark("app");

const firstScreen = () => {
  document.body.dataset.screen = "main";
  performance.mark("first-screen");
};
createRoot(document.getElementById("root")!).render(<AppView app={app} onFirstScreen={firstScreen} />);
completeWhenIdle(corpus);
