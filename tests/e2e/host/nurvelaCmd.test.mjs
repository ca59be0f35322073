// nurvela-cmd against the loopback server: every file and network command
// answers from a shell, as a developer would check them by hand.
import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { promisify } from "node:util";
import { removeDir, requireBuilt, root, tempDir } from "./harness.mjs";

const run = promisify(execFile);
const cmdBinary = path.join(root, "build", "nurvela-cmd");
const serverBinary = path.join(root, "build", "nurvela_loopback_server");
const built = requireBuilt(cmdBinary, serverBinary);

describe("nurvela-cmd against a loopback server", { skip: !built }, () => {
  let server;
  let env;
  let dataDir;

  before(async () => {
    server = spawn(serverBinary, [], { stdio: ["ignore", "pipe", "inherit"] });
    // The server prints the export lines that point the host at it, then serves.
    const exports = await new Promise((resolve, reject) => {
      let out = "";
      server.stdout.on("data", (d) => {
        out += d;
        if (out.includes("# serving")) resolve(out);
      });
      server.once("exit", () => reject(new Error(`loopback server ended: ${out}`)));
    });
    dataDir = tempDir("nurvela-cmd-");
    env = { ...process.env, NURVELA_DATA_DIR: dataDir };
    for (const [, name, value] of exports.matchAll(/^export (NURVELA_\w+)=(.*)$/gm)) env[name] = value;
  });

  after(() => {
    server?.kill();
    if (dataDir) removeDir(dataDir);
  });

  const cmd = async (command, args) => {
    try {
      const { stdout } = await run(cmdBinary, [command, JSON.stringify(args)], { env });
      return { ok: true, value: JSON.parse(stdout) };
    } catch (e) {
      return { ok: false, code: e.code, error: e.stderr.trim() };
    }
  };

  it("caches, lists and clears verse and word audio", async () => {
    const host = env.NURVELA_VERSE_AUDIO_HOST;
    const verse = await cmd("cache_verse_audio", {
      reciter: "qf-7",
      surah: 2,
      ayah: 255,
      url: `https://${host}/Alafasy/mp3/002255.mp3`,
    });
    assert.equal(verse.ok, true, verse.error);
    assert.deepEqual(Object.keys(verse.value), ["path", "cached", "size_bytes"]);
    assert.equal(verse.value.path, path.join(dataDir, "offline-audio", "qf-7", "002255.mp3"));
    assert.equal(verse.value.cached, false);
    const again = await cmd("cache_verse_audio", {
      reciter: "qf-7",
      surah: 2,
      ayah: 255,
      url: `https://${host}/Alafasy/mp3/002255.mp3`,
    });
    assert.equal(again.value.cached, true);

    const word = await cmd("cache_word_audio", {
      surah: 1,
      ayah: 1,
      word: 2,
      url: `https://${env.NURVELA_WORD_AUDIO_HOST}/wbw/001_001_002.mp3`,
    });
    assert.equal(word.ok, true, word.error);
    assert.deepEqual((await cmd("list_cached_verses", { reciter: "qf-7" })).value, ["002255"]);
    assert.deepEqual((await cmd("list_cached_words", {})).value, ["001_001_002"]);

    // Clearing a reciter also clears the word audio, which belongs to no reciter.
    const cleared = await cmd("clear_offline_audio_cache", { reciter: "qf-7" });
    assert.deepEqual(cleared.value, {
      deletedFiles: 2,
      deletedBytes: verse.value.size_bytes + word.value.size_bytes,
    });
    assert.deepEqual((await cmd("list_cached_verses", { reciter: "qf-7" })).value, []);
    assert.deepEqual((await cmd("list_cached_words", {})).value, []);
  });

  it("refuses an address outside the allowed hosts with the host's text and exit code 1", async () => {
    const r = await cmd("cache_verse_audio", {
      reciter: "qf-7",
      surah: 1,
      ayah: 1,
      url: "http://example.org/a.mp3",
    });
    assert.deepEqual([r.ok, r.code, r.error], [false, 1, "Source audio non autorisee."]);
  });

  it("syncs the word-by-word content and reads a surah file", async () => {
    assert.deepEqual((await cmd("content_status", {})).value, { ready: false, syncedAt: 0 });
    const synced = await cmd("sync_content", { force: false });
    assert.equal(synced.ok, true, synced.error);
    assert.equal(synced.value.ready, true);
    assert.ok(synced.value.syncedAt > 0);
    assert.deepEqual((await cmd("content_status", {})).value, synced.value);
    const sura = await cmd("read_content_sura", { sura: 1 });
    assert.equal(typeof sura.value, "string");
    const words = JSON.parse(sura.value);
    assert.ok(Array.isArray(words["1:1"].w) && words["1:1"].w.length > 0);
    assert.deepEqual(Object.keys(words["1:1"].w[0]), ["ar", "en", "fr"]);
  });

  it("fetches a translation through the proxy and keeps a copy", async () => {
    const r = await cmd("fetch_quranenc", { key: "french_montada", sura: 1 });
    assert.equal(r.ok, true, r.error);
    assert.ok(JSON.parse(r.value).result.length > 0);
    assert.ok(existsSync(path.join(dataDir, "quranenc", "french_montada_1.json")));
    const refused = await cmd("fetch_quranenc", { key: "../secret", sura: 1 });
    assert.equal(refused.ok, false);
  });
});
