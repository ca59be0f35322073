// The full layout's costs, in Chromium or Qt WebEngine with the real Quran
// font: first paint of surah 2's list after it is chosen, the line follower's
// cost per progress update while 2:282 is followed, and the tier
// computations a storm of 60 resizes causes per frame.
// Run: node bench/reader/reader.bench.mjs [--engine qt] [--runs N]
import { openHarness } from "../../tests/e2e/reader/harness.mjs";

const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const engine = arg("--engine", "chromium");
const runs = Number(arg("--runs", "9"));
const fmt = (x) => x.toFixed(2);

const h = await openHarness({ engine, html: "view.html", global: "viewHarness", width: 1000, height: 700 });
try {
  console.log(`engine: ${engine} (${h.version})`);
  for (const withContent of [false, true]) {
    const r = await h.evaluate((o) => window.viewHarness.benchFirstPaint(o.runs, o.withContent), {
      runs,
      withContent,
    });
    console.log(
      `surah 2 first paint ${withContent ? "with word cells" : "plain text"}: median ${fmt(r.median)} ms, p90 ${fmt(r.p90)} ms over ${runs} runs`,
    );
  }
  const f = await h.evaluate(() => window.viewHarness.benchFollower(400));
  console.log(
    `follower per update (2:282, ${f.updates} updates): median ${fmt(f.median)} ms, p90 ${fmt(f.p90)} ms, max ${fmt(f.max)} ms; updates that measured the layout: ${f.updatesThatMeasured}`,
  );
  const s = await h.evaluate(() => window.viewHarness.benchResizeStorm(60, 6));
  console.log(
    `resize storm: ${s.events} resize events over ${s.frames} frames, ${s.computations} tier computations, at most ${s.maxPerFrame} per frame`,
  );
} finally {
  await h.close();
}
