// The real window's page: embedded origin and policy, the command bridge and
// the local-file protocol.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, symlinkSync, statSync } from "node:fs";
import { setTimeout } from "node:timers";
import path from "node:path";
import { startHost, tempDir, removeDir, xdotool, waitFor, hostBuilt } from "./harness.mjs";

let host;
let dataDir;
let outside;
let audioPath;

before(async () => {
  if (!hostBuilt) return;
  dataDir = tempDir();
  outside = tempDir("nurvela-outside-");
  // A short recording, made here: 3 s of tone as MP3.
  const dir = path.join(dataDir, "offline-audio", "test_reciter");
  mkdirSync(dir, { recursive: true });
  const wav = path.join(outside, "tone.wav");
  execFileSync("sox", ["-n", "-r", "44100", "-c", "1", wav, "synth", "3", "sine", "440"]);
  audioPath = path.join(dir, "001001.mp3");
  execFileSync("lame", ["--quiet", "-b", "64", wav, audioPath]);
  execFileSync("cp", [audioPath, path.join(outside, "secret.mp3")]);
  symlinkSync(path.join(outside, "secret.mp3"), path.join(dir, "001002.mp3"));
  host = await startHost({ dataDir });
});

after(async () => {
  await host?.stop();
  if (dataDir) removeDir(dataDir);
  if (outside) removeDir(outside);
});

test(
  "the page loads from the embedded origin under the content security policy",
  { skip: !hostBuilt },
  async () => {
    const page = await host.evaluate(`({
    href: location.href,
    origin: location.origin,
    secure: window.isSecureContext,
    csp: document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content,
    scripts: [...document.scripts].map((s) => s.src),
  })`);
    assert.equal(page.href, "nurvela://app/index.html");
    assert.equal(page.origin, "nurvela://app");
    assert.equal(page.secure, true);
    assert.match(page.csp, /script-src 'self'; base-uri 'none'; object-src 'none'; form-action 'none'$/);
    assert.match(
      page.csp,
      /media-src 'self' nurvela-file: https:\/\/verses\.quran\.com https:\/\/mirrors\.quranicaudio\.com https:\/\/audio\.qurancdn\.com;/,
    );
    assert.ok(
      page.scripts.every((s) => s.startsWith("nurvela://app/assets/")),
      page.scripts.join(),
    );
    assert.ok(page.scripts.length > 0);
    // An inline script is refused by the policy.
    const inlineRan = await host.evaluate(`new Promise((resolve) => {
    window.__inline = false;
    const s = document.createElement("script");
    s.textContent = "window.__inline = true";
    document.body.appendChild(s);
    setTimeout(() => resolve(window.__inline), 100);
  })`);
    assert.equal(inlineRan, false);
    // A base element cannot move where relative addresses point.
    const base = await host.evaluate(`(() => {
    const b = document.createElement("base");
    b.href = "https://example.invalid/";
    document.head.appendChild(b);
    const seen = document.baseURI;
    b.remove();
    return seen;
  })()`);
    assert.equal(base, "nurvela://app/index.html");
  },
);

test("navigation away from the origin and new windows are refused", { skip: !hostBuilt }, async () => {
  const opened = await host.evaluate(`window.open("https://example.invalid/") === null`);
  assert.equal(opened, true);
  await host.evaluate(`(location.href = "nurvela-file://local/%2Fetc%2Fhostname", true)`);
  await new Promise((r) => setTimeout(r, 500));
  assert.equal(await host.evaluate("location.href"), "nurvela://app/index.html");
});

test("the page learns the configured audio hosts", { skip: !hostBuilt }, async () => {
  // None of them a built-in host: the page can only have them from the host.
  const configured = {
    verse: "verse.audio.test:8443",
    altVerse: "alt.audio.test",
    mirror: "mirror.audio.test:9443",
    word: "word.audio.test",
  };
  const ownDir = tempDir();
  const other = await startHost({
    dataDir: ownDir,
    env: {
      NURVELA_VERSE_AUDIO_HOST: configured.verse,
      NURVELA_ALT_VERSE_AUDIO_HOST: configured.altVerse,
      NURVELA_MIRROR_AUDIO_HOST: configured.mirror,
      NURVELA_WORD_AUDIO_HOST: configured.word,
    },
  });
  try {
    assert.deepEqual(await other.withBridge(`(b) => b.audioHosts()`), configured);
    const csp = await other.evaluate(
      `document.querySelector('meta[http-equiv="Content-Security-Policy"]').content`,
    );
    for (const h of [configured.verse, configured.mirror, configured.word])
      assert.ok(csp.includes(`https://${h}`), csp);
    assert.ok(!csp.includes("verses.quran.com"), csp);
  } finally {
    await other.stop();
    removeDir(ownDir);
  }
});

test("get_cursor_position follows the pointer in physical screen pixels", { skip: !hostBuilt }, async () => {
  for (const [x, y] of [
    [17, 23],
    [640, 400],
    [1279, 799],
  ]) {
    xdotool("mousemove", x, y);
    const pos = await waitFor(`cursor at ${x},${y}`, async () => {
      const p = await host.withBridge(`(b) => b.send("get_cursor_position")`);
      return p.x === x && p.y === y ? p : null;
    });
    assert.deepEqual(Object.keys(pos), ["x", "y"]);
  }
});

test("unknown commands and bad arguments reject with one text", { skip: !hostBuilt }, async () => {
  const outcomes = await host.withBridge(`async (b) => {
    const settle = (p) => p.then((v) => ({ ok: v }), (e) => ({ err: e }));
    return {
      unknown: await settle(b.send("Content_status")),
      badWord: await settle(b.send("cache_word_audio", { surah: 1, ayah: 1, word: 65536, url: "https://audio.qurancdn.com/wbw/x.mp3" })),
      negative: await settle(b.send("read_content_sura", { sura: -1 })),
      fraction: await settle(b.send("read_content_sura", { sura: 1.5 })),
      noForce: await settle(b.send("sync_content", {})),
      text: await settle(b.send("list_cached_verses", { reciter: 3 })),
    };
  }`);
  assert.equal(outcomes.unknown.err, "Commande inconnue: 'Content_status'");
  const named = {
    badWord: ["word", "cache_word_audio"],
    negative: ["sura", "read_content_sura"],
    fraction: ["sura", "read_content_sura"],
    noForce: ["force", "sync_content"],
    text: ["reciter", "list_cached_verses"],
  };
  for (const [key, [arg, command]] of Object.entries(named)) {
    const err = outcomes[key].err;
    assert.equal(typeof err, "string", key);
    assert.ok(err.includes(`'${arg}'`) && err.includes(`'${command}'`), `${key}: ${err}`);
  }
});

test(
  "a file under the data folder plays through the local-file protocol, with byte ranges",
  { skip: !hostBuilt },
  async () => {
    const { Network } = host.client;
    const responses = [];
    Network.responseReceived((e) => {
      if (e.response.url.startsWith("nurvela-file:"))
        responses.push({ url: e.response.url, status: e.response.status });
    });
    await Network.enable();
    const played = await host.withBridge(`(b) => new Promise((resolve) => {
    const a = new Audio();
    a.preload = "auto";
    a.muted = true;
    a.onerror = () => resolve({ error: a.error && a.error.code });
    a.onloadedmetadata = async () => {
      try { await a.play(); } catch (e) { resolve({ playError: String(e) }); return; }
      setTimeout(() => {
        const during = a.currentTime;
        a.onseeked = () => resolve({ duration: a.duration, during, afterSeek: a.currentTime });
        a.currentTime = 2.5;
      }, 400);
    };
    a.src = b.localFileUrl(${JSON.stringify(audioPath)});
  })`);
    assert.ok(!played.error && !played.playError, JSON.stringify(played));
    assert.ok(Math.abs(played.duration - 3) < 0.2, `duration ${played.duration}`);
    assert.ok(played.during > 0, `playback advanced: ${played.during}`);
    assert.ok(played.afterSeek >= 2.4, `seeked to ${played.afterSeek}`);
    await Network.disable();
    const size = statSync(audioPath).size;
    assert.ok(size > 1024);
    assert.ok(responses.length > 0, "the media loads were seen");
    assert.ok(
      responses.every((r) => r.status === 200 || r.status === 206),
      JSON.stringify(responses),
    );
    assert.ok(
      responses.some((r) => r.status === 206),
      `a byte-range answer: ${JSON.stringify(responses)}`,
    );
  },
);

test(
  "files outside the two folders are refused, however the path is written",
  { skip: !hostBuilt },
  async () => {
    const candidates = [
      path.join(outside, "secret.mp3"),
      path.join(dataDir, "offline-audio", "test_reciter", "001002.mp3"), // symlink to outside
      path.join(dataDir, "offline-audio", "..", "..", path.basename(outside), "secret.mp3"),
    ];
    const results = await host.withBridge(`async (b) => {
    const load = (src) => new Promise((resolve) => {
      const a = new Audio();
      a.muted = true;
      a.onerror = () => resolve("refused");
      a.onloadedmetadata = () => resolve("loaded");
      a.src = src;
    });
    const paths = ${JSON.stringify(candidates)};
    const out = [];
    for (const p of paths) out.push(await load(b.localFileUrl(p)));
    out.push(await load("nurvela-file://local/" + encodeURIComponent(${JSON.stringify(dataDir)}) + "%2F..%2F..%2F" + encodeURIComponent(${JSON.stringify(path.relative("/", outside))}) + "%2Fsecret.mp3"));
    out.push(await load(b.localFileUrl(${JSON.stringify(audioPath)})));
    return out;
  }`);
    assert.deepEqual(results, ["refused", "refused", "refused", "refused", "loaded"]);
  },
);

test(
  "the page's window object offers the allowed operations and nothing else",
  { skip: !hostBuilt },
  async () => {
    // A program of its own: this test opens the page's web channel itself, and a
    // second channel on the same transport would take the bridge's messages.
    const dir = tempDir();
    const fresh = await startHost({ dataDir: dir });
    try {
      const { names, recordNames, objects, size } =
        await fresh.evaluate(`new Promise((resolve) => new QWebChannel(qt.webChannelTransport, (ch) => {
      const w = ch.objects.shellWindow;
      const r = ch.objects.recordMirror;
      const own = (o) => Object.keys(o).filter((k) => typeof o[k] === "function" && !k.includes("("));
      // Deleting a published object is refused by the channel: the operations stay.
      w.deleteLater();
      setTimeout(() => w.outerSize((size) => resolve({
        names: own(w),
        recordNames: own(r),
        objects: Object.keys(ch.objects).sort(),
        size,
      })), 200);
    }))`);
      const channelOwn = [
        "unwrapQObject",
        "unwrapProperties",
        "propertyUpdate",
        "signalEmitted",
        "deleteLater",
        "destroyed",
        "objectNameChanged",
      ];
      assert.deepEqual(names.filter((n) => !channelOwn.includes(n)).sort(), [
        "close",
        "hide",
        "isMinimized",
        "minimize",
        "outerPosition",
        "outerSize",
        "restoreWindowState",
        "saveWindowState",
        "scaleFactor",
        "setAlwaysOnTop",
        "setIgnoreCursorEvents",
        "setMinSize",
        "setResizable",
        "startDragging",
        "toggleMaximize",
      ]);
      // The study record's durable copy is a channel object of its own, with its two calls.
      assert.deepEqual(objects, ["nurvela", "recordMirror", "shellWindow"]);
      assert.deepEqual(recordNames.filter((n) => !channelOwn.includes(n)).sort(), [
        "recordAtStart",
        "saveRecord",
      ]);
      assert.deepEqual(size, { width: 620, height: 620 });
    } finally {
      await fresh.stop();
      removeDir(dir);
    }
  },
);
