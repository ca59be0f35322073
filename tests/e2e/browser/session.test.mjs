// The walking skeleton in a real browser: stepping, persistence across reloads, veil and reveal.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { launchChromium, previewServer, waitForMainScreen } from "../support/browser.mjs";

describe("main screen in Chromium", () => {
  let server;
  let browser;
  before(async () => {
    server = await previewServer();
    browser = await launchChromium();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  // The full layout marks the current row of the interlinear list.
  const currentKey = (page) => page.getAttribute("[data-verse-key][data-current]", "data-verse-key");
  // A fresh profile greets first; the first key only dismisses the card.
  const dismissWelcome = async (page) => {
    await page.getByRole("dialog", { name: "Bienvenue" }).waitFor();
    await page.keyboard.press("Enter");
    await page.getByRole("dialog", { name: "Bienvenue" }).waitFor({ state: "detached" });
  };

  it("steps with the arrow key and finds the same verse after a reload", async () => {
    const page = await browser.newPage();
    await page.goto(server.origin);
    await waitForMainScreen(page);
    await dismissWelcome(page);
    assert.equal(await currentKey(page), "1:1");
    assert.equal(await page.textContent("[data-part=window-bar] [data-part=title]"), "1. Al-Faatiha");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowRight");
    assert.equal(await currentKey(page), "1:3");
    // No audio host is reachable here: the counter may carry the "!" of a failed verse.
    assert.match(await page.textContent("[data-part=footer] [data-part=counter]"), /^3\/7!?$/);
    // The save is debounced; leaving the page must not lose it.
    await page.reload();
    await waitForMainScreen(page);
    assert.equal(await currentKey(page), "1:3");
    const stored = JSON.parse(await page.evaluate(() => localStorage.getItem("nurvela.settings.v15")));
    assert.equal(stored.currentVerseKey, "1:3");
    await page.close();
  });

  it("veils with H and reveals with H on the verse stage, in the Quran font", async () => {
    const page = await browser.newPage();
    // The veil applies to the single-verse layout; the list always shows every verse.
    // Seeded before the page's first script: a page already open saves its own
    // record when it unloads, which would undo a value written just before a reload.
    await page.addInitScript(() => {
      if (window.sessionStorage.getItem("seeded")) return;
      window.sessionStorage.setItem("seeded", "1");
      localStorage.setItem("nurvela.settings.v15", JSON.stringify({ displayMode: "minimalist" }));
    });
    await page.goto(server.origin);
    await waitForMainScreen(page);
    await page.waitForSelector("[data-part=verse-text]:not([data-pending])");
    const text = await page.textContent("[data-part=stage] [data-part=verse-text]");
    assert.ok(text && text.length > 0);
    assert.equal(await page.evaluate(() => document.fonts.check('20px "Amiri Quran"')), true);
    await dismissWelcome(page);
    await page.keyboard.press("h");
    await page.waitForSelector("[data-part=veil]");
    assert.equal(await page.locator("[data-part=stage] [data-part=verse-text]").count(), 0);
    assert.match(await page.textContent("button[data-part=reveal]"), /Révéler/);
    await page.keyboard.press("h");
    await page.waitForSelector("[data-part=stage] [data-part=verse-text]");
    assert.equal(await page.textContent("[data-part=stage] [data-part=verse-text]"), text);
    await page.close();
  });
});
