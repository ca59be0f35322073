// Study sheets in a real page (the page's own assembly): the mastery atlas
// opened over a record with marks and a schedule on all 6236 verses and 400
// days of grades, the drill grid of surah 2, and one keystroke in the surah
// picker's search. "layout" is render + style + layout, read synchronously;
// "paint" runs to the first paint after it (so includes waiting for a frame);
// the rows below the first screenful follow one frame later ("all … painted").
// Usage: node bench/sheets/sheets.bench.mjs [--runs N] [--engine chromium|qt]
import path from "node:path";
import { fileURLToPath } from "node:url";
import { openHarness } from "../../tests/e2e/reader/harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const runs = Number(arg("--runs", "30"));
const engine = arg("--engine", "chromium");

const h = await openHarness({
  engine,
  config: path.join(here, "../../tests/e2e/sheets/vite.config.mjs"),
  html: "sheets.html",
  global: "sheetsHarness",
  width: 900,
  height: 640,
});
// The minimum shows what an uncontended machine gives when other work shares the cores.
const fmt = (s) =>
  `median ${s.median.toFixed(1)} ms, p90 ${s.p90.toFixed(1)} ms, min ${s.min.toFixed(1)} ms (${s.runs} runs)`;
try {
  console.log(`${engine}: ${h.version}`);
  const atlas = await h.evaluate((n) => window.sheetsHarness.bench.atlas(n), runs);
  console.log(`atlas open   render: ${fmt(atlas.render)}`);
  console.log(`atlas open   layout: ${fmt(atlas.layout)}; to paint: ${fmt(atlas.paint)}  (target 50 ms)`);
  console.log(`atlas open   all 114 tiles painted: ${fmt(atlas.full)}`);
  const drill = await h.evaluate((n) => window.sheetsHarness.bench.drill(n), runs);
  console.log(`drill grid 2 render: ${fmt(drill.render)}`);
  console.log(`drill grid 2 layout: ${fmt(drill.layout)}; to paint: ${fmt(drill.paint)}  (target 30 ms)`);
  console.log(`drill grid 2 all 286 cells painted: ${fmt(drill.full)}`);
  const picker = await h.evaluate((n) => window.sheetsHarness.bench.picker(n), runs * 10);
  console.log(`picker key   layout: ${fmt(picker.keystroke)}  (target 8 ms)`);
} finally {
  await h.close();
}
