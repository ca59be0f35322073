// The plain web page: installable (manifest), and usable offline on a second
// visit thanks to its service worker.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { launchChromium, previewServer, repoRoot, waitForMainScreen } from "../support/browser.mjs";

describe("the plain web page offline", () => {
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

  it("a second visit shows the main screen with the network cut", async () => {
    const context = await browser.newContext();
    try {
      const page = await context.newPage();
      await page.goto(server.origin);
      await waitForMainScreen(page);
      // Installed means every precached file is in the cache.
      const scope = await page.evaluate(() =>
        Promise.race([
          navigator.serviceWorker.ready.then((r) => r.scope),
          new Promise((resolve) => setTimeout(() => resolve("no worker after 20 s"), 20000)),
        ]),
      );
      assert.equal(scope, `${server.origin}/`);
      await context.setOffline(true);
      assert.equal(
        await page.evaluate(() =>
          fetch("/").then(
            () => "online",
            () => "offline",
          ),
        ),
        "online",
        "the worker answers the page's own requests",
      );
      for (const address of [server.origin, `${server.origin}/some/deep/link`]) {
        const again = await context.newPage();
        await again.goto(address);
        await waitForMainScreen(again);
        assert.equal(await again.evaluate(() => document.fonts.check('20px "Amiri Quran"')), true);
        assert.ok((await again.textContent("[data-verse-key][data-current]"))?.length > 0, address);
        await again.close();
      }
    } finally {
      await context.close();
    }
  });

  it("serves the manifest and ships _headers and _redirects", async () => {
    const res = await fetch(`${server.origin}/manifest.webmanifest`);
    assert.equal(res.status, 200);
    const manifest = await res.json();
    assert.equal(manifest.name, "Nurvela 2");
    assert.equal(manifest.start_url, "/");
    assert.deepEqual(
      manifest.icons.map((i) => i.sizes),
      ["32x32", "128x128", "256x256", "512x512"],
    );
    for (const icon of manifest.icons)
      assert.equal((await fetch(server.origin + icon.src)).status, 200, icon.src);
    const dist = path.join(repoRoot, "dist");
    const headers = readFileSync(path.join(dist, "_headers"), "utf8");
    assert.match(headers, /Content-Security-Policy: default-src 'self'/);
    // The audio origins the page fetches from, as the one list of hosts gives them.
    const hosts = JSON.parse(readFileSync(path.join(repoRoot, "data", "audioHosts.json"), "utf8"));
    const origins = `https://${hosts.verse} https://${hosts.mirror} https://${hosts.word}`;
    assert.ok(headers.includes(`connect-src 'self' ${origins};`), headers);
    assert.ok(headers.includes(`media-src 'self' ${origins};`), headers);
    assert.match(readFileSync(path.join(dist, "_redirects"), "utf8"), /^\/\*\s+\/index\.html\s+200$/m);
    assert.ok(existsSync(path.join(dist, "sw.js")));
    assert.match(
      readFileSync(path.join(dist, "index.html"), "utf8"),
      /<link rel="manifest" href="\/manifest.webmanifest">/,
    );
  });
});
