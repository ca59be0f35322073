// The offline download sheet in the real host window under Xvfb, against a
// loopback HTTPS server that answers each file after 20 ms: a juz (564
// verses) advances, is cancelled half-way, and on reopening the coverage
// matches the files on disk; then a surah where two files fail.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { toneMp3 } from "../support/audio.mjs";
import { startLoopbackHttps } from "../support/loopbackHttps.mjs";
import { hostBuilt, seedRecord, startHost, waitFor } from "./harness.mjs";

const DELAY_MS = 20;
const SHEET = '[role=dialog][aria-label="Gestionnaire de téléchargement hors ligne"]';

/** Verse files on disk for every reciter (word files live in their own folder). */
function verseFilesOnDisk(dataDir) {
  const root = path.join(dataDir, "offline-audio");
  let files = [];
  try {
    for (const folder of readdirSync(root, { withFileTypes: true })) {
      if (!folder.isDirectory() || folder.name === "word-by-word") continue;
      files = files.concat(readdirSync(path.join(root, folder.name)).filter((f) => /^\d{6}\.mp3$/.test(f)));
    }
  } catch {
    /* nothing stored yet */
  }
  return files.sort();
}

/** Juz 30 is surahs 78 to 114: the file names (or addresses) of its verses. */
const juz30 = (names) =>
  names.filter((n) => {
    const m = /(\d{3})\d{3}\.mp3$/.exec(n);
    return m !== null && Number(m[1]) >= 78;
  });

describe("offline downloads in the real host", { skip: !hostBuilt && "host not built" }, () => {
  let host;
  let server;
  let work;
  let dataDir;
  const requests = [];

  before(async () => {
    work = mkdtempSync(path.join(tmpdir(), "nurvela-host-download-"));
    dataDir = path.join(work, "data");
    const tone = toneMp3(0.3);
    server = await startLoopbackHttps(work, (req, res) => {
      const url = req.url ?? "";
      requests.push(url);
      setTimeout(() => {
        if (url.endsWith("/112002.mp3")) {
          res.writeHead(200, { "content-type": "text/html" }).end("<!doctype html><p>not here</p>");
        } else if (url.endsWith("/112003.mp3") || !url.endsWith(".mp3")) {
          res.writeHead(404).end();
        } else {
          res.writeHead(200, { "content-type": "audio/mpeg", "content-length": tone.length }).end(tone);
        }
      }, DELAY_MS);
    });
    host = await startHost({ dataDir, env: server.env });
    const record = {
      selection: { mode: "juz", juzNumber: 30 },
      wordAudio: false,
      displayMode: "normal",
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
  });

  after(async () => {
    await host?.stop();
    await server?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  const inSheet = (body) =>
    host.evaluate(
      `(() => { const sheet = document.querySelector(${JSON.stringify(SHEET)}); if (!sheet) return null; ${body} })()`,
    );
  const status = () => inSheet(`return sheet.querySelector("[role=status]").textContent;`);
  const versePill = (heading) =>
    inSheet(`const section = [...sheet.querySelectorAll("section")].find((s) => s.querySelector("h3").textContent.startsWith(${JSON.stringify(heading)}));
      const pill = section.querySelector("[data-part=coverage-pill][data-kind=verse]");
      return pill.textContent + " " + pill.dataset.state;`);
  const clickButton = (selector) =>
    inSheet(
      `const b = sheet.querySelector(${JSON.stringify(selector)}); if (!b || b.disabled) return false; b.click(); return true;`,
    );

  async function openSheet() {
    const opened = await host.evaluate(`(() => {
      if (!document.querySelector('[role=dialog][aria-labelledby]')) document.querySelector('button[title="Paramètres"]').click();
      return true;
    })()`);
    assert.equal(opened, true);
    await waitFor("the settings sheet's download button", () =>
      host.evaluate(`(() => {
        const b = [...document.querySelectorAll("[role=dialog] button")].find((x) => x.textContent.trim() === "Téléchargement hors ligne");
        if (!b) return false;
        b.click();
        return true;
      })()`),
    );
    await waitFor("the download sheet", () =>
      host.evaluate(`!!document.querySelector(${JSON.stringify(SHEET)})`),
    );
  }

  it("downloads a juz with progress, cancels half-way, and shows the coverage that is on disk", async () => {
    await openSheet();
    // The player may already have stored the first verses it fetched.
    await waitFor("the coverage of what is on disk", async () => {
      const stored = juz30(verseFilesOnDisk(dataDir)).length;
      return (
        stored < 10 &&
        (await versePill("Passage sélectionné")) ===
          `versets${stored}/564 ${stored ? "is-partial" : "is-none"}`
      );
    });
    assert.equal(await clickButton('button[title="Télécharger : Juz 30"]'), true);

    const seen = [];
    await waitFor(
      "half the juz",
      async () => {
        const m = /^Versets (\d+)\/564$/.exec((await status()) ?? "");
        if (m) seen.push(Number(m[1]));
        return m && Number(m[1]) >= 280;
      },
      { timeout: 60000, interval: 100 },
    );
    assert.ok(new Set(seen).size >= 3, `the count advanced in steps: ${seen.join(" ")}`);
    assert.equal(await inSheet(`return !!sheet.querySelector("[role=progressbar]");`), true);
    assert.equal(await clickButton('button[title="Télécharger : Sourate 1"]'), false, "other runs wait");
    assert.equal(
      await inSheet(
        `const b = [...sheet.querySelectorAll("button")].find((x) => x.textContent === "Annuler"); b.click(); return true;`,
      ),
      true,
    );
    await waitFor(
      "the cancelled run",
      async () => (await status()) === "Juz 30 — annulé (le déjà téléchargé est conservé)",
      {
        timeout: 20000,
      },
    );

    const files = juz30(verseFilesOnDisk(dataDir));
    const verseRequests = juz30(requests);
    assert.ok(files.length >= 280 && files.length < 564, `${files.length} files kept`);
    // Requests in flight at the cancel finish and are stored; nothing else starts.
    assert.equal(verseRequests.length, files.length);

    // Closing only the download sheet, then opening it again: fresh listing, same figures.
    assert.equal(await clickButton('button[title="Fermer"]'), true);
    await waitFor("the sheet closed", async () => (await inSheet("return true;")) === null);
    await openSheet();
    await waitFor(
      "the coverage read from disk",
      async () => (await versePill("Passage sélectionné")) === `versets${files.length}/564 is-partial`,
    );
    assert.equal(await status(), "Juz 30 — annulé (le déjà téléchargé est conservé)");
  });

  it("counts the files that fail, keeps the others, and a rerun fetches only what is missing", async () => {
    await host.evaluate(`(() => {
      const sheet = document.querySelector(${JSON.stringify(SHEET)});
      const section = [...sheet.querySelectorAll("section")].find((s) => s.querySelector("h3").textContent === "Par sourate");
      const select = section.querySelector("select");
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, "112");
      select.dispatchEvent(new Event("change", { bubbles: true }));
      return true;
    })()`);
    const before = requests.length;
    await waitFor("the surah button", () => clickButton('button[title="Télécharger : Sourate 112"]'));
    await waitFor("the failures", async () => (await status()) === "2 échec(s), relance possible", {
      timeout: 20000,
    });
    assert.equal(requests.length - before, 4);
    assert.deepEqual(
      verseFilesOnDisk(dataDir).filter((f) => f.startsWith("112")),
      ["112001.mp3", "112004.mp3"],
    );
    assert.equal(await versePill("Par sourate"), "versets2/4 is-partial");

    const again = requests.length;
    await waitFor("the surah button again", () => clickButton('button[title="Télécharger : Sourate 112"]'));
    await waitFor(
      "the second run",
      async () => (await status()) === "2 échec(s), relance possible" && requests.length - again === 2,
      {
        timeout: 20000,
      },
    );
    assert.deepEqual(
      requests
        .slice(again)
        .map((u) => u.slice(-10))
        .sort(),
      ["112002.mp3", "112003.mp3"],
    );
  });
});
