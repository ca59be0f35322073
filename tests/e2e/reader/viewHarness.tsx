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
import type { TafsirResult } from "../../../ui/services/translationClient";
import { HostCommandError, type CommandName, type Invoke } from "../../../ui/services/commands";
import { realHost, type HostLink } from "../../../ui/app/hostLink";
import { FakeAudio } from "../../../ui/testing/fakeAudio";
import { SessionView } from "../../../ui/views/reader/SessionView";
import type { VerseContent, VerseContentMap } from "../../../ui/views/reader/verseContent";
import { installQuranFont, quranFontReady } from "../../../ui/views/text/quranFont";
import { bindTheme } from "../../../ui/views/theme/applyTheme";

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
let contentOverride: VerseContentMap | undefined;
let unbindTheme: (() => void) | null = null;
let app: App | null = null;
/** The verse player's outputs: fakes whose time the test sets, so progress flows through the real player. */
let verseOutputs: FakeAudio[] = [];

interface StartOptions {
  settings?: Partial<Settings>;
  content?: boolean;
  /** What the tafsir service answers for every verse. */
  tafsir?: TafsirResult;
  /** The host says word-by-word content is stored (the list can show the glosses); other commands fail. */
  wordByWordStored?: boolean;
}

/** A host whose only answer is that word-by-word content is stored. */
function hostWithContent(): HostLink {
  const real = realHost();
  const ready = { ready: true, syncedAt: 1 };
  const invoke = (async (command: string) => {
    if (command === "content_status" || command === "sync_content") return ready;
    throw new HostCommandError(command as CommandName, "pas de réponse");
  }) as Invoke;
  return { ...real, commands: { insideShell: () => true, invoke } };
}

async function start(o: StartOptions = {}) {
  app?.dispose();
  localStorage.clear();
  if (o.settings) localStorage.setItem(STORAGE_KEY, JSON.stringify(o.settings));
  verseOutputs = [];
  app = createApp({
    host: o.wordByWordStored ? hostWithContent() : undefined,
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
  if (o.tafsir) {
    const answer = o.tafsir;
    app.translations.lookupTafsir = async () => answer;
  }
  unbindTheme?.();
  unbindTheme = bindTheme(document, app.store);
  const content = contentOverride ?? (o.content ? contentFor(app.store.get().selection) : undefined);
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
  return document.querySelector<HTMLElement>("[data-part=verse-list]")!;
}

/** Waits for a new passage's rows to be filled in (a few per frame). */
async function filled(maxFrames = 120) {
  for (let i = 0; i < maxFrames; i++) {
    if (!list()?.querySelector("[data-pending]")) return;
    await frames(1);
  }
  throw new Error("rows still pending");
}

const quantile = (xs: number[], q: number) =>
  [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(q * xs.length))];

/** Time from choosing surah 2 to the first frame painted with its 286 rows. */
async function benchFirstPaint(runs: number, withContent: boolean) {
  const times: number[] = [];
  const fatiha: Selection = { mode: "surah", surahNumber: 1, fromAyah: 1, toAyah: 7 };
  const baqara: Selection = { mode: "surah", surahNumber: 2, fromAyah: 1, toAyah: 286 };
  for (let i = 0; i < runs; i++) {
    await start({ settings: { selection: fatiha } });
    if (withContent) {
      // The content maps arrive with the passage; mount them with the first render.
      contentOverride = contentFor(baqara);
      await start({ settings: { selection: fatiha } });
    }
    await frames(2);
    const t0 = performance.now();
    app!.store.choosePassage(baqara);
    // The first frame that has the rows, then the task after it: the frame is painted by then.
    await new Promise<void>((resolve) => {
      const check = () =>
        document.querySelectorAll("[data-verse-key]").length === 286
          ? setTimeout(resolve, 0)
          : requestAnimationFrame(check);
      requestAnimationFrame(check);
    });
    const t1 = performance.now();
    const rows = document.querySelectorAll("[data-verse-key]").length;
    if (rows !== 286) throw new Error(`${rows} rows painted`);
    times.push(t1 - t0);
    contentOverride = undefined;
  }
  return { median: quantile(times, 0.5), p90: quantile(times, 0.9), times };
}

/** Cost of one progress update while 2:282 is followed, and the layout reads it makes. */
async function benchFollower(steps: number) {
  await start({
    settings: { selection: { mode: "surah", surahNumber: 2, fromAyah: 1, toAyah: 286 }, autoScroll: true },
    content: true,
  });
  // Following is measured on the drawn passage, once its rows have filled in.
  await filled();
  flushSync(() => app!.controller.onSelectVerse("2:282"));
  await frames(2);
  flushSync(() => app!.controller.onTogglePlay());
  await frames(2);
  const list = document.querySelector<HTMLElement>("[data-part=verse-list]")!;
  list.scrollTo = ((o: ScrollToOptions) => {
    list.scrollTop = o.top ?? list.scrollTop;
  }) as typeof list.scrollTo;
  const proto = Element.prototype;
  const realRect = proto.getBoundingClientRect;
  let rects = 0;
  proto.getBoundingClientRect = function (this: Element) {
    rects++;
    return realRect.call(this);
  };
  const times: number[] = [];
  const measuredUpdates: number[] = [];
  try {
    setProgress(0);
    for (let i = 1; i <= steps; i++) {
      const before = rects;
      const t0 = performance.now();
      setProgress(i / steps);
      times.push(performance.now() - t0);
      measuredUpdates.push(rects - before);
      if (i % 10 === 0) await frames(1);
    }
  } finally {
    proto.getBoundingClientRect = realRect;
  }
  return {
    median: quantile(times, 0.5),
    p90: quantile(times, 0.9),
    max: Math.max(...times),
    updates: steps,
    updatesThatMeasured: measuredUpdates.filter((n) => n > 0).length,
  };
}

/** 60 resize events, a few per frame: tier computations per frame. */
async function benchResizeStorm(events: number, perFrame: number) {
  await start({ settings: { selection: { mode: "surah", surahNumber: 2, fromAyah: 1, toAyah: 286 } } });
  await frames(2);
  const desc = Object.getOwnPropertyDescriptor(window, "innerWidth")!;
  let reads = 0;
  Object.defineProperty(window, "innerWidth", {
    configurable: true,
    get() {
      reads++;
      return desc.get ? desc.get.call(window) : desc.value;
    },
  });
  const perFrameReads: number[] = [];
  try {
    let sent = 0;
    while (sent < events) {
      const before = reads;
      for (let i = 0; i < perFrame && sent < events; i++, sent++) window.dispatchEvent(new Event("resize"));
      await frames(1);
      perFrameReads.push(reads - before);
    }
    await frames(2);
  } finally {
    Object.defineProperty(window, "innerWidth", desc);
  }
  return {
    events,
    frames: perFrameReads.length,
    computations: perFrameReads.reduce((a, b) => a + b, 0),
    maxPerFrame: Math.max(...perFrameReads),
  };
}

Object.assign(window, {
  viewHarness: {
    ready: quranFontReady(document).then(() => true),
    start,
    frames,
    filled,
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
    benchFirstPaint,
    benchFollower,
    benchResizeStorm,
  },
});
