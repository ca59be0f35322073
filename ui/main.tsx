// Page start: corpus, store, session controller and its ports, then the main
// screen once the Quran font is ready.
import { createRoot } from "react-dom/client";
import { ensureCorpus } from "./model/quran/quranData";
import { createSessionController } from "./model/session/controller";
import { createStudyStore } from "./model/record/store";
import { studyPorts } from "./model/session/studyPorts";
import { handleKey } from "./model/session/keymap";
import { setAudioShell } from "./audio/audioShell";
import { MainScreen } from "./views/reader/MainScreen";
import { createPlaybackBridge } from "./views/stage/stageProfile";
import { SingleVerseLayout, useSessionPlayback } from "./views/stage/SingleVerseLayout";
import { countLetters } from "./model/quran/letters";
import { installQuranFont, quranFontReady } from "./views/text/quranFont";
import { useSetting } from "./views/useSession";
import * as bridge from "./services/bridge";
import { bindTheme } from "./views/theme/applyTheme";
import "./views/theme/app.css";

ensureCorpus();
const store = createStudyStore(window.localStorage);
// Tokens first: every stylesheet reads them, the stage measures with them.
bindTheme(document, store);
setAudioShell({
  insideShell: bridge.insideShell,
  invoke: bridge.invoke,
  localFileUrl: bridge.localFileUrl,
  audioHosts: bridge.audioHosts,
});
const playback = createPlaybackBridge();
// Hiding goes to the tray; the host turns it into a minimise where there is no tray.
const windowPort = {
  insideShell: bridge.insideShell,
  hideToTray: () => void bridge.shellWindow.hide(),
  closeWindow: () => void bridge.shellWindow.close(),
};
const controller = createSessionController({
  store,
  playback,
  window: windowPort,
  ...studyPorts(store, countLetters),
});

window.addEventListener("keydown", (e) => {
  const grading = controller.getState().gradingOffered;
  if (
    handleKey(e, store.get().locked, { ...controller, onGrade: grading ? controller.onGrade : undefined })
  ) {
    e.preventDefault();
  }
});

/** One pair of players for the session, whichever layout shows it. */
function Session() {
  const { progress, error } = useSessionPlayback({ store, controller, playback });
  const displayMode = useSetting(store, "displayMode");
  return displayMode === "minimalist" ? (
    <SingleVerseLayout store={store} controller={controller} progress={progress} error={error} />
  ) : (
    <MainScreen controller={controller} />
  );
}

installQuranFont();
const root = createRoot(document.getElementById("root")!);
// Until the font is ready the screen shows only its empty background; the keys already work.
quranFontReady().then(() => {
  root.render(<Session />);
  requestAnimationFrame(() => {
    document.body.dataset.screen = "main";
  });
});
