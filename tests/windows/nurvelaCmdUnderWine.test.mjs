// nurvela-cmd.exe (the MinGW cross-build) under Wine, on a data folder whose
// name holds Latin accents, Arabic and CJK characters: content is synced from
// the Linux loopback HTTPS server over Schannel, a verse is cached, listed and
// cleared, and every file lands in that folder as seen from Linux.
// Run by scripts/test-windows.sh, which gives:
//   NURVELA_WINE          wine64, with WINEPREFIX and WINEDEBUG already set
//   NURVELA_CMD_EXE       the cross-built nurvela-cmd.exe
//   NURVELA_LOOPBACK      the native loopback server (tests/host/services/support)
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";

const wine = process.env.NURVELA_WINE;
const exe = process.env.NURVELA_CMD_EXE;
const loopback = process.env.NURVELA_LOOPBACK;
const reciter = "Alafasy_128kbps";

// Wine maps drive Z: to the Unix root.
const windowsPath = (p) => `Z:${p.replaceAll("/", "\\")}`;

/** Starts the loopback server; resolves with its NURVELA_* settings once it serves. */
function startLoopback() {
  const child = spawn(loopback, ["--small"], { stdio: ["ignore", "pipe", "inherit"] });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  return new Promise((resolve, reject) => {
    let out = "";
    child.once("exit", (code) =>
      reject(new Error(`loopback server ended (${code}) before serving:\n${out}`)),
    );
    child.stdout.setEncoding("utf8").on("data", (chunk) => {
      out += chunk;
      if (!out.includes("# serving on")) return;
      const env = {};
      for (const [, name, value] of out.matchAll(/^export (\w+)=(.*)$/gm)) env[name] = value;
      resolve({ env, stop: () => (child.kill("SIGTERM"), exited) });
    });
  });
}

describe("nurvela-cmd.exe under Wine, non-ASCII data folder", () => {
  let server;
  let work;
  let dataDir;
  let env;

  const run = (command, args) => {
    const r = spawnSync(wine, [exe, command, JSON.stringify(args)], {
      env,
      encoding: "utf8",
      timeout: 120_000,
    });
    return { code: r.status, out: r.stdout.trim(), err: r.stderr.trim() };
  };
  const answer = (command, args) => {
    const r = run(command, args);
    assert.equal(r.code, 0, `${command} failed: ${r.err}`);
    return JSON.parse(r.out);
  };

  before(async () => {
    for (const [name, value] of Object.entries({ wine, exe, loopback }))
      assert.ok(value && existsSync(value), `${name} missing: ${value}`);
    work = mkdtempSync(path.join(tmpdir(), "nurvela-wine-"));
    dataDir = path.join(work, "Hélène", "مستخدم-用户");
    mkdirSync(dataDir, { recursive: true });
    server = await startLoopback();
    // Schannel's check of a custom CA (curl 7.88) matches DNS names only, not
    // the certificate's IP address: the same server by name.
    const byName = (v) => v.replace("127.0.0.1", "localhost");
    env = {
      ...process.env,
      LC_ALL: "C.UTF-8",
      NURVELA_DATA_DIR: windowsPath(dataDir),
      NURVELA_CA_FILE: windowsPath(server.env.NURVELA_CA_FILE),
    };
    for (const name of Object.keys(server.env))
      if (name !== "NURVELA_CA_FILE") env[name] = byName(server.env[name]);
  });

  after(async () => {
    await server?.stop();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it("syncs the content into the folder and reads a surah back", () => {
    assert.equal(answer("sync_content", { force: true }).ready, true);
    assert.ok(statSync(path.join(dataDir, "content")).isDirectory());
    // The surah's file text, passed through as one JSON string.
    const sura = JSON.parse(answer("read_content_sura", { sura: 1 }));
    assert.deepEqual(Object.keys(sura).sort(), ["1:1", "1:2", "1:3", "1:4", "1:5", "1:6", "1:7"]);
    assert.deepEqual(Object.keys(sura["1:1"].w[0]), ["ar", "en", "fr"]);
  });

  it("caches, lists and clears a verse's audio inside the folder", () => {
    const args = {
      reciter,
      surah: 1,
      ayah: 2,
      url: `https://${env.NURVELA_VERSE_AUDIO_HOST}/${reciter}/001002.mp3`,
    };
    const file = path.join(dataDir, "offline-audio", reciter, "001002.mp3");
    const stored = answer("cache_verse_audio", args);
    // The path comes back as the program wrote it, every character intact.
    assert.deepEqual(stored, { path: windowsPath(file), cached: false, size_bytes: statSync(file).size });
    assert.equal(answer("cache_verse_audio", args).cached, true);

    assert.deepEqual(answer("list_cached_verses", { reciter }), ["001002"]);

    assert.deepEqual(answer("clear_offline_audio_cache", { reciter }), {
      deletedFiles: 1,
      deletedBytes: stored.size_bytes,
    });
    assert.equal(existsSync(file), false);
    assert.deepEqual(answer("list_cached_verses", { reciter }), []);
    // Nothing was written beside the folder under a mangled name.
    assert.deepEqual(readdirSync(path.join(work, "Hélène")), ["مستخدم-用户"]);
  });
});
