// Bulk offline download through the whole chain, in the real host window:
// the download sheet's runner in the page, the bridge, the host's audio cache
// and a loopback HTTPS server that answers each file after a fixed delay.
// Prints the wall time of a 600-verse run against the ideal (files ÷ 4 in
// flight × delay) and the page's long tasks while the runner works.
//   xvfb-run -a node bench/downloads/downloads.bench.mjs [--runs 3] [--files 600] [--delay 50]
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { parseArgs } from "node:util";
import { toneMp3 } from "../../tests/e2e/support/audio.mjs";
import { startLoopbackHttps } from "../../tests/e2e/support/loopbackHttps.mjs";
import { hostBuilt, seedRecord, startHost, waitFor } from "../../tests/e2e/host/harness.mjs";

const { values } = parseArgs({
  options: {
    runs: { type: "string", default: "3" },
    files: { type: "string", default: "600" },
    delay: { type: "string", default: "50" },
  },
});
const runs = Number(values.runs);
const files = Number(values.files);
const delay = Number(values.delay);
const IN_FLIGHT = 4;
const SHEET = '[role=dialog][aria-label="Gestionnaire de téléchargement hors ligne"]';

if (!hostBuilt) {
  console.error("build the host first (scripts/setup.sh)");
  process.exit(1);
}

/** A playlist of whole surahs from 2 on, cut to exactly n verses. */
function playlistOf(n) {
  const counts = [286, 200, 176, 120, 165, 206, 75, 129, 109, 123];
  const items = [];
  for (let i = 0, left = n; left > 0 && i < counts.length; i++) {
    const take = Math.min(left, counts[i]);
    items.push({
      id: `b${i}`,
      label: `${i + 2}`,
      selection: { mode: "surah", surahNumber: i + 2, fromAyah: 1, toAyah: take },
    });
    left -= take;
  }
  return { id: "bench", name: "Bench", items };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function oneRun(tone) {
  const work = mkdtempSync(path.join(tmpdir(), "nurvela-bench-download-"));
  const server = await startLoopbackHttps(work, (req, res) =>
    setTimeout(
      () => res.writeHead(200, { "content-type": "audio/mpeg", "content-length": tone.length }).end(tone),
      delay,
    ),
  );
  const host = await startHost({ dataDir: path.join(work, "data"), env: server.env });
  try {
    const record = {
      selection: { mode: "surah", surahNumber: 1, fromAyah: 1, toAyah: 1 },
      playlists: [playlistOf(files)],
      wordAudio: false,
      coachmarkSeen: true,
    };
    await seedRecord(host, record);
    await waitFor(
      "the settings button",
      () => host.evaluate(`!!document.querySelector('button[title="Paramètres"]')`),
      {
        timeout: 30000,
      },
    );
    await host.evaluate(`document.querySelector('button[title="Paramètres"]').click(), true`);
    await waitFor("the download button", () =>
      host.evaluate(`(() => {
        const b = [...document.querySelectorAll("[role=dialog] button")].find((x) => x.textContent.trim() === "Téléchargement hors ligne");
        return b ? (b.click(), true) : false;
      })()`),
    );
    await waitFor("the sheet", () => host.evaluate(`!!document.querySelector(${JSON.stringify(SHEET)})`));
    // Long tasks and frame gaps while the runner works.
    await host.evaluate(`(() => {
      window.__bench = { longTasks: [], frames: [], at: [], t0: 0 };
      new PerformanceObserver((list) => { for (const e of list.getEntries()) window.__bench.longTasks.push(e.duration), window.__bench.at.push(Math.round(e.startTime - window.__bench.t0)); })
        .observe({ type: "longtask" });
      let last = performance.now();
      const tick = (t) => { window.__bench.frames.push(t - last); last = t; if (!window.__bench.stop) requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
      return true;
    })()`);
    const started = Date.now();
    await host.evaluate(
      `document.querySelector('${SHEET} button[title="Télécharger : Playlist « Bench »"]').click(), true`,
    );
    await waitFor(
      "the end of the run",
      async () => {
        const text = await host.evaluate(`document.querySelector('${SHEET} [role=status]').textContent`);
        return text === `${files}/${files} prêts` || /échec|impossible/.test(text) ? text : false;
      },
      { timeout: 600000, interval: 20 },
    );
    const wall = Date.now() - started;
    const page = await host.evaluate(`(() => { window.__bench.stop = true; return window.__bench; })()`);
    return { wall, longTasks: page.longTasks, frames: page.frames, at: page.at };
  } finally {
    await host.stop();
    await server.close();
    rmSync(work, { recursive: true, force: true });
  }
}

const tone = toneMp3(0.3);
const ideal = (files / IN_FLIGHT) * delay;
const results = [];
for (let i = 0; i < runs; i++) {
  const r = await oneRun(tone);
  results.push(r);
  const worstFrame = Math.max(0, ...r.frames);
  console.log(
    `run ${i + 1}: ${r.wall} ms = ${(r.wall / ideal).toFixed(2)}× ideal; long tasks ${r.longTasks.length}` +
      ` (longest ${Math.round(Math.max(0, ...r.longTasks))} ms, at ${r.at.join(", ")} ms); longest frame gap ${Math.round(worstFrame)} ms`,
  );
}
const wall = median(results.map((r) => r.wall));
console.log(
  `\n${files} files, ${delay} ms per file, ${IN_FLIGHT} in flight: median ${wall} ms, ideal ${ideal} ms,` +
    ` ratio ${(wall / ideal).toFixed(2)} (target ≤ 1.15); long tasks over 50 ms in all runs:` +
    ` ${results.flatMap((r) => r.longTasks).filter((d) => d > 50).length}`,
);
