// Resident-cost benchmark: what the program costs while it sits on the desk.
// For each mode, the CPU time of the program and every process it started,
// over a window of seconds, as a percentage of one core; then the PSS of all
// those processes at the start of continuous playback and after minutes of it.
// In the same run, the same page in Debian's Chromium as an app window.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" node bench/resident/resident.mjs
//
// Options (environment): BENCH_SECONDS (60), BENCH_PSS_MINUTES (10; 0 skips),
// BENCH_SETTLE_SECONDS (8), BENCH_TARGETS ("nurvela,chromium"),
// BENCH_BINARY (build/nurvela), BENCH_DIST (dist/: the page Chromium is given),
// BENCH_MODES (all: idle,minimalist,decor,playing,playingMinimalist,hidden),
// BENCH_PSS_LAYOUT (normal; or minimalist: the layout of the memory run),
// BENCH_DETAIL (1: split each figure by process).
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, existsSync, statSync } from "node:fs";
import { createServer } from "node:http";
import os from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { fileURLToPath } from "node:url";
import CDP from "chrome-remote-interface";
import {
  bridgeScript,
  hostEnv,
  processTree,
  RECORD_KEY,
  statFields,
  startDesktop,
  waitFor,
  xdotool,
} from "../../tests/e2e/host/harness.mjs";
import { freePort } from "../../tests/e2e/support/browser.mjs";
import { startLoopbackHttps } from "../../tests/e2e/support/loopbackHttps.mjs";
import { toneMp3 } from "../../tests/e2e/support/audio.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const binary = process.env.BENCH_BINARY ?? path.join(root, "build", "nurvela");
const seconds = Number(process.env.BENCH_SECONDS ?? 60);
const pssMinutes = Number(process.env.BENCH_PSS_MINUTES ?? 10);
// Past the chrome's idle fade (5 s of stillness, then under half a second):
// the window of time sees a screen with nothing changing.
const settleSeconds = Number(process.env.BENCH_SETTLE_SECONDS ?? 8);
const targets = (process.env.BENCH_TARGETS ?? "nurvela,chromium").split(",");
const distDir = path.resolve(process.env.BENCH_DIST ?? path.join(root, "dist"));
// "none": the memory run alone.
const modeNames = (process.env.BENCH_MODES ?? "idle,minimalist,decor,playing,playingMinimalist,hidden")
  .split(",")
  .filter((m) => m && m !== "none");
// BENCH_DETAIL=1: each mode's figure split by process (program, renderer, audio service…).
const detail = process.env.BENCH_DETAIL === "1";
const TICKS = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());

// ------------------------------------------------------------ processes

/** CPU ticks (user + system) of each process, including its reaped children. */
function cpuTicks(pids) {
  const out = new Map();
  for (const pid of pids) {
    try {
      const f = statFields(readFileSync(`/proc/${pid}/stat`, "utf8"));
      // utime, stime, cutime, cstime are fields 14-17 (1-based): 11-14 here.
      out.set(pid, Number(f[11]) + Number(f[12]) + Number(f[13]) + Number(f[14]));
    } catch {
      /* gone */
    }
  }
  return out;
}

/**
 * PSS and private memory (USS) of a process in KiB. Private memory does not
 * move when other programs share the libraries; PSS does.
 */
function memoryOf(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    const kb = (field) => Number(rollup.match(new RegExp(`^${field}:\\s+(\\d+) kB`, "m"))?.[1] ?? 0);
    return { pss: kb("Pss"), private: kb("Private_Clean") + kb("Private_Dirty") };
  } catch {
    return { pss: 0, private: 0 }; // gone
  }
}

function pssMiB(pids) {
  return pids.reduce((sum, pid) => sum + memoryOf(pid).pss, 0) / 1024;
}

/** PSS and private memory split by process kind, for BENCH_DETAIL. */
function pssByKind(pids) {
  const byKind = new Map();
  for (const pid of pids) {
    const kind = processKind(pid);
    const [pss, own] = byKind.get(kind) ?? [0, 0];
    const m = memoryOf(pid);
    byKind.set(kind, [pss + m.pss, own + m.private]);
  }
  return [...byKind]
    .map(([kind, [pss, own]]) => `${kind} ${(pss / 1024).toFixed(1)} (private ${(own / 1024).toFixed(1)})`)
    .join(", ");
}

/** CPU ticks of each thread of the processes, keyed "process kind / thread name". */
function threadTicks(pids) {
  const out = new Map();
  for (const pid of pids) {
    const kind = processKind(pid);
    let tasks;
    try {
      tasks = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const tid of tasks) {
      try {
        const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, "utf8");
        const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
        const f = statFields(stat);
        const key = `${kind} / ${name}`;
        out.set(key, (out.get(key) ?? 0) + Number(f[11]) + Number(f[12]));
      } catch {
        /* gone */
      }
    }
  }
  return out;
}

/**
 * Percentage of one core used by the tree over the window. Processes that
 * end during the window are counted up to their last reading.
 */
async function cpuPercent(rootPid, windowSeconds) {
  const threadsBefore = detail ? threadTicks(processTree(rootPid)) : null;
  const before = cpuTicks(processTree(rootPid));
  const start = process.hrtime.bigint();
  let last = new Map(before);
  // Sample every few seconds so a helper that ends keeps its last figure.
  const end = Date.now() + windowSeconds * 1000;
  while (Date.now() < end) {
    await sleep(Math.min(5000, end - Date.now()));
    for (const [pid, t] of cpuTicks(processTree(rootPid))) last.set(pid, t);
  }
  const elapsed = Number(process.hrtime.bigint() - start) / 1e9;
  let used = 0;
  for (const [pid, t] of last) used += t - (before.get(pid) ?? 0);
  if (detail) {
    const byKind = new Map();
    for (const [pid, t] of last) {
      const kind = processKind(pid);
      byKind.set(kind, (byKind.get(kind) ?? 0) + t - (before.get(pid) ?? 0));
    }
    const threadsAfter = threadTicks(processTree(rootPid));
    const busiest = [...threadsAfter]
      .map(([key, t]) => [key, t - (threadsBefore.get(key) ?? 0)])
      .filter(([, t]) => t > 0)
      .sort((a, b) => b[1] - a[1])
      .slice(0, 8);
    console.error(
      busiest.map(([key, t]) => `    ${key}: ${((100 * t) / TICKS / elapsed).toFixed(2)} %`).join("\n"),
    );
    console.error(
      [...byKind]
        .sort((a, b) => b[1] - a[1])
        .map(([kind, t]) => `  ${kind}: ${((100 * t) / TICKS / elapsed).toFixed(2)} %`)
        .join("\n"),
    );
  }
  return (100 * used) / TICKS / elapsed;
}

// BENCH_PROFILE=1: the page's own script over each window, by function (the
// sampling adds its own cost to the figure: for finding work, not for the table).
// BENCH_PROFILE=metrics: only the engine's counters for the page's thread (no sampling).
const profile = ["1", "metrics"].includes(process.env.BENCH_PROFILE ?? "");
const sampling = process.env.BENCH_PROFILE === "1";

async function startProfile(page) {
  await page.client.Profiler.enable();
  await page.client.Profiler.setSamplingInterval({ interval: 1000 });
  await page.client.Profiler.start();
}

const METRICS = [
  "TaskDuration",
  "ScriptDuration",
  "LayoutCount",
  "RecalcStyleCount",
  "LayoutDuration",
  "RecalcStyleDuration",
];
async function readMetrics(page) {
  await page.client.Performance.enable();
  const { metrics } = await page.client.Performance.getMetrics();
  return Object.fromEntries(metrics.filter((m) => METRICS.includes(m.name)).map((m) => [m.name, m.value]));
}

async function printProfile(page, windowSeconds) {
  const { profile: p } = await page.client.Profiler.stop();
  const byId = new Map(p.nodes.map((n) => [n.id, n]));
  const self = new Map();
  for (let i = 0; i < p.samples.length; i++) {
    const n = byId.get(p.samples[i]);
    const f = n.callFrame;
    const key = `${f.functionName || "(anonymous)"} ${f.url.split("/").pop()}:${f.lineNumber + 1}`;
    self.set(key, (self.get(key) ?? 0) + (p.timeDeltas[i] ?? 0));
  }
  const idle = ["(idle) :0", "(program) :0"];
  const busy = [...self].filter(([k]) => !idle.includes(k)).sort((a, b) => b[1] - a[1]);
  const total = busy.reduce((sum, [, t]) => sum + t, 0);
  console.error(
    `  page script and engine work on its thread: ${(total / 1000 / windowSeconds).toFixed(1)} ms per s`,
  );
  for (const [k, t] of busy.slice(0, 12)) console.error(`    ${(t / 1000).toFixed(1)} ms ${k}`);
}

/** What a process is, from its command line: the program, or its engine helper's type. */
function processKind(pid) {
  try {
    const args = readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0");
    const type = args.find((a) => a.startsWith("--type="))?.slice(7);
    const service = args.find((a) => a.startsWith("--utility-sub-type="))?.slice(19);
    return (service ?? type ?? path.basename(args[0])).slice(0, 40);
  } catch {
    return "ended";
  }
}

// ------------------------------------------------------------ the page for Chromium

const TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".ttf": "font/ttf",
  ".woff2": "font/woff2",
  ".txt": "text/plain",
  ".xml": "text/xml",
};

/** Serves the built page on loopback, as a plain web server would. */
async function servePage(dir) {
  const server = createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    let file = path.join(dir, name);
    if (!file.startsWith(dir)) return res.writeHead(403).end();
    if (existsSync(file) && statSync(file).isDirectory()) file = path.join(file, "index.html");
    if (!existsSync(file)) return res.writeHead(404).end();
    res.writeHead(200, { "content-type": TYPES[path.extname(file)] ?? "application/octet-stream" });
    res.end(readFileSync(file));
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    stop: () => new Promise((r) => server.close(() => r())),
  };
}

// ------------------------------------------------------------ the two windows

const today = new Date().toISOString().slice(0, 10);
const base = { coachmarkSeen: true, alwaysOnTop: true, autoMaster: false };
// Each mode: the record the page starts from, and what is done once it runs.
const MODES = {
  idle: { label: "Full layout, idle", record: { ...base, displayMode: "normal" } },
  minimalist: { label: "Minimalist, idle", record: { ...base, displayMode: "minimalist" } },
  decor: {
    label: "Ambient decor on, idle",
    record: { ...base, displayMode: "normal", ambientDecor: true, decorMinutes: 61, decorDate: today },
  },
  playing: {
    label: "Playing (cached audio)",
    // One verse over and over: after its first pass it plays from the cache.
    record: {
      ...base,
      displayMode: "normal",
      repeat: { mode: "ayah", count: "infinite", rangeCount: 1, pauseSeconds: 0 },
    },
    play: true,
  },
  playingMinimalist: {
    label: "Playing (cached audio), minimalist",
    record: {
      ...base,
      displayMode: "minimalist",
      repeat: { mode: "ayah", count: "infinite", rangeCount: 1, pauseSeconds: 0 },
    },
    play: true,
  },
  hidden: { label: "Hidden to the tray", record: { ...base, displayMode: "normal" }, hide: true },
};

async function attachPage(port, urlPrefix) {
  const target = await waitFor(
    "the page target",
    async () =>
      (await CDP.List({ host: "127.0.0.1", port })).find(
        (t) => t.type === "page" && t.url.startsWith(urlPrefix),
      ),
    { timeout: 60000 },
  );
  const client = await CDP({ host: "127.0.0.1", port, target });
  await client.Runtime.enable();
  const evaluate = async (expression) => {
    const r = await client.Runtime.evaluate({ expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails)
      throw new Error(`page: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
    return r.result.value;
  };
  await waitFor("the main screen", () => evaluate('document.body?.dataset.screen === "main"'), {
    timeout: 60000,
  });
  return { client, evaluate };
}

/** Replaces the stored record and reloads so the page starts from it. */
async function seed(page, record) {
  await page.evaluate(
    `localStorage.setItem(${JSON.stringify(RECORD_KEY)}, ${JSON.stringify(JSON.stringify(record))});` +
      "window.__beforeReload = true; Storage.prototype.setItem = function () {}; location.reload(); true",
  );
  await waitFor(
    "the reloaded page",
    () => page.evaluate('!window.__beforeReload && document.body?.dataset.screen === "main"'),
    { timeout: 60000 },
  );
}

const pressSpace = (page) =>
  page.client.Input.dispatchKeyEvent({
    type: "keyDown",
    key: " ",
    code: "Space",
    windowsVirtualKeyCode: 32,
  }).then(() =>
    page.client.Input.dispatchKeyEvent({ type: "keyUp", key: " ", code: "Space", windowsVirtualKeyCode: 32 }),
  );

// Seconds of audio the page's media elements have played: each finished pass
// counts its duration, and the current pass its position.
const AUDIO_WATCH = `(() => {
  const done = new WeakSet(); let whole = 0; const seen = new Set();
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    if (!done.has(this)) {
      done.add(this); seen.add(this);
      this.addEventListener("ended", () => { whole += this.duration || 0; });
    }
    return play.call(this);
  };
  globalThis.__heard = () => {
    let now = whole;
    for (const m of seen) if (!m.ended) now += m.currentTime || 0;
    return now;
  };
  return true;
})()`;

const playing = (page) => page.evaluate(`!!document.querySelector('[aria-label="Pause (Espace)"]')`);
// Continuous playback moving on to the next verse after each one.
// Surah 2: 286 verses, more than 10 minutes of them.
const PLAY_ON = {
  ...base,
  displayMode: process.env.BENCH_PSS_LAYOUT ?? "normal",
  selection: { mode: "surah", surahNumber: 2, fromAyah: 1, toAyah: 286 },
  repeat: { mode: "ayah", count: 1, rangeCount: 1, pauseSeconds: 0 },
};

/** Moves the pointer to a corner of the screen away from the window. */
function pointerAway() {
  xdotool("mousemove", "1279", "799");
}

/** Ends the program and waits for every process it started before removing its folder. */
async function stopTree(child, page, dataDir) {
  await page.client.close().catch(() => undefined);
  const pids = processTree(child.pid);
  child.kill("SIGTERM");
  await new Promise((r) => (child.exitCode !== null ? r() : child.once("exit", r)));
  const alive = (pid) => {
    try {
      process.kill(pid, 0);
      return true;
    } catch {
      return false;
    }
  };
  for (let i = 0; i < 100 && pids.some(alive); i++) await sleep(100);
  rmSync(dataDir, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
}

async function startNurvela(audio) {
  const dataDir = mkdtempSync(path.join(os.tmpdir(), "nurvela-resident-"));
  const port = await freePort();
  const env = { ...hostEnv(port, dataDir), ...audio.env };
  delete env.QTWEBENGINE_CHROMIUM_FLAGS; // as a user starts it
  if (process.env.BENCH_ENGINE_FLAGS) env.QTWEBENGINE_CHROMIUM_FLAGS = process.env.BENCH_ENGINE_FLAGS;
  const child = spawn(binary, [], { env, stdio: "ignore" });
  const page = await attachPage(port, "nurvela://app/");
  await page.evaluate(bridgeScript());
  return {
    name: "nurvela",
    pid: child.pid,
    page,
    reseed: async (record) => {
      await seed(page, record);
      await page.evaluate(bridgeScript());
    },
    hide: () => page.evaluate("globalThis.__bridge.shellWindow.hide().then(() => true)"),
    show: () => xdotool("search", "--name", "^Nurvela$"),
    stop: () => stopTree(child, page, dataDir),
  };
}

async function startChromium(audio, origin) {
  const dataDir = mkdtempSync(path.join(os.tmpdir(), "nurvela-resident-chromium-"));
  const port = await freePort();
  // Every audio host resolves to the loopback server; the page itself stays on 127.0.0.1.
  const child = spawn(
    "/usr/bin/chromium",
    [
      `--app=${origin}/`,
      "--window-size=620,620",
      `--user-data-dir=${dataDir}`,
      `--remote-debugging-port=${port}`,
      "--no-sandbox",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--autoplay-policy=no-user-gesture-required",
      `--host-resolver-rules=MAP * ${audio.address}, EXCLUDE 127.0.0.1`,
      "--ignore-certificate-errors",
    ],
    { stdio: "ignore" },
  );
  const page = await attachPage(port, origin);
  let windowId = null;
  return {
    name: "chromium",
    pid: child.pid,
    page,
    reseed: (record) => seed(page, record),
    async hide() {
      // A browser has no tray: its nearest state is minimised.
      const { targetInfo } = await page.client.Target.getTargetInfo();
      ({ windowId } = await page.client.Browser.getWindowForTarget({ targetId: targetInfo.targetId }));
      await page.client.Browser.setWindowBounds({ windowId, bounds: { windowState: "minimized" } });
    },
    stop: () => stopTree(child, page, dataDir),
  };
}

// ------------------------------------------------------------ the sound server

/**
 * Both windows play into a sound server, as on a desktop: PulseAudio with a
 * null sink, when installed. Without one the engine writes to a fake output
 * whose timers cost more than a real stream (BENCH_SOUND=none measures that).
 */
async function startSoundServer(dir) {
  if (process.env.BENCH_SOUND === "none") return null;
  try {
    execFileSync("sh", ["-c", "command -v pulseaudio"], { stdio: "ignore" });
  } catch {
    console.error("no sound server (apt-get install pulseaudio): the engine plays into a fake output");
    return null;
  }
  const socket = path.join(dir, "pulse-native");
  const child = spawn(
    "pulseaudio",
    [
      "-n",
      "--daemonize=no",
      "--exit-idle-time=-1",
      "--disallow-exit",
      "--load=module-null-sink",
      `--load=module-native-protocol-unix auth-anonymous=1 socket=${socket}`,
    ],
    { stdio: "ignore", env: { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir } },
  );
  const exited = new Promise((r) => child.once("exit", r));
  await waitFor("the sound server", () => existsSync(socket), { timeout: 20000 });
  process.env.PULSE_SERVER = `unix:${socket}`;
  return {
    pid: child.pid,
    async stop() {
      child.kill("SIGTERM");
      await exited;
    },
  };
}

const soundTicks = () => (sound ? (cpuTicks([sound.pid]).get(sound.pid) ?? 0) : 0);

// ------------------------------------------------------------ the run

const desktop = await startDesktop({ tray: true });
const tmp = mkdtempSync(path.join(os.tmpdir(), "nurvela-resident-audio-"));
const sound = await startSoundServer(tmp);
const tone = toneMp3(4);
const audio = await startLoopbackHttps(tmp, (req, res) => {
  res.writeHead(200, { "content-type": "audio/mpeg", "content-length": tone.length });
  res.end(tone);
});
const web = targets.includes("chromium") ? await servePage(distDir) : null;

const table = new Map(); // mode -> { nurvela, chromium }
const memory = {};
const loadAverages = [];

async function runTarget(name) {
  const start = name === "nurvela" ? () => startNurvela(audio) : () => startChromium(audio, web.origin);
  for (const mode of modeNames) {
    const m = MODES[mode];
    // A fresh window per mode, so a hidden or playing window leaves nothing behind.
    const w = await start();
    try {
      await w.reseed(m.record);
      pointerAway();
      if (m.play) {
        await w.page.evaluate(AUDIO_WATCH);
        await pressSpace(w.page);
        await waitFor("playback", () => playing(w.page), { timeout: 30000 });
        pointerAway();
      }
      if (m.hide) await w.hide();
      await sleep(settleSeconds * 1000);
      loadAverages.push(os.loadavg()[0]);
      const heardBefore = m.play ? await w.page.evaluate("globalThis.__heard()") : 0;
      const metricsBefore = profile ? await readMetrics(w.page) : null;
      if (sampling) await startProfile(w.page);
      const soundBefore = soundTicks();
      const started = process.hrtime.bigint();
      const pct = await cpuPercent(w.pid, seconds);
      const soundPct =
        (100 * (soundTicks() - soundBefore)) / TICKS / (Number(process.hrtime.bigint() - started) / 1e9);
      if (profile) {
        if (sampling) await printProfile(w.page, seconds);
        const after = await readMetrics(w.page);
        console.error(
          "  per s: " +
            METRICS.map(
              (k) => `${k} ${((after[k] - metricsBefore[k]) / seconds).toFixed(k.endsWith("Count") ? 1 : 4)}`,
            ).join(", "),
        );
      }
      if (m.play) {
        // A stalled output costs nothing: the figure counts only if the audio moved on.
        const heard = (await w.page.evaluate("globalThis.__heard()")) - heardBefore;
        if (!(await playing(w.page)) || heard < seconds * 0.8)
          console.error(`${name}: playback stopped during the measure (${heard.toFixed(1)} s heard)`);
        else if (detail) console.error(`  ${heard.toFixed(1)} s of audio played`);
      }
      const row = table.get(mode) ?? {};
      row[name] = pct;
      row[`${name}Sound`] = soundPct;
      table.set(mode, row);
      console.error(`${name} ${mode}: ${pct.toFixed(2)} % of one core`);
    } finally {
      await w.stop();
    }
  }
  if (pssMinutes > 0) {
    const w = await start();
    try {
      await w.reseed(PLAY_ON);
      pointerAway();
      await pressSpace(w.page);
      await waitFor("playback", () => playing(w.page), { timeout: 30000 });
      await sleep(settleSeconds * 1000);
      // The reader's current verse; the minimalist layout shows only its counter.
      const verse = () =>
        w.page.evaluate(
          `document.querySelector("[data-current][data-verse-key]")?.dataset.verseKey ?? document.querySelector("[data-part=counter]")?.textContent ?? ""`,
        );
      const first = await verse();
      // The engine collects its garbage when its own limits say so: minutes
      // apart for a page whose script allocates little. Start from a collected
      // heap, then read the memory as it stands and once more after a
      // collection, which tells garbage not yet collected from memory kept.
      const pss = () => pssMiB(processTree(w.pid));
      const collected = async () => {
        await w.page.client.HeapProfiler.collectGarbage();
        await sleep(5000);
        return pss();
      };
      const atStart = await collected();
      if (detail) console.error(`  at start: ${pssByKind(processTree(w.pid))}`);
      // Read each minute: a leak keeps growing, a cache warming up levels off.
      for (let minute = 1; minute <= pssMinutes; minute++) {
        await sleep(60 * 1000);
        if (detail)
          console.error(`  after ${minute} min: ${pss().toFixed(1)} MiB (${pssByKind(processTree(w.pid))})`);
      }
      const after = pss();
      const last = await verse();
      const stillPlaying = await playing(w.page);
      const afterCollection = await collected();
      if (detail) console.error(`  after a collection: ${pssByKind(processTree(w.pid))}`);
      memory[name] = { atStart, after, afterCollection, first, last, stillPlaying };
      console.error(
        `${name} PSS: ${atStart.toFixed(1)} → ${after.toFixed(1)} MiB, ${afterCollection.toFixed(1)} MiB after a collection (verse ${first} → ${last})`,
      );
    } finally {
      await w.stop();
    }
  }
}

try {
  for (const name of targets) await runTarget(name);
} finally {
  await web?.stop();
  await audio.close();
  await sound?.stop();
  rmSync(tmp, { recursive: true, force: true });
  desktop.stop();
}

const cell = (v) => (v === undefined ? "—" : `${v.toFixed(2)} %`);
// The memory run alone has no CPU table.
if (modeNames.length > 0) {
  console.log(
    `\nCPU % of one core over ${seconds} s, window 620×620, pointer outside (load average during the run ${Math.min(...loadAverages).toFixed(2)}–${Math.max(...loadAverages).toFixed(2)} on ${os.cpus().length} cores)\n`,
  );
  const soundColumn = sound ? " Sound server (Nurvela / Chromium) |" : "";
  console.log(`| Mode | Nurvela | Same page in a Chromium app window |${soundColumn}`);
  console.log(`|---|---|---|${sound ? "---|" : ""}`);
  for (const mode of modeNames) {
    const row = table.get(mode) ?? {};
    const soundCell = sound ? ` ${cell(row.nurvelaSound)} / ${cell(row.chromiumSound)} |` : "";
    console.log(
      `| ${MODES[mode].label}${mode === "hidden" ? " (Chromium: minimised)" : ""} | ${cell(row.nurvela)} | ${cell(row.chromium)} |${soundCell}`,
    );
  }
  console.log(
    sound
      ? "\nPlayed into a PulseAudio null sink; the sound server's own CPU is not in the program's figure."
      : "\nNo sound server: the engine played into its fake output.",
  );
}
if (pssMinutes > 0) {
  console.log(`\nPSS of all processes, continuous playback with verse changes\n`);
  const change = (m, v) => `${(((v - m.atStart) / m.atStart) * 100).toFixed(1)} %`;
  console.log(
    `| | At start (collected) | After ${pssMinutes} min | Change | Then collected | Change | Verses |`,
  );
  console.log("|---|---|---|---|---|---|---|");
  for (const [name, m] of Object.entries(memory))
    console.log(
      `| ${name} | ${m.atStart.toFixed(1)} MiB | ${m.after.toFixed(1)} MiB | ${change(m, m.after)} | ${m.afterCollection.toFixed(1)} MiB | ${change(m, m.afterCollection)} | ${m.first} → ${m.last}${m.stillPlaying ? "" : " (stopped)"} |`,
    );
}
