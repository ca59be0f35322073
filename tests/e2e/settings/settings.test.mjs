// The settings sheet, help and welcome card on the page's own assembly in
// Debian's Chromium: the welcome card once per profile, a backup exported
// through the browser's download and imported back, and screenshots of the
// main screens in every theme.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { fileURLToPath } from "node:url";
import path from "node:path";
import { openHarness } from "../reader/harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const shots = path.join(here, "screenshots");
const THEMES = ["galaxy", "rawda", "parchemin", "contrast"];

describe("settings, help and welcome in Chromium", () => {
  let h;
  let page;
  let tmp;
  const record = () => page.evaluate(() => window.appHarness.record());
  const settle = () =>
    page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 50))));
  const sheet = () => page.getByRole("dialog", { name: "Paramètres" });

  before(async () => {
    h = await openHarness({
      width: 900,
      height: 640,
      config: path.join(here, "vite.config.mjs"),
      html: "app.html",
      global: "appHarness",
    });
    page = h.page;
    await page.emulateMedia({ reducedMotion: "reduce" });
    tmp = await mkdtemp(path.join(tmpdir(), "nurvela-backup-"));
    await mkdir(shots, { recursive: true });
  });
  after(async () => {
    await h?.close();
    if (tmp) await rm(tmp, { recursive: true, force: true });
  });

  it("greets a fresh profile once: the first key only dismisses the card, and it never returns", async () => {
    await page.getByRole("dialog", { name: "Bienvenue" }).waitFor();
    await page.screenshot({ path: path.join(shots, "galaxy-welcome.png") });
    await page.keyboard.press("?");
    await settle();
    assert.equal(await page.getByRole("dialog", { name: "Bienvenue" }).count(), 0);
    assert.equal(await page.getByRole("dialog", { name: "Aide" }).count(), 0, "the key did nothing else");
    assert.equal((await record()).coachmarkSeen, true);
    await page.waitForTimeout(300); // past the store's save delay
    await page.reload();
    await page.evaluate(() => window.appHarness.ready);
    await settle();
    assert.equal(await page.getByRole("dialog", { name: "Bienvenue" }).count(), 0);
    await page.keyboard.press("?");
    await page.getByRole("dialog", { name: "Aide" }).waitFor();
    await page.keyboard.press("Escape");
    await settle();
    assert.equal(await page.getByRole("dialog", { name: "Aide" }).count(), 0);
    assert.deepEqual(h.errors, []);
  });

  it("behind the open settings sheet, keys belong to the focused control, not to the session", async () => {
    const session = () =>
      page.evaluate(() => {
        const s = window.appHarness.app.controller.getState();
        const r = window.appHarness.record();
        return {
          playing: s.playing,
          verse: s.currentVerse?.verseKey,
          display: r.displayMode,
          practice: r.practice.mode,
        };
      });
    await page.evaluate(() => {
      window.appHarness.app.controller.onDismissWelcome();
      window.appHarness.update({ currentVerseKey: "1:3" });
    });
    const before = await session();
    await page.evaluate(() => window.appHarness.openSettings());
    const pin = sheet().getByLabel("Épingler la fenêtre au-dessus des autres");
    const pinned = await pin.isChecked();
    await pin.focus();
    await page.keyboard.press("Space");
    await settle();
    assert.equal(await pin.isChecked(), !pinned, "Space toggled the focused checkbox");
    for (const key of ["ArrowRight", "ArrowLeft", "KeyD", "KeyH", "KeyF", "KeyM", "KeyG", "KeyP"]) {
      await page.keyboard.press(key);
    }
    await settle();
    assert.equal(await sheet().count(), 1, "the sheet is still open");
    assert.deepEqual(await session(), before);
    assert.deepEqual((await record()).fragileVerses, {});
    // The "always" rows still act: Ctrl+H cycles the veil.
    await page.keyboard.press("Control+KeyH");
    await settle();
    assert.notEqual((await session()).practice, before.practice);
    await pin.focus();
    await page.keyboard.press("Space");
    await page.keyboard.press("Control+KeyH");
    await page.keyboard.press("Control+KeyH");
    await page.keyboard.press("Escape");
    await settle();
    assert.equal(await sheet().count(), 0);
    assert.deepEqual(h.errors, []);
  });

  // Nothing the dock shows may cover the verse: the Arabic text of the current
  // verse (the stage's, or the current row's) against the grade bar and notice.
  const coverage = () =>
    page.evaluate(() => {
      const rect = (el) => el && el.getBoundingClientRect();
      const bar = rect(document.querySelector("[data-part=grade-bar]"));
      const notice = rect(document.querySelector("[role=status]"));
      const row = document.querySelector("[data-verse-key][data-current]");
      const verse = [...(row ?? document).querySelectorAll('[lang="ar"]')].find(
        (el) => el.getBoundingClientRect().height > 0,
      );
      const v = rect(verse);
      const list = rect(document.querySelector("[data-part=verse-list]"));
      const over = (a, b) =>
        !!(a && b && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom);
      const within = (r) =>
        !!r &&
        r.top >= (list ? list.top - 1 : 0) &&
        r.bottom <= (list ? list.bottom + 1 : window.innerHeight) &&
        r.bottom <= window.innerHeight;
      return {
        bar: !!bar,
        notice: notice && document.querySelector("[role=status]").textContent,
        barOver: over(bar, v),
        noticeOver: over(notice, v),
        verseShown: within(v),
      };
    });

  for (const [width, height, mode] of [
    [900, 640, "normal"],
    [340, 330, "normal"],
    [290, 120, "minimalist"],
  ]) {
    it(`at ${width}×${height} (${mode}) the grade bar and the review-done notice leave the verse visible`, async () => {
      await page.setViewportSize({ width, height });
      await page.evaluate((displayMode) => {
        window.appHarness.app.controller.onDismissWelcome();
        window.appHarness.update({
          displayMode,
          srsEnabled: true,
          selection: { mode: "review", label: "Révision", verseKeys: ["112:1", "112:2"] },
          currentVerseKey: "112:2",
          practice: { mode: "hidden", firstWordsCount: 3 },
        });
      }, mode);
      await settle();
      try {
        await page.keyboard.press("KeyH");
        await page.locator("[data-part=grade-bar]").waitFor();
        await settle();
        await page.screenshot({ path: path.join(shots, `grade-bar-${width}x${height}.png`) });
        const graded = await coverage();
        assert.equal(graded.barOver, false, "the grade bar leaves the verse uncovered");
        assert.equal(graded.verseShown, true, "the verse is in view");
        await page.keyboard.press("Digit3");
        await page.getByText("Révision terminée — les prochains versets reviendront à leur date.").waitFor();
        await settle();
        await page.screenshot({ path: path.join(shots, `review-done-${width}x${height}.png`) });
        const done = await coverage();
        assert.equal(done.notice, "Révision terminée — les prochains versets reviendront à leur date.");
        assert.equal(done.noticeOver, false, "the notice leaves the verse uncovered");
      } finally {
        await page.evaluate(() => {
          window.appHarness.app.overlays.hideNotice();
          window.appHarness.update({
            displayMode: "normal",
            srsEnabled: false,
            selection: { mode: "surah", surahNumber: 1, fromAyah: 1, toAyah: 7 },
            practice: { mode: "full", firstWordsCount: 3 },
            srs: {},
          });
        });
        await page.setViewportSize({ width: 900, height: 640 });
      }
      assert.deepEqual(h.errors, []);
    });
  }

  it("exports a backup through the download, restores it after changes, and refuses a bad file", async () => {
    await page.evaluate(() => window.appHarness.update({ currentVerseKey: "1:5", playbackRate: 1.25 }));
    await page.evaluate(() => window.appHarness.openSettings());
    await sheet().getByTitle("Rawda (jardin)").click();
    await sheet().getByLabel("Récitateur", { exact: true }).selectOption("qf-3");
    await sheet().getByLabel("Épingler la fenêtre au-dessus des autres").check();
    const saved = await record();
    assert.equal(saved.theme, "rawda");

    const [download] = await Promise.all([
      page.waitForEvent("download"),
      sheet().getByRole("button", { name: "Exporter mes données" }).click(),
    ]);
    const day = new Date().toISOString().slice(0, 10);
    assert.equal(download.suggestedFilename(), `nurvela-sauvegarde-${day}.json`);
    const file = path.join(tmp, download.suggestedFilename());
    await download.saveAs(file);
    const text = await readFile(file, "utf8");
    const backup = JSON.parse(text);
    assert.equal(text, JSON.stringify(backup, null, 2));
    assert.deepEqual(Object.keys(backup), ["app", "version", "exportedAt", "settings"]);
    assert.equal(await sheet().getByRole("status").textContent(), "Sauvegarde exportée.");

    // Change things, close and reopen: the message stays.
    await sheet().getByTitle("Parchemin").click();
    await sheet().getByLabel("Récitateur", { exact: true }).selectOption("qf-1");
    await sheet().getByLabel("Épingler la fenêtre au-dessus des autres").uncheck();
    await sheet().getByRole("button", { name: "Fermer (Échap)" }).click();
    await page.evaluate(() => window.appHarness.update({ currentVerseKey: "1:2", locked: true }));
    await page.evaluate(() => window.appHarness.openSettings());
    assert.equal(await sheet().getByRole("status").textContent(), "Sauvegarde exportée.");

    const bad = path.join(tmp, "bad.json");
    await writeFile(bad, "[1, 2, 3]");
    const changed = await record();
    await sheet().getByTestId("backup-file").setInputFiles(bad);
    await sheet().getByText("Fichier invalide — rien n'a changé.").waitFor();
    assert.deepEqual(await record(), changed);

    await sheet().getByTestId("backup-file").setInputFiles(file);
    // The grades of the earlier tests are progress the restore would replace: it asks first.
    const replace = sheet().getByRole("button", { name: "Remplacer" });
    const restored = sheet().getByText("Réglages et données restaurés.");
    await replace.or(restored).first().waitFor();
    if (await replace.isVisible()) await replace.click();
    await restored.waitFor();
    assert.deepEqual(await record(), { ...saved, locked: false });
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), "rawda");
    assert.equal(await sheet().getByTitle("Rawda (jardin)").getAttribute("aria-checked"), "true");
    assert.equal(await page.getAttribute("[data-verse-key][data-current]", "data-verse-key"), "1:5");
    await page.evaluate(() => window.appHarness.closeAll());
    assert.deepEqual(h.errors, []);
  });

  it("draws the main screens in every theme", async () => {
    const screens = [
      ["normal", () => {}],
      ["minimalist", () => page.evaluate(() => window.appHarness.update({ displayMode: "minimalist" }))],
      [
        "decor",
        () =>
          page.evaluate(() =>
            window.appHarness.update({
              ambientDecor: true,
              decorMinutes: 61,
              decorDate: new Date().toISOString().slice(0, 10),
            }),
          ),
      ],
      ["settings", () => page.evaluate(() => window.appHarness.openSettings())],
      ["help", () => page.evaluate(() => window.appHarness.openHelp())],
      ["download", () => page.evaluate(() => window.appHarness.openDownload())],
    ];
    for (const theme of THEMES) {
      for (const [name, show] of screens) {
        await page.evaluate((theme) => {
          window.appHarness.closeAll();
          window.appHarness.update({ theme, displayMode: "normal", ambientDecor: false });
        }, theme);
        await show();
        await settle();
        await page.screenshot({ path: path.join(shots, `${theme}-${name}.png`) });
      }
    }
    await page.evaluate(() => window.appHarness.closeAll());
    assert.deepEqual(h.errors, []);
  });
});
