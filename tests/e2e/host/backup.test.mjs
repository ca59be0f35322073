// The backup round trip in the real window under Xvfb: "Exporter mes données"
// goes through the host's save dialog (driven with xdotool as a user would)
// and leaves a real file where it was asked; "Importer" restores it after
// changes, refuses a bad file, and a backup made here restores in a fresh profile.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { execFileSync } from "node:child_process";
import {
  bridgeScript,
  dismissWelcome,
  hostBuilt,
  removeDir,
  sleep,
  startDesktop,
  startHost,
  tempDir,
  waitFor,
  xdotool,
  RECORD_KEY as KEY,
} from "./harness.mjs";

const FIELDS = [
  "selection",
  "reciter",
  "playbackRate",
  "repeat",
  "practice",
  "displayMode",
  "minimalFocusMode",
  "readerWordByWord",
  "glossLang",
  "readerTranslation",
  "readerZoom",
  "translationLang",
  "tajweedColors",
  "latinAyahNumbers",
  "wordAudio",
  "scrollTempo",
  "scrollTempoStrength",
  "autoScroll",
  "scrollLineStep",
  "tafsirOpen",
  "tafsirLanguage",
  "theme",
  "opacity",
  "calmChrome",
  "alwaysOnTop",
  "locked",
  "coachmarkSeen",
  "fragileVerses",
  "masteredVerses",
  "masteryProfile",
  "autoMaster",
  "playlists",
  "activePlaylistId",
  "memorizedSurahs",
  "ambientDecor",
  "decorMinutes",
  "decorDate",
  "ayahsToday",
  "lettersToday",
  "srs",
  "srsEnabled",
  "srsDailyCap",
  "srsPace",
  "reviewLog",
  "currentVerseKey",
];
const STATUS = {
  exported: "Sauvegarde exportée.",
  restored: "Réglages et données restaurés.",
  invalid: "Fichier invalide — rien n'a changé.",
};

const xprop = (...args) => execFileSync("xprop", args, { encoding: "utf8" });
const utcDay = (d = new Date()) => d.toISOString().slice(0, 10);

// A record far from the defaults in every field the page lets stand on load.
function richRecord() {
  const today = utcDay();
  return {
    selection: { mode: "surah", surahNumber: 2, fromAyah: 1, toAyah: 20 },
    reciter: "qf-3",
    playbackRate: 1.25,
    repeat: { mode: "range", count: 5, rangeCount: 2, pauseSeconds: 2.5 },
    practice: { mode: "firstWords", firstWordsCount: 4 },
    displayMode: "normal",
    minimalFocusMode: true,
    readerWordByWord: false,
    glossLang: "fr",
    readerTranslation: false,
    readerZoom: 1.3,
    translationLang: "en",
    tajweedColors: true,
    latinAyahNumbers: true,
    wordAudio: false,
    scrollTempo: "ahead",
    scrollTempoStrength: 0.05,
    autoScroll: false,
    scrollLineStep: 2,
    tafsirOpen: false,
    tafsirLanguage: "en",
    theme: "rawda",
    opacity: 0.85,
    calmChrome: false,
    alwaysOnTop: false,
    locked: false,
    coachmarkSeen: true,
    fragileVerses: { "2:3": { markedAt: "2026-01-02T03:04:05.678Z", count: 2 } },
    masteredVerses: { "2:1": { masteredAt: "2026-01-03T00:00:00.000Z" } },
    masteryProfile: "excellence",
    autoMaster: true,
    playlists: [
      {
        id: "pl-1",
        name: "Soir",
        items: [
          { id: "it-1", selection: { mode: "juz", juzNumber: 30 }, label: "Juz 30" },
          { id: "it-2", selection: { mode: "surah", surahNumber: 67, fromAyah: 1, toAyah: 30 }, label: "" },
        ],
      },
    ],
    activePlaylistId: null,
    memorizedSurahs: [114, 1, 112],
    ambientDecor: false,
    decorMinutes: 12,
    decorDate: today,
    ayahsToday: 7,
    lettersToday: 1234,
    srs: {
      "2:2": { due: "2026-02-01", last: "2026-01-20", interval: 12, ease: 2.1, reps: 3, lapses: 1 },
    },
    srsEnabled: false,
    srsDailyCap: 20,
    srsPace: "tight",
    reviewLog: { [today]: 3, "2026-01-20": 5 },
    currentVerseKey: "2:5",
  };
}

describe("backup round trip in the real host window", () => {
  let desktop;
  let work;
  let downloads;
  let host;
  let fresh;
  let exported; // { file, text, backup }: the backup the first window wrote
  const skip = !hostBuilt && "host not built";

  // Nothing leaves the machine: every remote host points at a closed loopback port.
  const offline = {
    NURVELA_RELAY_ORIGIN: "https://127.0.0.1:9",
    NURVELA_VERSE_AUDIO_HOST: "127.0.0.1:9",
    NURVELA_ALT_VERSE_AUDIO_HOST: "127.0.0.1:9",
    NURVELA_MIRROR_AUDIO_HOST: "127.0.0.1:9",
    NURVELA_WORD_AUDIO_HOST: "127.0.0.1:9",
    NURVELA_QURANENC_HOST: "127.0.0.1:9",
  };

  before(async () => {
    if (skip) return;
    work = tempDir("nurvela-backup-");
    downloads = path.join(work, "Documents");
    mkdirSync(downloads);
    // The save dialog opens in the user's documents folder, which comes from here.
    const xdgConfig = path.join(work, "xdg-config");
    mkdirSync(xdgConfig);
    writeFileSync(path.join(xdgConfig, "user-dirs.dirs"), `XDG_DOCUMENTS_DIR="${downloads}"\n`);
    offline.XDG_CONFIG_HOME = xdgConfig;
    desktop = await startDesktop();
  });

  after(async () => {
    await host?.stop();
    await fresh?.stop();
    await desktop?.stop();
    if (work) removeDir(work);
  });

  // ---------------------------------------------------------------- helpers

  const stored = (h) => h.evaluate(`JSON.parse(localStorage.getItem(${JSON.stringify(KEY)}) || "null")`);
  const SAVE_SETTLE = 400; // past the store's 160 ms save delay

  /** A trusted click at the centre of the element the page expression finds. */
  async function click(h, finder, what, { modal = false } = {}) {
    const at = await h.evaluate(`(() => {
      const el = (${finder})();
      if (!el) return null;
      el.scrollIntoView({ block: "center" });
      const r = el.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    })()`);
    assert.ok(at, `${what} is on screen`);
    const mouse = (type) =>
      h.client.Input.dispatchMouseEvent({ type, x: at.x, y: at.y, button: "left", clickCount: 1 });
    // A modal dialog the click opens holds back the answers until it closes.
    const done = Promise.all([mouse("mousePressed"), mouse("mouseReleased")]);
    if (!modal) await done;
    return { done }; // not the promise itself: returning it would wait for it
  }
  const sheetButton = (text) =>
    `() => [...document.querySelectorAll("[role=dialog] button")].find((b) => b.textContent.trim() === ${JSON.stringify(text)})`;
  // The question comes once the chosen file has been read, not with the choice.
  const waitForButton = (h, text) =>
    waitFor(`the button ${text}`, async () => (await h.evaluate(`!!(${sheetButton(text)})()`)) === true);
  const byTitle = (title) => `() => document.querySelector(${JSON.stringify(`[title="${title}"]`)})`;
  const sheetOpen = (h) =>
    h.evaluate(
      `[...document.querySelectorAll("[role=dialog] [data-part=sheet-title]")].some((t) => t.textContent === "Paramètres")`,
    );
  const status = (h) =>
    h.evaluate(`document.querySelector("[role=dialog] [role=status]")?.textContent ?? null`);
  const currentVerse = (h) =>
    h.evaluate(`document.querySelector("[data-verse-key][data-current]")?.dataset.verseKey ?? null`);
  const isLocked = (h) => h.evaluate(`!!document.querySelector("[data-session-view][data-locked]")`);

  async function openSettings(h) {
    await click(h, byTitle("Paramètres"), "the settings button");
    await waitFor("the settings sheet", () => sheetOpen(h));
  }
  async function closeSettings(h) {
    await click(h, byTitle("Fermer (Échap)"), "the sheet's close button");
    await waitFor("the settings sheet to close", async () => !(await sheetOpen(h)));
  }
  async function key(h, k, code, vk, modifiers = 0) {
    for (const type of ["rawKeyDown", "keyUp"])
      await h.client.Input.dispatchKeyEvent({ type, key: k, code, windowsVirtualKeyCode: vk, modifiers });
  }
  const ctrlL = (h) => key(h, "l", "KeyL", 76, 2);

  /** Sets a select of the sheet by its label, the way a choice in the list fires it. */
  async function choose(h, label, value) {
    const ok = await h.evaluate(`(() => {
      const el = [...document.querySelectorAll("[role=dialog] select")].find((s) => s.labels[0]?.firstElementChild?.textContent === ${JSON.stringify(label)});
      if (!el) return false;
      el.value = ${JSON.stringify(value)};
      el.dispatchEvent(new Event("change", { bubbles: true }));
      return true;
    })()`);
    assert.ok(ok, `the list "${label}"`);
  }
  const checkbox = (label) =>
    `() => [...document.querySelectorAll("[role=dialog] label")].find((l) => l.textContent === ${JSON.stringify(label)})?.querySelector("input")`;

  /** Sets the import chooser's file as the file chooser would. */
  async function chooseFile(h, file) {
    const { DOM } = h.client;
    const { root } = await DOM.getDocument({ depth: -1 });
    const { nodeId } = await DOM.querySelector({
      nodeId: root.nodeId,
      selector: '[data-testid="backup-file"]',
    });
    assert.ok(nodeId, "the import chooser");
    await DOM.setFileInputFiles({ nodeId, files: [file] });
  }

  // The save dialog: a visible top-level window of the program besides the main one.
  function dialogWindows(h) {
    let ids;
    try {
      ids = xdotool("search", "--all", "--onlyvisible", "--pid", h.child.pid, "--name", ".*").split("\n");
    } catch {
      return []; // xdotool fails when nothing matches
    }
    const main = h.windowId();
    return ids.filter((id) => id && id !== main);
  }
  async function exportThroughDialog(h, answer) {
    const { done: released } = await click(h, sheetButton("Exporter mes données"), "the export button", {
      modal: true,
    });
    const [dialog] = await waitFor("the save dialog", () => {
      const d = dialogWindows(h);
      return d.length ? d : null;
    });
    // Qt's own dialog, in French.
    assert.equal(xdotool("getwindowname", dialog), "Enregistrer sous");
    // The download must still succeed when the user takes a moment.
    await sleep(1500);
    xdotool("windowactivate", "--sync", dialog);
    await sleep(300);
    await answer(dialog);
    await waitFor("the save dialog to close", () => dialogWindows(h).length === 0);
    await released;
  }
  const typeKeys = (...keys) => xdotool("key", "--clearmodifiers", ...keys);
  const typeText = (text) => xdotool("type", "--delay", "15", "--clearmodifiers", text);

  async function readWhenComplete(file) {
    return waitFor(`the file ${file}`, () => {
      if (!existsSync(file)) return null;
      const text = readFileSync(file, "utf8");
      try {
        JSON.parse(text);
        return text;
      } catch {
        return null;
      }
    });
  }

  /** The live record, once saved, compared with a backup's settings: equal field by field. */
  function assertRestored(record, settings, how) {
    for (const f of FIELDS) {
      const want = f === "locked" ? false : settings[f];
      assert.deepEqual(record[f], want, `${how}: ${f}`);
    }
  }

  async function assertUnchanged(record, theme, verse, locked, how) {
    assert.deepEqual(await stored(host), record, `${how}: record unchanged`);
    assert.equal(await host.evaluate("document.documentElement.dataset.theme"), theme, `${how}: theme`);
    assert.equal(await currentVerse(host), verse, `${how}: verse`);
    assert.equal(await isLocked(host), locked, `${how}: lock`);
  }

  /** Whether the window manager keeps the main window above others. */
  function aboveOthers(h) {
    return xprop("-id", h.windowId(), "_NET_WM_STATE").includes("_NET_WM_STATE_ABOVE");
  }

  // ------------------------------------------------------------------ tests

  it("exports through the save dialog: the suggested name, a chosen place, a cancel", { skip }, async () => {
    host = await startHost({ dataDir: path.join(work, "data-a"), env: offline });
    const { Page } = host.client;
    await Page.enable();
    const { identifier } = await Page.addScriptToEvaluateOnNewDocument({
      source: `localStorage.setItem(${JSON.stringify(KEY)}, ${JSON.stringify(JSON.stringify(richRecord()))})`,
    });
    const loaded = Page.loadEventFired();
    await Page.reload();
    await loaded;
    await Page.removeScriptToEvaluateOnNewDocument({ identifier });
    await host.evaluate(bridgeScript());
    await waitFor("the stored verse", async () => (await currentVerse(host)) === "2:5");

    await openSettings(host);
    // A backup made from a locked window: the lock key still acts with the sheet open.
    await ctrlL(host);
    await waitFor("the lock", () => isLocked(host));
    await sleep(SAVE_SETTLE);
    const live = await stored(host);
    assert.equal(live.locked, true);

    // 0. Cancelled first: nothing is written and nothing is claimed.
    await exportThroughDialog(host, async () => typeKeys("Escape"));
    await sleep(1000);
    assert.deepEqual(readdirSync(downloads), []);
    assert.equal(await status(host), null, "no success message after a cancel");

    // 1. The suggested name, accepted as it is, in the documents folder.
    const before = new Date();
    await exportThroughDialog(host, async () => typeKeys("Return"));
    const after = new Date();
    await waitFor("the success message", async () => (await status(host)) === STATUS.exported);
    const names = new Set([utcDay(before), utcDay(after)].map((d) => `nurvela-sauvegarde-${d}.json`));
    const inDownloads = await waitFor("the file in the documents folder", () => {
      const f = readdirSync(downloads).filter((n) => !n.endsWith(".crdownload"));
      return f.length ? f : null;
    });
    assert.equal(inDownloads.length, 1);
    assert.ok(names.has(inDownloads[0]), `file name ${inDownloads[0]}`);
    const text = await readWhenComplete(path.join(downloads, inDownloads[0]));

    // Exactly the backup format: two-space JSON, members in order, every field.
    const backup = JSON.parse(text);
    assert.equal(text, JSON.stringify(backup, null, 2));
    assert.deepEqual(Object.keys(backup), ["app", "version", "exportedAt", "settings"]);
    assert.equal(backup.app, "nurvela2");
    assert.equal(backup.version, KEY);
    assert.match(backup.exportedAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    const at = Date.parse(backup.exportedAt);
    assert.ok(at >= before.getTime() - 5 && at <= after.getTime() + 5, "exported now");
    assert.deepEqual(Object.keys(backup.settings), FIELDS);
    assert.equal(backup.settings.locked, true);
    for (const f of FIELDS) assert.deepEqual(backup.settings[f], live[f], `exported ${f}`);
    // The record seeded before the page loaded, every field as the page kept it.
    const seeded = { ...richRecord(), locked: true };
    for (const f of FIELDS) assert.deepEqual(backup.settings[f], seeded[f], `the seeded ${f}`);

    // 2. Another place and name, typed into the dialog.
    const chosen = path.join(work, "ailleurs", "ma-copie.json");
    mkdirSync(path.dirname(chosen));
    await exportThroughDialog(host, async () => {
      typeKeys("ctrl+a");
      typeText(chosen);
      await sleep(300);
      typeKeys("Return");
    });
    const second = JSON.parse(await readWhenComplete(chosen));
    assert.deepEqual(second.settings, backup.settings);
    assert.deepEqual(readdirSync(path.dirname(chosen)), ["ma-copie.json"]);

    // 3. Cancelled: no file anywhere, the window goes on, the last message stays as it was.
    await exportThroughDialog(host, async () => typeKeys("Escape"));
    await sleep(1000);
    assert.equal(await status(host), STATUS.exported);
    assert.deepEqual(readdirSync(downloads), inDownloads);
    assert.deepEqual(readdirSync(path.dirname(chosen)), ["ma-copie.json"]);
    assert.equal(await sheetOpen(host), true);
    exported = { file: chosen, text: readFileSync(chosen, "utf8"), backup: second };
  });

  it(
    "imports: a bad file changes nothing, the backup restores every field unlocked on its verse",
    { skip },
    async () => {
      assert.ok(exported, "the export above succeeded");
      // Change things through the sheet, unlocked.
      await ctrlL(host);
      await waitFor("the unlock", async () => !(await isLocked(host)));
      await click(host, byTitle("Parchemin"), "the Parchemin swatch");
      await choose(host, "Récitateur", "qf-1");
      await choose(host, "Répéter", "progressive");
      await choose(host, "Langue traduction", "fr");
      await click(host, checkbox("Chiffres occidentaux dans le sceau d'ayah"), "the Latin digits box");
      await click(host, checkbox("Épingler la fenêtre au-dessus des autres"), "the pin box");
      await closeSettings(host);
      for (let i = 0; i < 3; i++) await key(host, "ArrowRight", "ArrowRight", 39);
      await waitFor("the verse to move", async () => (await currentVerse(host)) === "2:8");
      await openSettings(host);
      assert.equal(await status(host), STATUS.exported, "the message outlives the sheet");
      await ctrlL(host);
      await waitFor("the lock", () => isLocked(host));
      await sleep(SAVE_SETTLE);
      const changed = await stored(host);
      assert.equal(changed.theme, "parchemin");
      assert.equal(changed.reciter, "qf-1");
      assert.equal(changed.repeat.mode, "progressive");
      assert.equal(changed.latinAyahNumbers, false);
      assert.equal(changed.alwaysOnTop, true);
      assert.equal(changed.currentVerseKey, "2:8");
      assert.equal(changed.locked, true);

      // Not JSON: nothing changes, the message says so.
      const notJson = path.join(work, "pas-du-json.json");
      writeFileSync(notJson, "{ pas du json");
      await chooseFile(host, notJson);
      await waitFor("the invalid message", async () => (await status(host)) === STATUS.invalid);
      await sleep(SAVE_SETTLE);
      await assertUnchanged(changed, "parchemin", "2:8", true, "not JSON");

      // Another program's JSON holds none of the record's fields: refused.
      const other = path.join(work, "package.json");
      writeFileSync(other, JSON.stringify({ name: "autre", version: "1.0.0", dependencies: { a: "1" } }));
      await chooseFile(host, other);
      await waitFor("the invalid message", async () => (await status(host)) === STATUS.invalid);
      await sleep(SAVE_SETTLE);
      await assertUnchanged(changed, "parchemin", "2:8", true, "another program's JSON");

      // The backup replaces progress: asked first, and Annuler changes nothing.
      assert.equal(aboveOthers(host), true);
      await chooseFile(host, exported.file);
      await waitForButton(host, "Annuler");
      await click(host, sheetButton("Annuler"), "the cancel button of the question");
      await sleep(SAVE_SETTLE);
      await assertUnchanged(changed, "parchemin", "2:8", true, "a restore cancelled");
      assert.equal(await status(host), STATUS.invalid, "no new message");

      // Confirmed: every field back, opened on its verse, unlocked.
      await chooseFile(host, exported.file);
      await waitForButton(host, "Remplacer");
      await click(host, sheetButton("Remplacer"), "the confirm button of the question");
      await waitFor("the restored message", async () => (await status(host)) === STATUS.restored);
      // Said only once the host's copy holds it too.
      const copy = JSON.parse(readFileSync(path.join(work, "data-a", "study-record.json"), "utf8"));
      assertRestored(copy, exported.backup.settings, "the host's copy");
      await sleep(SAVE_SETTLE);
      const restored = await stored(host);
      assertRestored(restored, exported.backup.settings, "after import");
      await waitFor("the stored verse", async () => (await currentVerse(host)) === "2:5");
      assert.equal(await isLocked(host), false);
      assert.equal(await host.evaluate("document.documentElement.dataset.theme"), "rawda");
      assert.equal(
        await host.evaluate(
          `document.querySelector('[role=dialog] [title="Rawda (jardin)"]').getAttribute("aria-checked")`,
        ),
        "true",
      );
      await waitFor("the window to leave the top", () => !aboveOthers(host));
      await closeSettings(host);
      await openSettings(host);
      assert.equal(await status(host), STATUS.restored, "the message outlives the sheet");

      // A JSON list after that: again nothing changes.
      const list = path.join(work, "liste.json");
      writeFileSync(list, "[1, 2, 3]");
      await chooseFile(host, list);
      await waitFor("the invalid message", async () => (await status(host)) === STATUS.invalid);
      await sleep(SAVE_SETTLE);
      await assertUnchanged(restored, "rawda", "2:5", false, "a list");
      await closeSettings(host);
    },
  );

  it("a backup from the real window restores in a fresh profile", { skip }, async () => {
    assert.ok(exported, "the export above succeeded");
    const dataDir = path.join(work, "data-b");
    fresh = await startHost({ dataDir, env: offline });
    await waitFor("the welcome card", () =>
      fresh.evaluate(`!!document.querySelector("[data-part=welcome]")`),
    );
    await dismissWelcome(fresh);
    await waitFor("the welcome card to go", () =>
      fresh.evaluate(`!document.querySelector("[data-part=welcome]")`),
    );
    await openSettings(fresh);
    await chooseFile(fresh, exported.file);
    await waitFor("the restored message", async () => (await status(fresh)) === STATUS.restored);
    await sleep(SAVE_SETTLE);
    assertRestored(await stored(fresh), exported.backup.settings, "fresh profile");
    await waitFor("the stored verse", async () => (await currentVerse(fresh)) === "2:5");
    assert.equal(await isLocked(fresh), false);
    assert.equal(await fresh.evaluate("document.documentElement.dataset.theme"), "rawda");

    // Saved for good: still there when the program starts again on that folder.
    await fresh.stop();
    fresh = await startHost({ dataDir, env: offline });
    assertRestored(await stored(fresh), exported.backup.settings, "after a restart");
    await waitFor("the stored verse", async () => (await currentVerse(fresh)) === "2:5");
  });
});
