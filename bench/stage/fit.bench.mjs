// Time to fit a verse on the stage, in Chromium with the real Quran font, and
// the measurer layouts each fit takes. Run: node bench/stage/fit.bench.mjs
// [--engine qt | --engine chromium,qt] (qt: the host's web view, Qt WebEngine;
// needs a display). With both engines the same verses run in each, one after the other.
import { openHarness } from "../../tests/e2e/reader/harness.mjs";

const FRAMES = [
  [300, 140],
  [340, 260],
  [604, 566],
  [900, 420],
  [1100, 700],
];
const PROFILES = {
  minimalist: { readableMinPx: 30, floorPx: 18 },
  focus: { readableMinPx: 40, floorPx: 22 },
  micro: { readableMinPx: 22, floorPx: 14 },
};
const ROUNDS = 3;

const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};

// Consecutive verses of a few passages, short to very long: what a session plays.
const SESSIONS = [
  ["2:1", 40],
  ["4:10", 6],
  ["24:28", 6],
  ["73:16", 5],
  ["2:278", 9],
];

const engineArg = process.argv.indexOf("--engine");
const engines = (engineArg > 0 ? process.argv[engineArg + 1] : "chromium").split(",");
for (const engine of engines) await benchEngine(engine);

async function benchEngine(engine) {
  const h = await openHarness({ engine });
  try {
    // Every 40th verse of the Quran plus the longest ones: short, medium and long texts.
    const verseKeys = await h.evaluate(() =>
      window.stageHarness.sampleKeys(40, ["2:282", "4:12", "73:20", "24:31", "2:196"]),
    );
    const rows = [];
    for (const [name, fit] of Object.entries(PROFILES)) {
      const times = [];
      const layouts = [];
      let paged = 0;
      for (const [width, height] of FRAMES) {
        // Warm the shaping caches once per frame before timing.
        await h.evaluate(
          ([k, w, hh, f]) => window.stageHarness.benchFit(k, w, hh, f),
          [verseKeys[0], width, height, fit],
        );
        for (let r = 0; r < ROUNDS; r++) {
          const results = await h.evaluate(
            ([ks, w, hh, f]) => ks.map((k) => window.stageHarness.benchFit(k, w, hh, f)),
            [verseKeys, width, height, fit],
          );
          for (const x of results) {
            times.push(x.ms);
            layouts.push(x.layouts);
            if (r === 0 && x.kind === "paged") paged++;
          }
        }
      }
      rows.push({
        profile: name,
        fits: times.length,
        "median ms": quantile(times, 0.5).toFixed(2),
        "p90 ms": quantile(times, 0.9).toFixed(2),
        "max ms": Math.max(...times).toFixed(2),
        "median layouts": quantile(layouts, 0.5),
        "max layouts": Math.max(...layouts),
        "paged fits": paged,
      });
    }
    console.log(
      `${h.version}; ${verseKeys.length} verses × ${FRAMES.length} frames × ${ROUNDS} rounds per profile`,
    );
    console.table(rows);

    // Verse changes in a session with the fit cache and the next verse fitted
    // ahead, beside a first fit of the same verses (no cache) in this run.
    const sessionKeys = await h.evaluate(
      (sessions) =>
        sessions.flatMap(([first, count]) => {
          const all = window.stageHarness.sampleKeys(1, []);
          const i = all.indexOf(first);
          return all.slice(i, i + count);
        }),
      SESSIONS,
    );
    const sessionRows = [];
    for (const [name, fit] of Object.entries(PROFILES)) {
      const change = [];
      const repeat = [];
      const first = [];
      for (const [width, height] of FRAMES) {
        for (let r = 0; r < ROUNDS; r++) {
          const x = await h.evaluate(
            ([ks, w, hh, f]) => window.stageHarness.benchSession(ks, w, hh, f),
            [sessionKeys, width, height, fit],
          );
          change.push(...x.change);
          repeat.push(...x.repeat);
          const uncached = await h.evaluate(
            ([ks, w, hh, f]) => ks.map((k) => window.stageHarness.benchFit(k, w, hh, f).ms),
            [sessionKeys, width, height, fit],
          );
          first.push(...uncached);
        }
      }
      const row = (what, xs) => ({
        profile: name,
        what,
        n: xs.length,
        "median ms": quantile(xs, 0.5).toFixed(3),
        "p90 ms": quantile(xs, 0.9).toFixed(3),
        "max ms": Math.max(...xs).toFixed(3),
      });
      sessionRows.push(
        row("verse change, fitted ahead", change),
        row("repeated verse", repeat),
        row("reference: fit without cache", first),
      );
    }
    console.log(
      `${h.version}; session of ${sessionKeys.length} consecutive verses × ${FRAMES.length} frames × ${ROUNDS} rounds`,
    );
    console.table(sessionRows);
  } finally {
    await h.close();
  }
}
