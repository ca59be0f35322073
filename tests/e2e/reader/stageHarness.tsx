// A page that draws the real verse stage with the real Quran font, driven
// from browser tests and the stage benchmark through window.stageHarness.
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import { allVerses, verseByKey, type WordRef } from "../../../ui/model/quran/corpus";
import { splitWords } from "../../../ui/model/quran/words";
import { ensureCorpus } from "../../../ui/model/quran/quranData";
import { ayahSeal } from "../../../ui/views/text/ayahSeal";
import { quranFontReady } from "../../../ui/views/text/quranFont";
import { fitVerse, type FitProfile, type TextMeasurer } from "../../../ui/views/stage/fitter";
import { DomTextMeasurer } from "../../../ui/views/stage/measurer";
import { FitCache, type FitInputs } from "../../../ui/views/stage/fitCache";
import { VerseStage } from "../../../ui/views/stage/VerseStage";
import { VersePlayer, type VersePlayerInputs } from "../../../ui/audio/versePlayer";
import type { Settings } from "../../../ui/model/record/studyRecord";
import { MemoryStorage } from "../../../ui/testing/memoryStorage";
import { createApp, type App } from "../../../ui/app/createApp";
import { AppView } from "../../../ui/views/AppView";
import { applyTheme } from "../../../ui/views/theme/applyTheme";

ensureCorpus();
applyTheme(document, "galaxy", 1);
const host = document.getElementById("stage")!;
const root = createRoot(host);
const words: WordRef[] = [];

interface ShowOptions {
  key: string | null;
  width: number;
  height: number;
  tajweed?: boolean;
  latin?: boolean;
  displayText?: string | null;
  fit?: FitProfile;
  progress?: number;
  playing?: boolean;
  smart?: boolean;
}

/** Renders, then waits for the frame observer to report the new size and the stage to refit. */
async function show(o: ShowOptions) {
  const verse = o.key ? verseByKey(o.key)! : null;
  host.style.width = `${o.width}px`;
  host.style.height = `${o.height}px`;
  flushSync(() =>
    root.render(
      <VerseStage
        verse={verse}
        displayText={o.displayText === undefined ? (verse?.text ?? null) : o.displayText}
        isPlaying={o.playing ?? false}
        progress={o.progress ?? 0}
        scrollLead={0}
        smartPageSync={o.smart ?? false}
        fit={o.fit ?? { readableMinPx: 30, floorPx: 18 }}
        tajweed={o.tajweed ?? false}
        latinAyahNumbers={o.latin ?? false}
        wordAudioEnabled
        isFragile={false}
        isMastered={false}
        isScarred={false}
        onWordAudio={(r) => words.push(r)}
        onReveal={() => undefined}
      />,
    ),
  );
  const want = `${o.width - 16}x${o.height - 16}`;
  for (let i = 0; i < 200; i++) {
    const stage = host.querySelector<HTMLElement>("[data-part=stage]");
    if (stage?.dataset.frame === want && stage.dataset.layout !== "pending") return;
    await new Promise((r) => requestAnimationFrame(r));
  }
  throw new Error(`stage never settled at ${want}`);
}

/** What the stage shows, read back from the DOM once layout settled. */
function state() {
  const stage = host.querySelector<HTMLElement>("[data-part=stage]")!;
  const text = host.querySelector<HTMLElement>("[data-part=verse-text]");
  const frame = host.querySelector<HTMLElement>("[data-part=stage-frame]")!.getBoundingClientRect();
  const r = text?.getBoundingClientRect();
  const range = document.createRange();
  if (text) range.selectNodeContents(text);
  const ink = text ? range.getBoundingClientRect() : null;
  return {
    layout: stage.dataset.layout,
    fontPx: text ? parseFloat(text.style.fontSize) : null,
    boxWidth: r?.width ?? null,
    textHeight: r?.height ?? null,
    inkLeft: ink?.left ?? null,
    inkRight: ink?.right ?? null,
    frame: {
      left: frame.left,
      right: frame.right,
      top: frame.top,
      bottom: frame.bottom,
      width: frame.width,
      height: frame.height,
    },
    textTop: r?.top ?? null,
    textBottom: r?.bottom ?? null,
    pages: host.querySelectorAll("[data-part=page-dot]").length,
    currentPage: [...host.querySelectorAll("[data-part=page-dot]")].findIndex(
      (d) => d.getAttribute("aria-current") === "true",
    ),
    tokens: text
      ? [...text.querySelectorAll("[data-part=word], [data-part=pause]")].map((s) => s.textContent)
      : [],
    seal: host.querySelector("[data-part=seal]")?.textContent ?? null,
    tajweedSpans: host.querySelectorAll("[class^='tajweed-']").length,
    lineTops: text ? lineTops(text) : [],
    fontFamily: text ? getComputedStyle(text).fontFamily : null,
  };
}

function lineTops(el: HTMLElement): number[] {
  const tops = new Set<number>();
  for (const s of el.querySelectorAll("[data-part=word]"))
    tops.add(Math.round(s.getBoundingClientRect().top));
  return [...tops].sort((a, b) => a - b);
}

/** Fits without drawing: the time of one fit and the measurer layouts it took. */
function benchFit(key: string, width: number, height: number, fit: FitProfile) {
  const verse = verseByKey(key)!;
  const tokens = splitWords(verse.text);
  const seal = { text: ayahSeal(verse.ayahNumber, false), latin: false };
  const m = new DomTextMeasurer(document);
  let layouts = 0;
  const counting: TextMeasurer = { measure: (req) => (layouts++, m.measure(req)) };
  const t0 = performance.now();
  const layout = fitVerse(tokens, seal, { width, height }, fit, counting);
  const ms = performance.now() - t0;
  m.dispose();
  return { ms, layouts, kind: layout.kind, pages: layout.pages.length, fontPx: layout.fontPx };
}

/**
 * A session through consecutive verses as the stage runs it: each verse change
 * reads the fit cache, the next verse is fitted ahead (untimed, as in idle
 * time), then the same verse is asked again (a repeat). Times per verse change.
 */
function benchSession(keys: string[], width: number, height: number, fit: FitProfile) {
  const m = new DomTextMeasurer(document);
  const cache = new FitCache();
  const inputsOf = (key: string): FitInputs => {
    const verse = verseByKey(key)!;
    return {
      tokens: splitWords(verse.text),
      seal: { text: ayahSeal(verse.ayahNumber, false), latin: false },
      frame: { width, height },
      fit,
      tajweed: false,
      fontState: m.fontState(),
    };
  };
  const change: number[] = [];
  const repeat: number[] = [];
  const first: number[] = [];
  keys.forEach((key, i) => {
    let t0 = performance.now();
    const fitsBefore = cache.fits;
    cache.get(inputsOf(key), m);
    (cache.fits > fitsBefore ? first : change).push(performance.now() - t0);
    t0 = performance.now();
    cache.get(inputsOf(key), m);
    repeat.push(performance.now() - t0);
    if (keys[i + 1]) cache.get(inputsOf(keys[i + 1]), m);
  });
  m.dispose();
  return { change, repeat, first };
}

/** The shown page measured afresh by a measurer, at the drawn box's width and size. */
function measureShown(key: string, tajweed: boolean, latin: boolean) {
  const verse = verseByKey(key)!;
  const tokens = splitWords(verse.text);
  const text = host.querySelector<HTMLElement>("[data-part=verse-text]")!;
  const [start, end] = text.dataset.range!.split("-").map(Number);
  const m = new DomTextMeasurer(document);
  const r = m.measure({
    tokens,
    start,
    end,
    seal: { text: ayahSeal(verse.ayahNumber, latin), latin },
    fontPx: parseFloat(text.style.fontSize),
    width: parseFloat(text.style.width),
    tajweed,
  });
  m.dispose();
  return { measured: r.height, drawn: text.getBoundingClientRect().height };
}

/**
 * The real verse player on a real audio element, fed verses whose sources are
 * the given addresses; records what it reports.
 */
function startPlayer(sources: Record<string, string>) {
  const log = { states: [] as { t: number; progress: number; error: boolean }[], ended: [] as number[] };
  const t0 = performance.now();
  const player = new VersePlayer(
    {
      resolve: async (_id, v) => {
        const url = sources[v.verseKey];
        if (!url) throw new Error("no source");
        return new URL(url, location.href).href;
      },
    },
    (s) => log.states.push({ t: performance.now() - t0, ...s }),
  );
  let inputs: VersePlayerInputs = {
    verse: null,
    nextVerse: null,
    reciterId: "qf-7",
    playbackRate: 1,
    playing: false,
    onEnded: () => log.ended.push(performance.now() - t0),
  };
  const output = () => (player as unknown as { audio: HTMLAudioElement | null }).audio;
  return {
    log,
    update(patch: { verse?: string | null; next?: string | null; rate?: number; playing?: boolean }) {
      inputs = {
        ...inputs,
        ...(patch.verse !== undefined ? { verse: patch.verse ? verseByKey(patch.verse)! : null } : {}),
        ...(patch.next !== undefined ? { nextVerse: patch.next ? verseByKey(patch.next)! : null } : {}),
        ...(patch.rate !== undefined ? { playbackRate: patch.rate } : {}),
        ...(patch.playing !== undefined ? { playing: patch.playing } : {}),
      };
      player.update(inputs);
    },
    output: () => {
      const a = output();
      return a
        ? {
            currentTime: a.currentTime,
            rate: a.playbackRate,
            paused: a.paused,
            preservesPitch: a.preservesPitch,
            src: a.src,
          }
        : null;
    },
    errors: () => player.consecutiveErrors,
    dispose: () => player.dispose(),
  };
}

let currentPlayer: ReturnType<typeof startPlayer> | null = null;
const audio = {
  canPlayMp3: () => new Audio().canPlayType("audio/mpeg"),
  start(sources: Record<string, string>) {
    currentPlayer?.dispose();
    currentPlayer = startPlayer(sources);
  },
  update: (patch: Parameters<ReturnType<typeof startPlayer>["update"]>[0]) => currentPlayer!.update(patch),
  report: () => ({ ...currentPlayer!.log, output: currentPlayer!.output(), errors: currentPlayer!.errors() }),
  dispose: () => currentPlayer?.dispose(),
};

/**
 * The page's own assembly (createApp) over an in-memory record, with verse
 * sources from the given table (key → address); words are recorded. The
 * single-verse layout shows unless the settings ask for another mode.
 */
let sessionApp: App | null = null;
const session = {
  start(o: { settings: Partial<Settings>; sources: Record<string, string>; width: number; height: number }) {
    sessionApp?.dispose();
    const app = createApp({
      storage: new MemoryStorage(JSON.stringify({ displayMode: "minimalist", ...o.settings })),
      storeOptions: { window: null, document: null, language: () => "fr" },
      keyTarget: window,
      verseAudio: {
        resolve: async (_id, v) => {
          const url = o.sources[v.verseKey];
          if (!url) throw new Error("no source");
          return new URL(url, location.href).href;
        },
      },
      wordAudio: {
        resolve: async (r) => {
          words.push(r);
          return new URL(o.sources["word"] ?? "none.mp3", location.href).href;
        },
      },
    });
    sessionApp = app;
    host.style.width = `${o.width}px`;
    host.style.height = `${o.height}px`;
    flushSync(() => root.render(<AppView app={app} />));
  },
  state() {
    const s = sessionApp!.controller.getState();
    const audio = [...document.querySelectorAll("audio")];
    return {
      key: s.currentVerse?.verseKey ?? null,
      playing: s.playing,
      selection: sessionApp!.store.get().selection,
      banner: document.querySelector("[role=alert]")?.textContent ?? null,
      text: document.querySelector("[data-part=verse-text]")?.textContent ?? null,
      audioCount: audio.length,
    };
  },
};

/** Every step-th verse key of the Quran, then the extra keys. */
function sampleKeys(step: number, extra: string[]) {
  const keys = allVerses()
    .filter((_, i) => i % step === 0)
    .map((v) => v.verseKey);
  return [...keys, ...extra.filter((k) => !keys.includes(k))];
}

function isFontLoaded() {
  return document.fonts.check('32px "Amiri Quran"');
}

const ready = quranFontReady(document).then(() => true);

Object.assign(window, {
  stageHarness: {
    ready,
    show,
    state,
    benchFit,
    benchSession,
    measureShown,
    audio,
    session,
    sampleKeys,
    words,
    isFontLoaded,
    clickDot: (i: number) => host.querySelectorAll<HTMLElement>("[data-part=page-dot]")[i].click(),
  },
});
