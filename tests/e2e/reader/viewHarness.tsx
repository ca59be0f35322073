// A page that mounts the session view on the page's own assembly (createApp),
// with fake audio outputs whose time the test sets, so progress reaches the
// view through the real verse player, and word-by-word content built from the
// corpus. Driven through window.viewHarness.
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import { createApp, type App } from "../../../ui/app/createApp";
import { versesForSelection, type Selection } from "../../../ui/model/quran/corpus";
import { isWordToken, splitWords } from "../../../ui/model/quran/words";
import { ensureCorpus } from "../../../ui/model/quran/quranData";
import { STORAGE_KEY } from "../../../ui/model/record/store";
import type { Settings } from "../../../ui/model/record/studyRecord";
import { FakeAudio } from "../../../ui/testing/fakeAudio";
import { SessionView } from "../../../ui/views/reader/SessionView";
import type { VerseContent, VerseContentMap } from "../../../ui/views/reader/verseContent";
import { installQuranFont, quranFontReady } from "../../../ui/views/text/quranFont";

ensureCorpus();
installQuranFont();
const root = createRoot(document.getElementById("root")!);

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
let app: App | null = null;
/** The verse player's outputs: fakes whose time the test sets, so progress flows through the real player. */
let verseOutputs: FakeAudio[] = [];

interface StartOptions {
  settings?: Partial<Settings>;
  content?: boolean;
}

async function start(o: StartOptions = {}) {
  app?.dispose();
  localStorage.clear();
  if (o.settings) localStorage.setItem(STORAGE_KEY, JSON.stringify(o.settings));
  verseOutputs = [];
  app = createApp({
    storage: localStorage,
    keyTarget: window,
    verseAudio: {
      resolve: async (_, v) => `verse-${v.verseKey}.mp3`,
      createAudio: () => {
        const a = new FakeAudio();
        verseOutputs.push(a);
        return a;
      },
    },
    wordAudio: {
      resolve: async (r) => `word-${r.surah}-${r.ayah}-${r.position}.mp3`,
      createAudio: () => new FakeAudio(),
    },
  });
  const content = o.content ? contentFor(app.store.get().selection) : undefined;
  await Promise.resolve();
  flushSync(() => {
    root.render(<SessionView key={++mounts} app={app!} content={content} credit="Crédit de la traduction" />);
  });
}

/** The verse output in use: the one the player listens to. */
function verseOutput(): FakeAudio {
  const a = verseOutputs.find((x) => x.listenerCount() > 0);
  if (!a) throw new Error("no verse output yet");
  return a;
}

/** Moves the playing verse's time to the fraction p of a 100 s file; the player reports it. */
function setProgress(p: number, error = false) {
  const a = verseOutput();
  if (error) {
    a.fire("error");
    return;
  }
  a.duration = 100;
  a.currentTime = p * 100;
  a.fire("timeupdate");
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
    setProgress,
    select: (key: string) => flushSync(() => app!.controller.onSelectVerse(key)),
    play: () => flushSync(() => app!.controller.onTogglePlay()),
    state: () => ({
      ...app!.controller.getState(),
      ...app!.overlays.getState(),
      playback: app!.playback.getState(),
    }),
    settings: () => app!.store.get(),
    update: (patch: Partial<Settings>) => flushSync(() => app!.store.update(patch)),
    scrollTop: () => list().scrollTop,
    setScrollTop: (y: number) => {
      list().scrollTop = y;
    },
    list,
  },
});
