// The composition root: the one place that builds the study store, the
// session controller, the verse and word players, the host services and the
// key handler, and wires them together. The page, the browser tests and the
// host end-to-end harness all mount what this returns.
import { resolveVerseSource, resolveWordSource } from "../audio/resolveSource";
import type { AudioHosts } from "../audio/reciters";
import { VersePlayer, type VersePlayerDeps } from "../audio/versePlayer";
import { WORD_LANE, WordPlayer, type WordPlayerDeps } from "../audio/wordPlayer";
import {
  createStudyStore,
  STORAGE_KEY,
  type StorageLike,
  type StoreOptions,
  type StudyStore,
} from "../model/record/store";
import { createSessionController, type SessionController } from "../model/session/controller";
import { createKeyListener, sessionKeyHandlers } from "../model/session/keymap";
import { createOverlayStore, type OverlayStore } from "../model/session/overlays";
import { studyPorts } from "../model/session/studyPorts";
import { countLetters } from "../model/quran/words";
import type { DownloadOutcome, ShellWindow } from "../services/bridge";
import type { CommandClient } from "../services/commands";
import { createContentClient, type ContentClient } from "../services/contentClient";
import { createTranslationClient, type TranslationClient } from "../services/translationClient";
import { realHost, type HostLink } from "./hostLink";
import { createPlaybackView, type PlaybackView } from "./playbackView";
import { createWindowSync, type WindowSync } from "./windowSync";
import { createDownloadRunner, type DownloadRunner } from "../services/downloadRun";
import { mirroredStorage, restoreRecordFromHost } from "../services/recordMirror";

interface KeyTarget {
  addEventListener(type: "keydown", listener: (e: KeyboardEvent) => void): void;
  removeEventListener(type: "keydown", listener: (e: KeyboardEvent) => void): void;
}

interface AppDeps {
  /** The page's own storage; the record written there is also handed to the host's copy. */
  storage: StorageLike;
  /** The host's copy of the record when the page's storage refused it at start (see readHostRecord). */
  hostRecord?: string | null;
  storeOptions?: StoreOptions;
  /** The real host unless given (tests hand in their own). */
  host?: HostLink;
  /** Where verse and word audio come from and play on (tests hand in fakes). */
  verseAudio?: VersePlayerDeps;
  wordAudio?: WordPlayerDeps;
  /** Where the window's key presses are heard; none when null. */
  keyTarget?: KeyTarget | null;
  today?: () => string;
}

export interface App {
  store: StudyStore;
  controller: SessionController;
  overlays: OverlayStore;
  playback: PlaybackView;
  window: ShellWindow;
  /** Pin, lock, minimum size, geometry and ghost mode applied to the host window. */
  windowSync: WindowSync;
  commands: CommandClient;
  /** Word-by-word content per surah; empty outside the host. */
  content: ContentClient;
  /** Translations, tafsir and credit lines; empty outside the host. */
  translations: TranslationClient;
  /** The audio hosts addresses are composed for (the configured ones inside the host). */
  audioHosts(): Promise<AudioHosts>;
  /** The offline download sheet's runs (one at a time, outliving the sheet). */
  downloads: DownloadRunner;
  /**
   * Offers a file the page made (`start` clicks its link) and resolves with
   * what became of it: inside the host, written, cancelled or failed; null
   * outside, where the browser does not tell.
   */
  saveFile(fileName: string, start: () => void): Promise<DownloadOutcome | null>;
  dispose(): void;
}

/**
 * Before the app is built: puts the host's copy of the record into the page's
 * storage when it is the one to start from; answers it when the storage
 * refused it (hand it to createApp as `hostRecord`).
 */
export function readHostRecord(storage: StorageLike, host: HostLink = realHost()): Promise<string | null> {
  return host.records ? restoreRecordFromHost(storage, STORAGE_KEY, host.records) : Promise.resolve(null);
}

export function createApp(deps: AppDeps): App {
  const host = deps.host ?? realHost();
  const storage = host.records
    ? mirroredStorage(deps.storage, STORAGE_KEY, host.records, deps.hostRecord ?? null)
    : deps.storage;
  const store = createStudyStore(storage, deps.storeOptions);
  const overlays = createOverlayStore({
    welcome: !store.get().coachmarkSeen,
    onCoachmarkSeen: () => {
      if (!store.get().coachmarkSeen) store.update({ coachmarkSeen: true });
    },
  });

  const translations = createTranslationClient(host.commands);
  const content = createContentClient(host.commands, translations);
  const windowSync = createWindowSync({
    store,
    shell: host.window,
    insideShell: host.commands.insideShell,
    cursorPosition: () => host.commands.invoke("get_cursor_position"),
  });

  const wordPlayer = new WordPlayer(
    deps.wordAudio ?? {
      resolve: (ref) => resolveWordSource(ref.surah, ref.ayah, ref.position, host.audio, { lane: WORD_LANE }),
    },
  );

  const controller = createSessionController({
    store,
    overlays,
    playback: { playWord: (ref) => wordPlayer.playWord(ref) },
    // Hiding goes to the tray (the host turns it into a minimise where there is no tray).
    window: windowSync,
    content: {
      contentStatus: () => content.loadContentStatus(),
      syncContent: () => content.syncContent(),
      clearSurahCache: () => content.clearSuraContentCache(),
    },
    today: deps.today,
    ...studyPorts(store, countLetters),
  });

  // The verse player follows the controller's state and the two audio settings.
  const playback = createPlaybackView();
  const versePlayer = new VersePlayer(
    deps.verseAudio ?? {
      resolve: (reciterId, verse, request) => resolveVerseSource(reciterId, verse, host.audio, request),
    },
    (s) => playback.set(s),
  );
  const onEnded = () => controller.onEnded();
  // Given up after failures in a row: the session pauses rather than claim to play.
  const onStalled = () => {
    if (controller.getState().playing) controller.onTogglePlay();
  };
  const syncPlayer = () => {
    const s = controller.getState();
    const record = store.get();
    versePlayer.update({
      verse: s.currentVerse,
      startId: s.verseStart,
      nextVerse: s.nextVerse,
      reciterId: record.reciter,
      playbackRate: record.playbackRate,
      playing: s.playing,
      onEnded,
      onStalled,
    });
  };
  const unsubscribers = [
    controller.subscribe(syncPlayer),
    store.subscribeField("reciter", syncPlayer),
    store.subscribeField("playbackRate", syncPlayer),
  ];
  syncPlayer();

  // One key handler for the window, reading the latest state at each press.
  const onKey = createKeyListener({
    locked: () => store.get().locked,
    modal: () => {
      const o = overlays.getState();
      return o.sheets.length > 0 || o.helpOpen;
    },
    handlers: () => sessionKeyHandlers(controller),
  });
  deps.keyTarget?.addEventListener("keydown", onKey);

  const audioHosts = async () => host.audio.audioHosts();
  const downloads = createDownloadRunner({
    commands: host.commands,
    audioHosts,
    settings: () => {
      const { reciter, wordAudio } = store.get();
      return { reciter, wordAudio };
    },
  });

  return {
    store,
    controller,
    overlays,
    playback,
    window: host.window,
    windowSync,
    commands: host.commands,
    content,
    translations,
    audioHosts,
    downloads,
    saveFile:
      host.saveFile ??
      ((_name, start) => {
        start();
        return Promise.resolve(null);
      }),
    dispose() {
      deps.keyTarget?.removeEventListener("keydown", onKey);
      for (const u of unsubscribers) u();
      versePlayer.dispose();
      wordPlayer.dispose();
      controller.dispose();
      windowSync.dispose();
      overlays.dispose();
      store.dispose();
    },
  };
}
