// Time to fit a verse on the stage, in Chromium with the real Quran font, and
// the measurer layouts each fit takes. Run: node bench/stage/fit.bench.mjs
// [--engine qt] (qt: the host's web view, Qt WebEngine; needs a display).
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

const engineArg = process.argv.indexOf("--engine");
const engine = engineArg > 0 ? process.argv[engineArg + 1] : "chromium";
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
} finally {
  await h.close();
}
