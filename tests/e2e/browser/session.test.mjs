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

  const currentKey = (page) => page.getAttribute(".verse-text", "data-verse-key");
  // A fresh profile greets first; the first key only dismisses the card.
  const dismissWelcome = async (page) => {
    await page.getByRole("dialog", { name: "Bienvenue" }).waitFor();
    await page.keyboard.press("Shift");
    await page.getByRole("dialog", { name: "Bienvenue" }).waitFor({ state: "detached" });
  };

  it("steps with the arrow key and finds the same verse after a reload", async () => {
    const page = await browser.newPage();
    await page.goto(server.origin);
    await waitForMainScreen(page);
    await dismissWelcome(page);
    assert.equal(await currentKey(page), "1:1");
    assert.equal(await page.textContent(".passage-label"), "1. Al-Faatiha");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowRight");
    assert.equal(await currentKey(page), "1:3");
    assert.equal(await page.textContent(".position"), "3/7");
    // The save is debounced; leaving the page must not lose it.
    await page.reload();
    await waitForMainScreen(page);
    assert.equal(await currentKey(page), "1:3");
    const stored = JSON.parse(await page.evaluate(() => localStorage.getItem("nurvela.settings.v15")));
    assert.equal(stored.currentVerseKey, "1:3");
    await page.close();
  });

  it("veils with H and reveals with H, in the Quran font", async () => {
    const page = await browser.newPage();
    await page.goto(server.origin);
    await waitForMainScreen(page);
    const text = await page.textContent(".verse-text");
    assert.ok(text && text.length > 0);
    assert.equal(await page.evaluate(() => document.fonts.check('20px "Amiri Quran"')), true);
    await dismissWelcome(page);
    await page.keyboard.press("h");
    await page.waitForSelector("button.veil");
    assert.equal(await page.locator(".verse-text").count(), 0);
    assert.equal(await page.textContent("button.veil"), "Révéler");
    await page.keyboard.press("h");
    await page.waitForSelector(".verse-text");
    assert.equal(await page.textContent(".verse-text"), text);
    await page.close();
  });
});
