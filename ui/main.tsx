// Page start: corpus, store, session controller, then the main screen once the Quran font is ready.
import { createRoot } from "react-dom/client";
import { ensureCorpus } from "./model/quranData";
import { createSessionController } from "./model/session";
import { createStudyStore } from "./model/store";
import { handleKey } from "./reader/chrome/keymap";
import { MainScreen } from "./reader/MainScreen";
import { loadQuranFont } from "./reader/quranFont";
import "./reader/app.css";

ensureCorpus();
const store = createStudyStore(window.localStorage);
const controller = createSessionController({ store });
window.addEventListener("keydown", (e) => {
  const grading = controller.getState().gradingOffered;
  if (
    handleKey(e, store.get().locked, { ...controller, onGrade: grading ? controller.onGrade : undefined })
  ) {
    e.preventDefault();
  }
});
const root = createRoot(document.getElementById("root")!);

// Until the font is ready the screen shows only its empty background; the keys already work.
loadQuranFont().then(() => {
  root.render(<MainScreen controller={controller} />);
  requestAnimationFrame(() => {
    document.body.dataset.screen = "main";
  });
});
