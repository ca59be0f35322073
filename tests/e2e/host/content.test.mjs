// Word-by-word content and the tafsir in the real window, against the loopback
// HTTPS server with small snapshots and translations that name their verse
// (the relay named in config.json, the other hosts in the environment): the
// first start syncs once and shows word cells with glosses and the
// translation line; a start within six days asks nothing of the relay; with
// the server gone, a stale store and the cached translations still show
// everything, and the tafsir panel shows its cached copy.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import {
  dismissWelcome,
  hostBuilt,
  removeDir,
  requireBuilt,
  sleep,
  startHost,
  tempDir,
  waitFor,
} from "./harness.mjs";
import { serverBinary, startLoopbackServer } from "./cacheCrashTrials.mjs";

const RELAY_PATHS = [
  "/api/v4/resources/snapshots/quran_core/1",
  "/api/v4/resources/snapshots/word_by_word_translations/59",
  "/api/v4/resources/snapshots/word_by_word_translations/806",
];
// The three Arabic words of every verse of the small snapshots, colouring tags removed.
const WORDS = [
  "\u0628\u0650\u0633\u0652\u0645\u0650",
  "\u0671\u0644\u0644\u0651\u064E\u0647\u0650",
  "\u0631\u064E\u0628\u0651\u0650",
];

const canRun = hostBuilt && requireBuilt(serverBinary);
let dataDir;
let work;
let loopback;
let requestLog;

before(async () => {
  if (!canRun) return;
  work = tempDir("nurvela-content-");
  dataDir = path.join(work, "data");
  requestLog = path.join(work, "requests.log");
  loopback = await startLoopbackServer(["--small", "--log", requestLog]);
});

after(() => {
  if (loopback?.server.exitCode === null) loopback.server.kill();
  if (work) removeDir(work);
});

const relayRequests = () =>
  existsSync(requestLog)
    ? readFileSync(requestLog, "utf8")
        .split("\n")
        .filter((l) => l.startsWith("/api/v4/"))
    : [];

// The store's time stamp, in the generation folder its pointer file names.
function metaFile() {
  const store = path.join(dataDir, "content");
  const pointer = path.join(store, "current");
  const generation = existsSync(pointer) ? readFileSync(pointer, "utf8").trim() : "";
  return path.join(store, generation, "meta.json");
}

/** The current verse row as the reader draws it: key, word cells, translation line. */
function currentRow(host) {
  return host.evaluate(`(() => {
    const row = document.querySelector("[data-verse-key][data-current]");
    if (!row) return null;
    return {
      key: row.dataset.verseKey,
      cells: Array.from(row.querySelectorAll("[data-cell]"), (c) => ({
        ar: c.querySelector("[data-part=word-arabic]")?.textContent ?? null,
        gloss: c.querySelector("[data-part=gloss]")?.textContent ?? null,
      })),
      translation: row.querySelector("[data-part=translation]")?.textContent ?? null,
    };
  })()`);
}

/** Waits until the current verse shows its three glossed words and its French translation. */
async function waitForWordByWord(host) {
  const row = await waitFor(
    "word cells with glosses and the translation line",
    async () => {
      const r = await currentRow(host);
      return r && r.cells.length > 0 && r.translation ? r : null;
    },
    { timeout: 30000 },
  );
  const [surah, ayah] = row.key.split(":");
  assert.deepEqual(
    row.cells,
    WORDS.map((ar, i) => ({ ar, gloss: `en ${surah}:${ayah}:${i + 1}` })),
  );
  assert.equal(row.translation, `Montada ${surah}:${ayah}`);
  return row;
}

const tafsir = (host) =>
  host.evaluate(`(() => {
    const panel = document.querySelector("[data-part=tafsir]");
    if (!panel) return null;
    const text = panel.querySelector("[data-part=tafsir-text]");
    return {
      title: panel.querySelector("[data-part=tafsir-title]")?.textContent ?? "",
      text: text?.textContent ?? null,
      // Drawn lines: the tafsir's own line breaks are kept.
      lines: text ? Math.round(text.getBoundingClientRect().height / parseFloat(getComputedStyle(text).lineHeight)) : 0,
    };
  })()`);

async function chooseTafsirLanguage(host, label) {
  await host.evaluate(`(() => {
    const group = document.querySelector('[data-part=tafsir] [aria-label="Langue du tafsir"]');
    const button = Array.from(group.querySelectorAll("button")).find((b) => b.textContent.trim() === ${JSON.stringify(label)});
    button.click();
    return true;
  })()`);
}

/** Both tafsir languages for the current verse, read from the open panel. */
async function checkTafsir(host, key) {
  const expect = {
    FR: {
      text: `Mukhtasar FR ${key}\nligne 2`,
      lines: 2,
      credit: "Al-Mukhtasar fi Tafsir al-Quran al-Karim (FR), Centre Tafsir",
    },
    EN: {
      text: `Mukhtasar EN ${key}`,
      lines: 1,
      credit: "Al-Mukhtasar fi Tafsir al-Quran al-Karim (EN), Centre Tafsir",
    },
  };
  for (const label of ["FR", "EN"]) {
    await chooseTafsirLanguage(host, label);
    const shown = await waitFor(
      `the ${label} tafsir of ${key}`,
      async () => {
        const t = await tafsir(host);
        return t?.text === expect[label].text ? t : null;
      },
      { timeout: 15000 },
    );
    assert.equal(shown.lines, expect[label].lines);
    assert.ok(shown.title.startsWith(expect[label].credit), shown.title);
    assert.ok(shown.title.endsWith(` · ${key}`), shown.title);
  }
}

test(
  "word-by-word content and tafsir: first sync, fresh restart, server gone",
  { skip: !canRun },
  async (t) => {
    // The relay and the CA come from config.json in the data folder, the other
    // hosts from the environment: both ways reach the program.
    const { NURVELA_RELAY_ORIGIN, NURVELA_CA_FILE, ...env } = loopback.env;
    mkdirSync(dataDir, { recursive: true });
    writeFileSync(
      path.join(dataDir, "config.json"),
      JSON.stringify({ NURVELA_RELAY_ORIGIN, NURVELA_CA_FILE, NURVELA_UNKNOWN: "x" }),
    );

    // 1. Empty data folder: one sync, then word cells and the translation line.
    let host = await startHost({ dataDir, env });
    try {
      await waitFor("the session view", () =>
        host.evaluate(`!!document.querySelector("[data-session-view]")`),
      );
      await dismissWelcome(host);
      const row = await waitForWordByWord(host);
      await waitFor("the time stamp of the sync", () => existsSync(metaFile()));
      assert.deepEqual(relayRequests().sort(), [...RELAY_PATHS].sort(), "each snapshot fetched exactly once");
      assert.equal(host.output().match(/NURVELA_UNKNOWN inconnu, ignore/g)?.length, 1, host.output());

      // The tafsir panel opens with T and shows the current verse's tafsir.
      await host.evaluate(
        `(window.dispatchEvent(new KeyboardEvent("keydown", { key: "t", code: "KeyT", bubbles: true })), true)`,
      );
      await waitFor("the tafsir panel", () => tafsir(host));
      await checkTafsir(host, row.key);
      await sleep(500); // the study record's debounced save (tafsir open, language)
    } finally {
      await host.stop();
    }
    const syncedAt = readFileSync(metaFile(), "utf8");
    t.diagnostic(`first start: ${relayRequests().length} relay requests, meta ${syncedAt}`);

    // 2. A start within six days: content from the store, nothing asked of the relay.
    host = await startHost({ dataDir, env });
    try {
      await waitForWordByWord(host);
      await waitFor("the tafsir panel, still open", () => tafsir(host));
      await sleep(1500); // the start's sync has long answered by now
      assert.equal(relayRequests().length, RELAY_PATHS.length, "no relay request on a fresh store");
      assert.equal(readFileSync(metaFile(), "utf8"), syncedAt);
    } finally {
      await host.stop();
    }

    // 3. Server gone and a stale store: the failed sync keeps the old content,
    // translations and tafsir come from the host's cached answers.
    loopback.server.kill();
    await new Promise((r) => (loopback.server.exitCode === null ? loopback.server.once("exit", r) : r()));
    const stale = `{"syncedAt":${Math.floor(Date.now() / 1000) - 7 * 86400}}`;
    writeFileSync(metaFile(), stale);
    host = await startHost({ dataDir, env });
    try {
      const row = await waitForWordByWord(host);
      await waitFor("the tafsir panel, still open", () => tafsir(host));
      await checkTafsir(host, row.key);
      assert.equal(readFileSync(metaFile(), "utf8"), stale, "the failed sync leaves the store as it was");
    } finally {
      await host.stop();
    }
  },
);
