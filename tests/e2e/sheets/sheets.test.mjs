// The study sheets end to end in Chromium through the page's own assembly:
// passage sheet, playlists and surah picker, mastery atlas with its drill
// grid and review panel, the grade bar, Escape order and focus return.
// Screenshots of each sheet at a normal and a compact size go to
// $NURVELA_SCREENSHOTS (a temporary folder by default).
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { toneMp3 } from "../support/audio.mjs";
import { openHarness } from "../reader/harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const shots = process.env.NURVELA_SCREENSHOTS ?? mkdtempSync(path.join(tmpdir(), "nurvela-sheets-shots-"));
mkdirSync(shots, { recursive: true });
const wait = (ms) => new Promise((r) => setTimeout(r, ms));
const NORMAL = { width: 900, height: 640 };
const COMPACT = { width: 340, height: 330 };

describe("study sheets in Chromium", () => {
  let h;
  let page;
  before(async () => {
    h = await openHarness({
      config: path.join(here, "vite.config.mjs"),
      html: "sheets.html",
      global: "sheetsHarness",
      width: NORMAL.width,
      height: NORMAL.height,
      files: { "audio/tone.mp3": toneMp3(0.25) },
    });
    page = h.page;
  });
  after(async () => {
    if (h) assert.deepEqual(h.errors, []);
    await h?.close();
  });

  const start = (settings, sources) =>
    h.evaluate(
      ([settings, sources]) => window.sheetsHarness.start({ settings, sources }),
      [settings, sources],
    );
  const session = () => h.evaluate(() => window.sheetsHarness.session());
  const record = async () => (await session()).record;
  const dialog = (name) => page.getByRole("dialog", { name, exact: true });
  /** Reads (the session by default) until check passes or ms pass; the last reading. */
  async function until(check, ms = 8000, read = session) {
    const t0 = Date.now();
    for (;;) {
      const s = await read();
      if (check(s)) return s;
      if (Date.now() - t0 > ms) return s;
      await wait(50);
    }
  }
  async function shoot(name, size) {
    await page.setViewportSize(size);
    await wait(150);
    await page.screenshot({ path: path.join(shots, `${name}-${size.width}x${size.height}.png`) });
  }
  const sizes = async (name) => {
    await shoot(name, COMPACT);
    await shoot(name, NORMAL);
  };

  it("P opens the Juz tab on the current juz; choosing a juz opens it and closes the sheet", async () => {
    await start({ selection: { mode: "juz", juzNumber: 3 } });
    await page.keyboard.press("p");
    const sheet = dialog("Passage");
    await sheet.waitFor();
    assert.equal(await sheet.getByRole("tab", { selected: true }).textContent(), "Juz");
    const juz = sheet.getByRole("combobox", { name: "Juz", exact: true });
    assert.equal(await juz.inputValue(), "3");
    await sizes("passage-juz");
    await juz.selectOption("5");
    await sheet.getByRole("button", { name: "Réviser — Juz 5" }).click();
    const s = await until((s) => s.sheets.length === 0);
    assert.deepEqual(s.record.selection, { mode: "juz", juzNumber: 5 });
    assert.equal(s.key, "4:24", "the juz opens on its first verse");
  });

  it("the passage sheet keeps one height across its tabs: the tab strip stays under the pointer", async () => {
    await start({
      selection: { mode: "juz", juzNumber: 3 },
      fragileVerses: { "2:5": { markedAt: new Date().toISOString(), count: 2 } },
    });
    await page.keyboard.press("p");
    const sheet = dialog("Passage");
    await sheet.waitFor();
    const strip = sheet.getByRole("tablist");
    const places = [];
    for (const name of ["Juz", "Sourate", "Révision", "Playlists", "Juz"]) {
      await sheet.getByRole("tab", { name, exact: true }).click();
      await wait(50);
      const box = await strip.boundingBox();
      const whole = await sheet.boundingBox();
      places.push({ name, top: Math.round(box.y), height: Math.round(whole.height) });
    }
    for (const p of places) assert.deepEqual([p.top, p.height], [places[0].top, places[0].height], p.name);
    await page.keyboard.press("Escape");
  });

  it("the Sourate tab opens on the surah of the verse being studied", async () => {
    await start({ selection: { mode: "juz", juzNumber: 2 }, currentVerseKey: "2:200" });
    await page.keyboard.press("p");
    const sheet = dialog("Passage");
    await sheet.getByRole("tab", { name: "Sourate", exact: true }).click();
    assert.equal(await sheet.getByRole("combobox", { name: "Sourate", exact: true }).inputValue(), "2");
    assert.equal(await sheet.getByLabel("À l'ayah").inputValue(), "286");
    await page.keyboard.press("Escape");
  });

  it("the passage tabs are one tab stop; arrow keys move between them", async () => {
    await start({ selection: { mode: "juz", juzNumber: 3 } });
    await page.keyboard.press("p");
    const sheet = dialog("Passage");
    const tabs = sheet.getByRole("tab");
    const focused = () =>
      page.evaluate(() => [
        document.activeElement?.getAttribute("role"),
        document.activeElement?.textContent,
      ]);
    // The tab strip moves the focus in a task after the key, not during it:
    // wait for it to land before reading it.
    const focusMovesTo = async (name, message) =>
      assert.deepEqual(await until((f) => f[1] === name, 3000, focused), ["tab", name], message);
    await tabs.first().focus();
    await page.keyboard.press("ArrowRight");
    await focusMovesTo("Sourate");
    assert.equal(await sheet.getByRole("tab", { selected: true }).textContent(), "Sourate");
    await page.keyboard.press("ArrowLeft");
    await focusMovesTo("Juz");
    await page.keyboard.press("ArrowLeft");
    await focusMovesTo("Playlists", "the arrows wrap around");
    // Tab leaves the strip at once; Shift+Tab comes back onto the chosen tab.
    await page.keyboard.press("Tab");
    assert.notEqual((await focused())[0], "tab");
    await page.keyboard.press("Shift+Tab");
    assert.deepEqual(await focused(), ["tab", "Playlists"]);
    await page.keyboard.press("Escape");
  });

  it("gathers two overlapping ranges and reviews each verse once", async () => {
    await start({ selection: { mode: "surah", surahNumber: 2, fromAyah: 1, toAyah: 5 } });
    await page.keyboard.press("p");
    const sheet = dialog("Passage");
    assert.equal(await sheet.getByRole("tab", { selected: true }).textContent(), "Sourate");
    assert.equal(await sheet.getByLabel("De l'ayah").inputValue(), "1");
    assert.equal(await sheet.getByLabel("À l'ayah").inputValue(), "5");
    await sheet.getByRole("button", { name: "Ajouter à la sélection" }).click();
    await sheet.getByLabel("De l'ayah").fill("3");
    await sheet.getByLabel("À l'ayah").fill("8");
    await sheet.getByRole("button", { name: "Ajouter à la sélection" }).click();
    assert.equal(await sheet.getByRole("heading", { name: "Sélection (2)" }).count(), 1);
    await sizes("passage-surah-gathered");
    await sheet.getByRole("button", { name: "Réviser la sélection (2)" }).click();
    const s = await until((s) => s.sheets.length === 0);
    assert.deepEqual(s.record.selection, {
      mode: "review",
      label: "Sélection — 2 passages",
      verseKeys: ["2:1", "2:2", "2:3", "2:4", "2:5", "2:6", "2:7", "2:8"],
    });
    // Opened again: the gathered selection is empty, the fields keep the last values.
    await page.keyboard.press("p");
    assert.equal(await dialog("Passage").getByRole("tab", { selected: true }).textContent(), "Révision");
    await dialog("Passage").getByRole("tab", { name: "Sourate" }).click();
    assert.equal(await dialog("Passage").getByLabel("De l'ayah").inputValue(), "3");
    assert.equal(
      await dialog("Passage")
        .getByRole("button", { name: /^Réviser — 2\. Al-Baqara 3-8/ })
        .count(),
      1,
    );
  });

  it("Révision tab: board order, one verse reviewed alone, a verse removed from the fragiles", async () => {
    const at = new Date().toISOString();
    await start({
      selection: { mode: "review", label: "x", verseKeys: ["1:1"] },
      fragileVerses: {
        "2:5": { markedAt: at, count: 2 },
        "10:1": { markedAt: at, count: 2 },
        "3:7": { markedAt: at, count: 5 },
      },
    });
    await page.keyboard.press("p");
    const sheet = dialog("Passage");
    const rows = sheet.locator("[data-part=board-rows] li");
    assert.deepEqual(await rows.evaluateAll((els) => els.map((e) => e.dataset.key)), ["3:7", "10:1", "2:5"]);
    assert.deepEqual(await sheet.locator("[data-part=figures] dd").allTextContents(), ["3", "9", "7"]);
    await sizes("passage-fragile");
    await rows.nth(2).getByRole("button", { name: "Retirer des fragiles" }).click();
    assert.deepEqual(Object.keys((await record()).fragileVerses).sort(), ["10:1", "3:7"]);
    await rows.nth(0).getByRole("button", { name: "Réviser" }).click();
    const s = await until((s) => s.sheets.length === 0);
    assert.deepEqual(s.record.selection, { mode: "review", label: "3. Aal-i-Imraan 7", verseKeys: ["3:7"] });
  });

  it("the atlas's close button closes it alone, giving the focus back; Escape closes it with the passage sheet", async () => {
    await start({ selection: { mode: "review", label: "x", verseKeys: ["1:1"] } });
    await page.keyboard.press("p");
    const opener = dialog("Passage").getByRole("button", { name: "Atlas de maîtrise" });
    await opener.click();
    await dialog("Atlas de maîtrise").waitFor();
    assert.deepEqual((await session()).sheets, ["passage", "atlas"]);
    // The colour key stays at every height (compact on short windows).
    for (const size of [COMPACT, { width: 900, height: 400 }, NORMAL]) {
      await page.setViewportSize(size);
      await wait(150);
      const key = dialog("Atlas de maîtrise").getByRole("list", { name: "Légende" });
      assert.equal(await key.isVisible(), true, `key at ${size.width}×${size.height}`);
      const box = await key.boundingBox();
      assert.ok(box.y + box.height <= size.height, `key inside the window at ${size.width}×${size.height}`);
    }
    await dialog("Atlas de maîtrise").getByRole("button", { name: "Fermer (Échap)" }).click();
    assert.deepEqual((await session()).sheets, ["passage"]);
    assert.equal(await opener.evaluate((el) => el === document.activeElement), true);
    await opener.click();
    await dialog("Atlas de maîtrise").waitFor();
    await page.keyboard.press("Escape");
    assert.deepEqual((await session()).sheets, []);
    await dialog("Passage").waitFor({ state: "detached" });
  });

  it("drill grid clicks are written only when the grid is left", async () => {
    const old = new Date(Date.now() - 400 * 86400000).toISOString();
    await start({
      masteredVerses: { "1:4": { masteredAt: old } },
      fragileVerses: { "1:4": { markedAt: "", count: 12 } },
    });
    await h.evaluate(() => window.sheetsHarness.app.overlays.openSheet({ kind: "atlas" }));
    const atlas = dialog("Atlas de maîtrise");
    const tile = atlas.getByRole("button", { name: "1. Al-Faatiha · 1/7 à revoir" });
    assert.equal(await tile.getAttribute("data-heat"), "stale");
    await sizes("atlas");
    await tile.click();
    const grid = dialog("1. Al-Faatiha");
    const cell = (n) => grid.locator("[data-part=drill-cell]").nth(n - 1);
    assert.equal(await cell(4).getAttribute("title"), "Ayah 4 — maîtrisé, historiquement difficile (×12)");
    await cell(1).click();
    for (let i = 0; i < 2; i++) await cell(2).click();
    for (let i = 0; i < 3; i++) await cell(3).click();
    assert.deepEqual(
      await grid
        .locator("[data-part=drill-cell]")
        .evaluateAll((els) => els.slice(0, 3).map((e) => e.dataset.heat)),
      ["fresh", "fragile", "blank"],
    );
    let r = await record();
    assert.deepEqual(Object.keys(r.masteredVerses), ["1:4"], "nothing written while the grid is open");
    await sizes("atlas-drill");
    await grid.getByRole("button", { name: "1. Al-Faatiha" }).click();
    r = await record();
    assert.deepEqual(Object.keys(r.masteredVerses).sort(), ["1:1", "1:4"]);
    assert.deepEqual(Object.keys(r.fragileVerses).sort(), ["1:2", "1:4"]);
    // By keyboard: the arrows move between tiles (down is a full row of the
    // grid) and Enter opens the surah.
    const focused = () => page.evaluate(() => document.activeElement?.textContent);
    await atlas.locator("[data-part=tile]").first().focus();
    await page.keyboard.press("ArrowRight");
    assert.equal(await focused(), "2");
    const columns = await atlas
      .locator("[data-part=atlas-grid]")
      .evaluate((g) => window.getComputedStyle(g).gridTemplateColumns.split(" ").length);
    await page.keyboard.press("ArrowDown");
    assert.equal(await focused(), String(2 + columns));
    await page.keyboard.press("ArrowUp");
    await page.keyboard.press("Enter");
    await dialog("2. Al-Baqara").locator("[data-part=drill-cell]").first().waitFor();
    assert.equal(await focused(), "1", "the surah's first verse takes the focus");
    // Closing the sheet from the grid writes too.
    await dialog("2. Al-Baqara").locator("[data-part=drill-cell]").nth(9).click();
    await page.keyboard.press("Escape");
    await until((s) => s.sheets.length === 0);
    assert.ok((await record()).masteredVerses["2:10"], "2:10 written on close");
  });

  it("the review panel starts today's batch and closes the atlas only", async () => {
    const day = (n) => {
      const d = new Date();
      d.setDate(d.getDate() + n);
      return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
    };
    const rec = (due) => ({ due, last: day(-5), interval: 4, ease: 2.5, reps: 2, lapses: 0 });
    await start({
      selection: { mode: "juz", juzNumber: 1 },
      srs: { "1:1": rec(day(-3)), "1:2": rec(day(0)), "1:3": rec(day(2)) },
      reviewLog: { [day(0)]: 6, [day(-1)]: 40, [day(-9)]: 2 },
      srsDailyCap: 3,
    });
    await page.keyboard.press("p");
    await dialog("Passage").getByRole("tab", { name: "Révision" }).click();
    await dialog("Passage").getByRole("button", { name: "Atlas de maîtrise" }).click();
    const panel = dialog("Atlas de maîtrise").getByRole("region", { name: "Révision du jour" });
    assert.equal(
      await panel.locator("[data-part=review-subtitle]").textContent(),
      "2 versets échus · ~1 min",
    );
    assert.deepEqual(await panel.locator("[data-part=forecast-count]").allTextContents(), [
      "2",
      "0",
      "1",
      "0",
      "0",
      "0",
      "0",
    ]);
    assert.equal(await panel.locator("[data-part=regularity-cell]").count(), 105);
    assert.equal(
      await panel.getByRole("figure", { name: /^Régularité/ }).getAttribute("aria-label"),
      "Régularité : 3 jours actifs sur 15 semaines",
    );
    await panel.getByText("Personnaliser").click();
    await panel.getByRole("radio", { name: "Détendu" }).click();
    await panel.getByLabel("Versets par jour (max)").fill("1");
    await panel.getByLabel("Versets par jour (max)").press("Enter");
    const r = await record();
    assert.equal(r.srsPace, "relaxed");
    assert.equal(r.srsDailyCap, 3, "the cap is held to 3–100");
    await sizes("atlas-review-panel");
    await panel.getByRole("button", { name: "Commencer (2)" }).click();
    const s = await until((s) => s.sheets.length === 1);
    assert.deepEqual(s.sheets, ["passage"]);
    assert.deepEqual(s.record.selection.verseKeys, ["1:1", "1:2"]);
    assert.equal(
      await dialog("Passage").getByRole("tab", { selected: true }).textContent(),
      "Révision",
      "the open sheet follows the new passage",
    );
  });

  it("a playlist built in the manager and the picker plays its items in turn", async () => {
    await start(
      { repeat: { mode: "ayah", count: 1, rangeCount: 1, pauseSeconds: 0 }, memorizedSurahs: [112] },
      { "*": "audio/tone.mp3" },
    );
    await page.keyboard.press("p");
    const sheet = dialog("Passage");
    await sheet.getByRole("tab", { name: "Playlists" }).click();
    assert.equal(
      await sheet.getByText("Aucune playlist — crées-en une pour enchaîner tes passages.").count(),
      1,
    );
    await sheet.getByRole("button", { name: "Nouvelle playlist" }).click();
    await sheet.getByLabel("Nom de la playlist").fill("Soir");
    await sheet.getByRole("button", { name: "Ajouter des sourates" }).click();
    const picker = dialog("Ajouter des sourates");
    assert.equal(
      await picker.getByPlaceholder("Rechercher…").evaluate((el) => el === document.activeElement),
      true,
    );
    await picker.getByRole("radio", { name: "Mémorisées" }).click();
    assert.equal(await picker.locator("[data-part=picker-row]:not([hidden])").count(), 1);
    await picker.getByRole("radio", { name: "Toutes" }).click();
    await picker.getByPlaceholder("Rechercher…").fill("ikhl");
    await picker.locator("[data-part=picker-row]:not([hidden])").first().click();
    await picker.getByPlaceholder("Rechercher…").fill("");
    await picker.locator("[data-part=picker-row]").nth(110).click(); // 111. Al-Masad
    await picker
      .locator("[data-part=picker-row]")
      .nth(113)
      .getByRole("button", { name: "Marquer mémorisée" })
      .click();
    assert.deepEqual((await record()).memorizedSurahs, [112, 114]);
    assert.equal(await picker.getByText("2 sélectionnée(s) · point vert = mémorisée · ↵ sajda").count(), 1);
    await sizes("surah-picker");
    // Narrow windows keep the juz column, and the four filters fit on one line.
    for (const size of [{ width: 480, height: 400 }, COMPACT]) {
      await page.setViewportSize(size);
      await wait(150);
      const m = await picker.evaluate((d) => {
        const filters = d.querySelector("[role=radiogroup]");
        const juz = d.querySelector("[data-part=picker-row]").lastElementChild.getBoundingClientRect();
        return {
          overflow: filters.scrollWidth - filters.clientWidth,
          juzWidth: juz.width,
          juzRight: juz.right,
        };
      });
      assert.equal(m.overflow, 0, `filters fit at ${size.width} px`);
      assert.ok(
        m.juzWidth > 0 && m.juzRight <= size.width,
        `juz column at ${size.width} px: ${JSON.stringify(m)}`,
      );
    }
    await page.setViewportSize(NORMAL);
    await picker.getByRole("button", { name: "Ajouter (2)" }).click();
    await picker.waitFor({ state: "detached" });
    // A free range appended after them, then moved up to the top.
    await sheet.getByLabel("Sourate", { exact: true }).selectOption("113");
    await sheet.getByLabel("À", { exact: true }).fill("2");
    await sheet.getByRole("button", { name: "Plage", exact: true }).click();
    let p = (await record()).playlists[0];
    assert.equal(p.name, "Soir");
    assert.deepEqual(
      p.items.map((i) => i.label),
      ["112. Al-Ikhlaas", "111. Al-Masad", "113. Al-Falaq 1-2"],
    );
    await sheet.getByRole("button", { name: "Monter" }).nth(2).click();
    await sheet.getByRole("button", { name: "Monter" }).nth(1).click();
    p = (await record()).playlists[0];
    assert.deepEqual(
      p.items.map((i) => i.label),
      ["113. Al-Falaq 1-2", "112. Al-Ikhlaas", "111. Al-Masad"],
    );
    await sizes("playlist-edit");
    await sheet.getByRole("button", { name: "Lire cette playlist" }).click();
    let s = await until((s) => s.sheets.length === 0);
    assert.equal(s.record.activePlaylistId, p.id);
    assert.equal(s.key, "113:1");
    await page.keyboard.press("Space");
    s = await until((s) => s.key === "112:1", 12000);
    assert.equal(s.key, "112:1", "the next item follows the first");
    const heard = (await h.evaluate(() => window.sheetsHarness.heard())).filter((k) => /^11[23]:/.test(k));
    assert.ok(heard.includes("113:2") && heard.indexOf("113:2") < heard.indexOf("112:1"), heard.join(" "));
    await page.keyboard.press("Space");
  });

  it("the grade bar shows the intervals and the keys 1/2/3 grade the verse", async () => {
    await start({
      selection: { mode: "surah", surahNumber: 1, fromAyah: 1, toAyah: 7 },
      practice: { mode: "hidden", firstWordsCount: 3 },
    });
    await until((s) => s.key === "1:1");
    await page.keyboard.press("h");
    await until((s) => s.gradingOffered);
    const bar = page.getByRole("group", { name: "Comment s'est passée ta récitation ?" });
    assert.deepEqual(await bar.locator("[data-part=grade-interval]").allTextContents(), [
      "demain",
      "demain",
      "2 j",
    ]);
    assert.equal(
      await bar.getByRole("button", { name: /Su/ }).getAttribute("title"),
      "Su — revient 2 j (touche 3)",
    );
    await shoot("grade-bar", NORMAL);
    await shoot("grade-bar", { width: 400, height: 300 });
    assert.equal(await bar.locator("[data-part=grade-interval]").first().isVisible(), false, "compact form");
    await page.setViewportSize(NORMAL);
    await page.keyboard.press("3");
    const s = await until((s) => s.key === "1:2");
    assert.ok(s.record.srs["1:1"].due > s.record.srs["1:1"].last, "1:1 is due later");
    assert.equal(s.record.srs["1:1"].interval, 2);
    assert.ok(s.record.masteredVerses["1:1"], "good masters the verse");
  });
});
