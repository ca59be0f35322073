// A page that mounts the session view (full layout or single-verse layout)
// on the page's own assembly, with a progress source the test drives and
// word-by-word content built from the corpus. Driven through window.viewHarness.
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import { isWordToken, splitWords, versesForSelection, type Selection } from "../../../ui/model/quran/corpus";
import { ensureCorpus } from "../../../ui/model/quran/quranData";
import { createStudyStore, STORAGE_KEY, type StudyStore } from "../../../ui/model/record/store";
import type { Settings } from "../../../ui/model/record/studyRecord";
import { createSessionController, type SessionController } from "../../../ui/model/session/controller";
import { createKeyListener } from "../../../ui/model/session/keymap";
import { studyPorts } from "../../../ui/model/session/studyPorts";
import { countLetters } from "../../../ui/model/quran/letters";
import { createWindowSync, type WindowSync } from "../../../ui/app/windowSync";
import * as bridge from "../../../ui/services/bridge";
import { SessionView } from "../../../ui/views/reader/SessionView";
import type { VerseContent, VerseContentMap } from "../../../ui/views/reader/verseContent";
import { installQuranFont, quranFontReady } from "../../../ui/views/text/quranFont";

ensureCorpus();
installQuranFont();
const root = createRoot(document.getElementById("root")!);

/** Progress the test sets by hand; listeners run synchronously, as the player's do. */
function progressSource() {
  let state = { progress: 0, error: false };
  const listeners = new Set<() => void>();
  return {
    getState: () => state,
    subscribe(l: () => void) {
      listeners.add(l);
      return () => void listeners.delete(l);
    },
    set(progress: number, error = state.error) {
      state = { progress, error };
      listeners.forEach((l) => l());
    },
  };
}

/** Word-by-word entries made from the corpus text, glosses numbered. */
function contentFor(selection: Selection): VerseContentMap {
  const map = new Map<string, VerseContent>();
  for (const v of versesForSelection(selection)) {
    const words = splitWords(v.text).filter(isWordToken);
    map.set(v.verseKey, {
      w: words.map((ar, i) => ({ ar, en: `w${i + 1}`, fr: `m${i + 1}` })),
      en: `Translation of ${v.verseKey}`,
      fr: `Traduction de ${v.verseKey}`,
    });
  }
  return map;
}

let mounts = 0;
let current: {
  store: StudyStore;
  controller: SessionController;
  windowSync: WindowSync;
  progress: ReturnType<typeof progressSource>;
  dispose(): void;
} | null = null;

interface StartOptions {
  settings?: Partial<Settings>;
  content?: boolean;
}

async function start(o: StartOptions = {}) {
  current?.dispose();
  localStorage.clear();
  if (o.settings) localStorage.setItem(STORAGE_KEY, JSON.stringify(o.settings));
  const store = createStudyStore(localStorage);
  const windowSync = createWindowSync({
    store,
    shell: bridge.shellWindow,
    insideShell: bridge.insideShell,
    cursorPosition: () => bridge.invoke("get_cursor_position"),
  });
  const controller = createSessionController({
    store,
    window: {
      insideShell: bridge.insideShell,
      toggleGhost: windowSync.toggleGhost,
      hideToTray: windowSync.hideToTray,
      closeWindow: windowSync.closeWindow,
    },
    ...studyPorts(store, countLetters),
    // With content, the controller learns at once that word by word is ready.
    content: o.content
      ? {
          contentStatus: async () => ({ ready: true }),
          syncContent: async () => ({ ready: true }),
          clearSurahCache: () => undefined,
        }
      : undefined,
  });
  const progress = progressSource();
  const content = o.content ? contentFor(store.get().selection) : undefined;
  const onKey = createKeyListener({
    locked: () => store.get().locked,
    handlers: () => {
      const grading = controller.getState().gradingOffered;
      return { ...controller, onGrade: grading ? controller.onGrade : undefined };
    },
  });
  window.addEventListener("keydown", onKey);
  await Promise.resolve();
  flushSync(() => {
    root.render(
      <SessionView
        key={++mounts}
        store={store}
        controller={controller}
        playback={progress}
        windowSync={windowSync}
        content={content}
        credit="Crédit de la traduction"
      />,
    );
  });
  current = {
    store,
    controller,
    windowSync,
    progress,
    dispose() {
      window.removeEventListener("keydown", onKey);
      controller.dispose();
      windowSync.dispose();
      store.dispose();
    },
  };
}

const frames = (n = 2) =>
  new Promise<void>((resolve) => {
    const step = (left: number) => (left === 0 ? resolve() : requestAnimationFrame(() => step(left - 1)));
    step(n);
  });

function list() {
  return document.querySelector<HTMLElement>(".nv-list")!;
}

Object.assign(window, {
  viewHarness: {
    ready: quranFontReady(document).then(() => true),
    start,
    frames,
    setProgress: (p: number, error?: boolean) => current!.progress.set(p, error),
    select: (key: string) => flushSync(() => current!.controller.onSelectVerse(key)),
    play: () => flushSync(() => current!.controller.onTogglePlay()),
    state: () => current!.controller.getState(),
    settings: () => current!.store.get(),
    update: (patch: Partial<Settings>) => flushSync(() => current!.store.update(patch)),
    scrollTop: () => list().scrollTop,
    setScrollTop: (y: number) => {
      list().scrollTop = y;
    },
    list,
  },
});
