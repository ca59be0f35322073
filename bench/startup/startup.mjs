// Start-up benchmark of the real program: time from process start to the
// page reporting its first screen, and the resident memory of all the
// program's processes once it is up. Prints each run and the medians.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" node bench/startup/startup.mjs [runs]
//
// The first screen is `document.body.dataset.screen === "main"`; while the
// page does not set it yet, a loaded document (readyState "complete") counts.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, existsSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { performance } from "node:perf_hooks";
import { setTimeout as sleep } from "node:timers/promises";
import { fileURLToPath } from "node:url";
import CDP from "chrome-remote-interface";
import { hostEnv } from "../../tests/e2e/host/harness.mjs";
import { freePort } from "../../tests/e2e/support/browser.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
// BENCH_BINARIES=a,b compares builds in one run, their starts interleaved.
const binaries = (process.env.BENCH_BINARIES ?? path.join(root, "build", "nurvela")).split(",");
const runs = Number(process.argv[2] ?? process.env.BENCH_RUNS ?? 7);
const cold = process.env.BENCH_COLD === "1";

// The process and all its descendants (the web engine's helpers).
function processTree(rootPid) {
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      parents.set(Number(entry), ppid);
    } catch {
      /* gone */
    }
  }
  const tree = [rootPid];
  for (let i = 0; i < tree.length; i++)
    for (const [pid, ppid] of parents) if (ppid === tree[i]) tree.push(pid);
  return tree;
}

function memoryOf(pids) {
  let rss = 0;
  let pss = 0;
  for (const pid of pids) {
    try {
      rss += Number(readFileSync(`/proc/${pid}/status`, "utf8").match(/^VmRSS:\s+(\d+) kB/m)?.[1] ?? 0);
      pss += Number(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8").match(/^Pss:\s+(\d+) kB/m)?.[1] ?? 0);
    } catch {
      /* gone */
    }
  }
  return { rssMiB: rss / 1024, pssMiB: pss / 1024 };
}

// The page's own figures, from its clock (navigation start = 0): the first
// screen mark, the largest contentful paint, and the main module's size.
const PAGE_FIGURES = `new Promise((resolve) => {
  const lcp = [];
  new PerformanceObserver((l) => lcp.push(...l.getEntries())).observe({ type: "largest-contentful-paint", buffered: true });
  setTimeout(() => {
    const mark = performance.getEntriesByName("first-screen")[0];
    const scripts = performance.getEntriesByType("resource").filter((r) => r.initiatorType === "script");
    resolve(JSON.stringify({
      origin: performance.timeOrigin,
      // The page's own steps (script start, corpus, record, app, first screen).
      marks: performance.getEntriesByType("mark").map((m) => [m.name, Math.round(m.startTime)]),
      screenMark: mark ? mark.startTime : null,
      lcp: lcp.length ? lcp[lcp.length - 1].startTime : null,
      scriptBytes: scripts.reduce((n, r) => n + (r.decodedBodySize || 0), 0),
      nav: (() => {
        const n = performance.getEntriesByType("navigation")[0];
        return n ? { response: n.responseEnd, interactive: n.domInteractive, contentLoaded: n.domContentLoadedEventEnd } : null;
      })(),
      // When each file the page fetched arrived (name without its hash).
      files: performance.getEntriesByType("resource").map((r) => [r.name.split("/").pop().replace(/-[\\w-]{8}\\./, "."), Math.round(r.startTime), Math.round(r.responseEnd)]),
    }));
  }, 50);
})`;

async function oneRun(binary, dataDir) {
  const port = await freePort();
  const spawnedAt = Date.now();
  const t0 = performance.now();
  const child = spawn(binary, [], {
    env: hostEnv(port, dataDir),
    stdio: "ignore",
  });
  const exited = new Promise((r) => child.once("exit", r));
  try {
    let client;
    while (!client) {
      try {
        const target = (await CDP.List({ host: "127.0.0.1", port })).find(
          (t) => t.type === "page" && t.url.startsWith("nurvela://app/"),
        );
        if (target) client = await CDP({ host: "127.0.0.1", port, target });
      } catch {
        /* not listening yet */
      }
      if (!client) await sleep(10);
      if (performance.now() - t0 > 60000) throw new Error("no page after 60 s");
    }
    // The first screen when the page reports it; a page that never does
    // (still reporting nothing 10 s after loading) counts from its load.
    let how;
    let readyMs;
    let loadedMs = null;
    for (;;) {
      const { result } = await client.Runtime.evaluate({
        expression: `document.body?.dataset.screen === "main" ? "screen" : document.readyState === "complete" ? "loaded" : ""`,
        returnByValue: true,
      });
      const now = performance.now() - t0;
      if (result.value === "screen") {
        how = "screen";
        readyMs = now;
        break;
      }
      if (result.value === "loaded" && loadedMs === null) loadedMs = now;
      if (loadedMs !== null && now - loadedMs > 10000) {
        how = "loaded";
        readyMs = loadedMs;
        break;
      }
      await sleep(5);
    }
    const { result: paint } = await client.Runtime.evaluate({
      expression: PAGE_FIGURES,
      awaitPromise: true,
      returnByValue: true,
    });
    const p = JSON.parse(paint.value);
    await client.close();
    await sleep(2000); // let the helpers settle before measuring memory
    const pids = processTree(child.pid);
    const mem = memoryOf(pids);
    return {
      readyMs,
      how,
      navigationStartMs: p.origin - spawnedAt,
      pageScreenMs: p.screenMark,
      pageLcpMs: p.lcp,
      scriptBytes: p.scriptBytes,
      nav: p.nav,
      marks: p.marks,
      files: p.files,
      processes: pids.length,
      ...mem,
    };
  } finally {
    child.kill("SIGTERM");
    await exited;
  }
}

const median = (xs) => {
  const s = xs.filter((x) => x !== null).sort((a, b) => a - b);
  if (!s.length) return null;
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

for (const binary of binaries) {
  if (!existsSync(binary)) {
    console.error(`${binary} is missing: run scripts/setup.sh first`);
    process.exit(1);
  }
}
const results = new Map(binaries.map((b) => [b, []]));
const warmDirs = new Map(binaries.map((b) => [b, mkdtempSync(path.join(os.tmpdir(), "nurvela-bench-"))]));
// The first start creates the web profile.
if (!cold) for (const b of binaries) await oneRun(b, warmDirs.get(b));
for (let i = 0; i < runs; i++) {
  for (const binary of binaries) {
    const dir = cold ? mkdtempSync(path.join(os.tmpdir(), "nurvela-bench-")) : warmDirs.get(binary);
    const r = await oneRun(binary, dir);
    if (cold) rmSync(dir, { recursive: true, force: true });
    results.get(binary).push(r);
    const ms = (x) => (x === null ? "-" : x.toFixed(0));
    console.log(
      `run ${i + 1} ${path.basename(binary)}: first screen ${r.readyMs.toFixed(0)} ms (${r.how}), navigation start ${r.navigationStartMs.toFixed(0)} ms ` +
        `(first screen - navigation ${(r.readyMs - r.navigationStartMs).toFixed(0)} ms), page: screen mark ${ms(r.pageScreenMs)} ms, ` +
        `LCP ${ms(r.pageLcpMs)} ms, scripts ${(r.scriptBytes / 1024).toFixed(0)} KiB, ` +
        `${r.processes} processes, RSS ${r.rssMiB.toFixed(1)} MiB, PSS ${r.pssMiB.toFixed(1)} MiB`,
    );
    if (r.nav)
      console.log(
        `      page clock: index.html ${ms(r.nav.response)}, interactive ${ms(r.nav.interactive)}, content loaded ${ms(r.nav.contentLoaded)}; ` +
          r.marks.map(([name, at]) => `${name} ${at}`).join(", ") +
          (r.files.length
            ? "; " + r.files.map(([name, start, end]) => `${name} ${start}-${end}`).join(", ")
            : ""),
      );
  }
}
for (const dir of warmDirs.values()) rmSync(dir, { recursive: true, force: true });
for (const binary of binaries) {
  const rs = results.get(binary);
  const med = (f) => {
    const m = median(rs.map(f));
    return m === null ? null : Math.round(m);
  };
  const summary = {
    binary: path.relative(root, binary),
    runs,
    profile: cold ? "cold" : "warm",
    readySignal: [...new Set(rs.map((r) => r.how))].join(","),
    medianFirstScreenMs: med((r) => r.readyMs),
    medianNavigationStartMs: med((r) => r.navigationStartMs),
    // The target: first screen within 200 ms of the navigation the engine reached.
    medianScreenAfterNavigationMs: med((r) => r.readyMs - r.navigationStartMs),
    medianPageScreenMarkMs: med((r) => r.pageScreenMs),
    medianPageLcpMs: med((r) => r.pageLcpMs),
    scriptKiB: Math.round(median(rs.map((r) => r.scriptBytes)) / 1024),
    medianRssMiB: Number(median(rs.map((r) => r.rssMiB)).toFixed(1)),
    medianPssMiB: Number(median(rs.map((r) => r.pssMiB)).toFixed(1)),
    processes: median(rs.map((r) => r.processes)),
  };
  console.log(JSON.stringify(summary));
}
