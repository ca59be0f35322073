// Page start: corpus, store, session controller and its ports, then the main
// screen once the Quran font is ready.
import { createRoot } from "react-dom/client";
import { ensureCorpus } from "./model/quranData";
import { createSessionController } from "./model/session";
import { createStudyStore, STORAGE_KEY } from "./model/store";
import { studyPorts } from "./model/studyPorts";
import { handleKey } from "./reader/chrome/keymap";
import { setAudioShell } from "./reader/playback/shell";
import { MainScreen } from "./reader/MainScreen";
import { createPlaybackBridge } from "./reader/stage/sessionStage";
import { SingleVerseLayout, useSessionPlayback } from "./reader/stage/SessionStage";
import { countLetters } from "./reader/text/letters";
import { installQuranFont, quranFontReady } from "./reader/text/quranFont";
import { useSetting } from "./reader/useSession";
import * as bridge from "./services/bridge";
import { registerOfflineWorker } from "./services/offlineWorker";
import { mirroredStorage, restoreRecordFromHost } from "./services/recordMirror";
import "./reader/app.css";

registerOfflineWorker(() =>
  import("virtual:pwa-register").then(({ registerSW }) => registerSW({ immediate: true })),
);
ensureCorpus();
await restoreRecordFromHost(window.localStorage, STORAGE_KEY);
const store = createStudyStore(mirroredStorage(window.localStorage, STORAGE_KEY));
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
