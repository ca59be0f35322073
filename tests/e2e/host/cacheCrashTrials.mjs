// Crash trials of the offline audio cache and the translation cache: run one
// caching command through nurvela-cmd against the loopback server (large
// bodies), kill it with SIGKILL at a random moment, then check what is on disk
// and what is left after the next start.
//
//   torn   the final file exists but is neither the previous copy nor the new one
//   lost   a good copy (previous, or reported stored) is gone or changed
//   stray  a temporary file of the program still there after the next start
//
// Run on demand: node tests/e2e/host/cacheCrashTrials.mjs [trials per store] [-v]
import { spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readdirSync, readFileSync, utimesSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { removeDir, requireBuilt, root, sleep, tempDir } from "./harness.mjs";

// NURVELA_CMD_BINARY runs the trials against another build (a before/after comparison).
export const cmdBinary = process.env.NURVELA_CMD_BINARY ?? path.join(root, "build", "nurvela-cmd");
export const serverBinary = path.join(root, "build", "nurvela_loopback_server");
export const crashToolsBuilt = requireBuilt(cmdBinary, serverBinary);

const temporaryName = /(\.\d+-\d+\.tmp|\.mp3\.\d+\.tmp)$/;
const sha = (buf) => createHash("sha256").update(buf).digest("hex");

export async function startLoopbackServer(args = ["--large"]) {
  const server = spawn(serverBinary, args, { stdio: ["ignore", "pipe", "inherit"] });
  const exports = await new Promise((resolve, reject) => {
    let out = "";
    server.stdout.on("data", (d) => {
      out += d;
      if (out.includes("# serving")) resolve(out);
    });
    server.once("exit", () => reject(new Error(`loopback server ended: ${out}`)));
  });
  const env = {};
  for (const [, name, value] of exports.matchAll(/^export (NURVELA_\w+)=(.*)$/gm)) env[name] = value;
  return { server, env };
}

// Runs nurvela-cmd; with killAfterMs, sends SIGKILL then unless it ended first.
function runCmd(env, command, args, killAfterMs) {
  return new Promise((resolve) => {
    const started = process.hrtime.bigint();
    const child = spawn(cmdBinary, [command, JSON.stringify(args)], {
      env,
      stdio: ["ignore", "pipe", "pipe"],
    });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (d) => (stdout += d));
    child.stderr.on("data", (d) => (stderr += d));
    let timer;
    if (killAfterMs !== undefined) timer = setTimeout(() => child.kill("SIGKILL"), killAfterMs);
    child.on("exit", (code, signal) => {
      clearTimeout(timer);
      const ms = Number(process.hrtime.bigint() - started) / 1e6;
      resolve({ code, signal, stdout, stderr, ms });
    });
  });
}

function filesBelow(dir) {
  const out = [];
  if (!existsSync(dir)) return out;
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) out.push(...filesBelow(p));
    else out.push(p);
  }
  return out;
}

const temporariesBelow = (dir) => filesBelow(dir).filter((p) => temporaryName.test(p));

// Makes every temporary file look as old as after a long pause, so the next
// start treats it as left over by a crash rather than as another writer's.
function ageTemporaries(dir) {
  const past = new Date(Date.now() - 30 * 60 * 1000);
  for (const p of temporariesBelow(dir)) utimesSync(p, past, past);
}

// The two stores: what one command writes, and how a whole copy is told apart.
export function storesFor(env) {
  const host = env.NURVELA_VERSE_AUDIO_HOST;
  return [
    {
      name: "audio cache",
      command: "cache_verse_audio",
      args: (i) => ({
        reciter: "crash",
        surah: 2,
        ayah: 1 + (i % 280),
        url: `https://${host}/crash/${i}.mp3`,
      }),
      finalPath: (dataDir, i) =>
        path.join(dataDir, "offline-audio", "crash", `002${String(1 + (i % 280)).padStart(3, "0")}.mp3`),
      // A file of 1024 bytes counts as absent: the download replaces it.
      previous: Buffer.alloc(1024, 0x41),
    },
    {
      name: "translation cache",
      command: "fetch_quranenc",
      args: (i) => ({ key: "french_montada", sura: 1 + (i % 114) }),
      finalPath: (dataDir, i) => path.join(dataDir, "quranenc", `french_montada_${1 + (i % 114)}.json`),
      previous: Buffer.from('{"result":[{"aya":1,"translation":"copie precedente"}]}'),
    },
  ];
}

// One store, `trials` kills. Returns the counts and the timing used.
export async function crashTrials(env, store, trials, log = () => {}) {
  const dataDir = tempDir("nurvela-crash-");
  const cmdEnv = { ...process.env, ...env, NURVELA_DATA_DIR: dataDir };
  const counts = { trials: 0, torn: 0, lost: 0, stray: 0, killedWithTemporary: 0, completed: 0 };
  try {
    // Two clean runs: the new copy's hash and how long a whole request takes.
    let newHash;
    const durations = [];
    for (let i = 0; i < 2; ++i) {
      const r = await runCmd(cmdEnv, store.command, store.args(1000 + i));
      if (r.code !== 0) throw new Error(`${store.name}: clean run failed: ${r.stderr}`);
      durations.push(r.ms);
      newHash = sha(readFileSync(store.finalPath(dataDir, 1000 + i)));
    }
    const window = Math.max(...durations) * 1.2;
    for (let i = 0; i < trials; ++i) {
      const finalPath = store.finalPath(dataDir, i);
      mkdirSync(path.dirname(finalPath), { recursive: true });
      const hadPrevious = i % 2 === 0;
      if (hadPrevious) writeFileSync(finalPath, store.previous);
      const previousHash = hadPrevious ? sha(store.previous) : null;

      const killAt = Math.random() * window;
      const r = await runCmd(cmdEnv, store.command, store.args(i), killAt);
      const reportedStored = r.code === 0;
      if (reportedStored) counts.completed += 1;
      const leftByKill = temporariesBelow(dataDir).length;
      if (r.signal === "SIGKILL" && leftByKill > 0) counts.killedWithTemporary += 1;

      const hash = existsSync(finalPath) ? sha(readFileSync(finalPath)) : null;
      const whole = hash === null || hash === newHash || hash === previousHash;
      if (!whole) counts.torn += 1;
      if ((reportedStored && hash !== newHash) || (hadPrevious && hash === null)) counts.lost += 1;

      // The next start: any command runs the start-up sweep first.
      ageTemporaries(dataDir);
      const next = await runCmd(cmdEnv, "list_cached_words", {});
      if (next.code !== 0) throw new Error(`next start failed: ${next.stderr}`);
      const stray = temporariesBelow(dataDir);
      counts.stray += stray.length;
      counts.trials += 1;
      log(
        `${store.name} #${i}: kill at ${killAt.toFixed(0)} ms, ${r.signal ?? `exit ${r.code}`}, ` +
          `final ${hash === null ? "absent" : hash === newHash ? "new" : hash === previousHash ? "previous" : "TORN"}` +
          `${leftByKill ? `, ${leftByKill} temporary left by the kill` : ""}${stray.length ? `, STRAY ${stray}` : ""}`,
      );
      // A temporary that survived is removed so it is counted once.
      for (const p of stray) removeDir(p);
    }
    counts.windowMs = Math.round(window);
    return counts;
  } finally {
    removeDir(dataDir);
  }
}

export async function runAll(trials, log) {
  const { server, env } = await startLoopbackServer();
  try {
    const results = {};
    for (const store of storesFor(env)) results[store.name] = await crashTrials(env, store, trials, log);
    return results;
  } finally {
    server.kill();
    await sleep(50);
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const trials = Number(process.argv[2] ?? 100);
  if (!crashToolsBuilt) {
    console.error("build nurvela-cmd and nurvela_loopback_server first (cmake --build build)");
    process.exit(2);
  }
  const verbose = process.argv.includes("-v");
  const results = await runAll(trials, verbose ? console.log : () => {});
  let bad = 0;
  for (const [name, c] of Object.entries(results)) {
    console.log(
      `${name}: ${c.trials} trials (kill within ${c.windowMs} ms): ${c.torn} torn, ${c.lost} lost, ` +
        `${c.stray} stray after the next start; ${c.completed} finished before the kill, ` +
        `${c.killedWithTemporary} kills left a temporary file`,
    );
    bad += c.torn + c.lost + c.stray;
  }
  process.exit(bad ? 1 : 0);
}
