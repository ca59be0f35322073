// The page's own assembly (createApp + AppView) over an in-memory record, for
// the study sheets' browser tests and benchmarks, driven through
// window.sheetsHarness.
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import { allVerses, type Verse } from "../../../ui/model/quran/corpus";
import { ensureCorpus } from "../../../ui/model/quran/quranData";
import { addDays, localDay } from "../../../ui/model/quran/days";
import type { Settings } from "../../../ui/model/record/studyRecord";
import { MemoryStorage } from "../../../ui/testing/memoryStorage";
import { createApp, type App } from "../../../ui/app/createApp";
import { AppView } from "../../../ui/views/AppView";
import { installQuranFont, quranFontReady } from "../../../ui/views/text/quranFont";
import { bindTheme } from "../../../ui/views/theme/applyTheme";
import "../../../ui/views/theme/app.css";

ensureCorpus();
installQuranFont();
const root = createRoot(document.getElementById("root")!);
let app: App | null = null;
let unbindTheme: (() => void) | null = null;
/** Verse keys whose audio was asked for, in order (the fake output plays a short tone). */
const heard: string[] = [];

function start(o: { settings: Partial<Settings>; sources?: Record<string, string> }) {
  app?.dispose();
  unbindTheme?.();
  heard.length = 0;
  const a = createApp({
    storage: new MemoryStorage(JSON.stringify({ coachmarkSeen: true, ...o.settings })),
    storeOptions: { window: null, document: null, language: () => "fr" },
    keyTarget: window,
    verseAudio: {
      resolve: async (_id: string, v: Verse) => {
        heard.push(v.verseKey);
        const url = o.sources?.[v.verseKey] ?? o.sources?.["*"];
        if (!url) throw new Error("no source");
        return new URL(url, location.href).href;
      },
    },
  });
  app = a;
  unbindTheme = bindTheme(document, a.store);
  flushSync(() => root.render(<AppView app={a} />));
}

const frame = () => new Promise<number>((r) => requestAnimationFrame(() => r(performance.now())));
/** Resolves after the next paint (a task queued from the frame callback runs after it). */
const afterPaint = () =>
  new Promise<number>((r) =>
    requestAnimationFrame(() => {
      const ch = new MessageChannel();
      ch.port1.onmessage = () => r(performance.now());
      ch.port2.postMessage(null);
    }),
  );

/** A heavy record: both marks on every verse at various ages, a schedule for each, 400 days of grades. */
function heavyRecord(): Partial<Settings> {
  const now = Date.now();
  const today = localDay();
  const fragileVerses: Settings["fragileVerses"] = {};
  const masteredVerses: Settings["masteredVerses"] = {};
  const srs: Settings["srs"] = {};
  allVerses().forEach((v, i) => {
    const days = (i * 7) % 500;
    masteredVerses[v.verseKey] = { masteredAt: new Date(now - days * 86400000).toISOString() };
    if (i % 9 === 0)
      fragileVerses[v.verseKey] = {
        markedAt: new Date(now - ((i * 13) % 700) * 86400000).toISOString(),
        count: 1 + (i % 12),
      };
    srs[v.verseKey] = {
      due: addDays(today, (i % 30) - 10),
      last: addDays(today, -10),
      interval: 1 + (i % 40),
      ease: 2.5,
      reps: 1 + (i % 5),
      lapses: i % 3,
    };
  });
  const reviewLog: Record<string, number> = {};
  for (let d = 0; d < 400; d++) reviewLog[addDays(today, -d)] = (d * 17) % 45;
  return { fragileVerses, masteredVerses, srs, reviewLog };
}

/** Yields to the event loop without the timer clamp. */
const yieldTask = () =>
  new Promise<void>((r) => {
    const ch = new MessageChannel();
    ch.port1.onmessage = () => r();
    ch.port2.postMessage(null);
  });

/** Waits (task by task) until the selector is in the page, then lays it out. */
async function laidOut(selector: string) {
  let el = document.querySelector(selector);
  while (!el) {
    await yieldTask();
    el = document.querySelector(selector);
  }
  el.getBoundingClientRect();
}

/** Waits until `count` elements match, then for the paint that shows them; the time it was painted. */
async function paintedAll(selector: string, count: number) {
  while (document.querySelectorAll(selector).length < count) await frame();
  return afterPaint();
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const p90 = (xs: number[]) =>
  [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * 0.9))];
const summary = (xs: number[]) => ({
  median: median(xs),
  p90: p90(xs),
  min: Math.min(...xs),
  runs: xs.length,
});

const bench = {
  /** Atlas opening: synchronous render + layout, and to the first paint after it. */
  async atlas(runs: number) {
    start({ settings: heavyRecord() });
    await laidOut("[data-part=session]");
    await afterPaint();
    const render: number[] = [];
    const layout: number[] = [];
    const paint: number[] = [];
    const full: number[] = [];
    for (let i = 0; i < runs; i++) {
      const t0 = performance.now();
      flushSync(() => app!.overlays.openSheet({ kind: "atlas" }));
      render.push(performance.now() - t0);
      await laidOut("[data-part=atlas-grid]");
      layout.push(performance.now() - t0);
      paint.push((await afterPaint()) - t0);
      full.push((await paintedAll("[data-part=tile]", 114)) - t0);
      flushSync(() => app!.overlays.closeSheet("atlas"));
      while (document.querySelector("[data-part=atlas-grid]")) await yieldTask();
      await frame();
    }
    return { render: summary(render), layout: summary(layout), paint: summary(paint), full: summary(full) };
  },
  /** Drill grid of surah 2 from the open atlas. */
  async drill(runs: number) {
    start({ settings: heavyRecord() });
    flushSync(() => app!.overlays.openSheet({ kind: "atlas" }));
    await laidOut("[data-part=atlas-grid]");
    await afterPaint();
    const render: number[] = [];
    const layout: number[] = [];
    const paint: number[] = [];
    const full: number[] = [];
    for (let i = 0; i < runs; i++) {
      await paintedAll("[data-part=tile]", 114);
      const tile = document.querySelectorAll<HTMLButtonElement>("[data-part=tile]")[1];
      const t0 = performance.now();
      flushSync(() => tile.click());
      render.push(performance.now() - t0);
      await laidOut("[data-part=drill]");
      layout.push(performance.now() - t0);
      paint.push((await afterPaint()) - t0);
      full.push((await paintedAll("[data-part=drill-cell]", 286)) - t0);
      flushSync(() => document.querySelector<HTMLButtonElement>("[data-part=back]")!.click());
      await laidOut("[data-part=atlas-grid]");
      await frame();
    }
    return { render: summary(render), layout: summary(layout), paint: summary(paint), full: summary(full) };
  },
  /** One keystroke in the surah picker's search, from input event to layout. */
  async picker(runs: number) {
    start({ settings: { playlists: [{ id: "p", name: "P", items: [] }], memorizedSurahs: [1, 2, 36] } });
    flushSync(() => app!.overlays.openSheet({ kind: "surahPicker", target: "p" }));
    await laidOut("[data-part=search] input");
    await afterPaint();
    const input = document.querySelector<HTMLInputElement>("[data-part=search] input")!;
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    const texts = ["a", "al", "al-", "al-b", "al-ba", "al-b", "al-", "al", "a", ""];
    const times: number[] = [];
    for (let i = 0; i < runs; i++) {
      const t0 = performance.now();
      flushSync(() => {
        setValue.call(input, texts[i % texts.length]);
        input.dispatchEvent(new Event("input", { bubbles: true }));
      });
      document.querySelector("[data-part=picker-rows]")!.getBoundingClientRect();
      times.push(performance.now() - t0);
      if (i % 10 === 9) await frame();
    }
    return { keystroke: summary(times) };
  },
};

declare global {
  interface Window {
    sheetsHarness: unknown;
  }
}

window.sheetsHarness = {
  ready: quranFontReady(),
  start,
  heavyRecord,
  bench,
  get app() {
    return app;
  },
  heard: () => [...heard],
  session: () => {
    const s = app!.controller.getState();
    return {
      key: s.currentVerse?.verseKey ?? null,
      playing: s.playing,
      revealed: s.revealed,
      gradingOffered: s.gradingOffered,
      sheets: app!.overlays.getState().sheets.map((x) => x.kind),
      record: app!.store.get(),
    };
  },
};
