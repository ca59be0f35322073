// Time of a theme switch: setting every token on the root and the style
// recalculation it causes over the whole page (then the layout, reported
// apart), with the settings sheet open over a full surah list.
// Run: node bench/theme/switch.bench.mjs [--engine qt] [--surah N] [--runs N]
// (qt: the host's web view, Qt WebEngine; needs a display).
import path from "node:path";
import { fileURLToPath } from "node:url";
import { openHarness } from "../../tests/e2e/reader/harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const engine = arg("--engine", "chromium");
const surah = Number(arg("--surah", "2"));
const runs = Number(arg("--runs", "60"));
const THEMES = ["galaxy", "rawda", "parchemin", "contrast"];

const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};

const h = await openHarness({
  engine,
  width: 1100,
  height: 760,
  config: path.join(here, "../../tests/e2e/settings/vite.config.mjs"),
  html: "app.html",
  global: "appHarness",
});
try {
  await h.evaluate((s) => {
    window.appHarness.update({ coachmarkSeen: true, displayMode: "normal" });
    window.appHarness.app.overlays.dismissWelcome();
    window.appHarness.showStandIn(s);
    window.appHarness.openSettings();
  }, surah);
  await h.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 100))));
  const style = [];
  const layout = [];
  let elements = 0;
  for (let i = 0; i < runs + 4; i++) {
    const r = await h.evaluate((t) => window.appHarness.switchTheme(t), THEMES[i % THEMES.length]);
    elements = r.elements;
    // The first round warms the caches.
    if (i >= 4) {
      style.push(r.style);
      layout.push(r.layout);
    }
  }
  const row = (xs) => ({
    "median ms": quantile(xs, 0.5).toFixed(2),
    "p90 ms": quantile(xs, 0.9).toFixed(2),
    "max ms": Math.max(...xs).toFixed(2),
  });
  console.log(`${h.engine} ${h.version}; surah ${surah}; ${elements} elements; ${runs} switches`);
  console.table({ "set tokens + style recalculation": row(style), "layout after it": row(layout) });
} finally {
  await h.close();
}
