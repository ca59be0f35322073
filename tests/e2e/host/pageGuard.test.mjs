// The page stays on its own origin at 100 % zoom, whatever it or the user does.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import CDP from "chrome-remote-interface";
import {
  startHost,
  startDesktop,
  tempDir,
  removeDir,
  xdotool,
  sleep,
  waitFor,
  hostBuilt,
} from "./harness.mjs";

describe("the page", { skip: !hostBuilt }, () => {
  let desktop;
  let host;
  let dataDir;

  before(async () => {
    desktop = await startDesktop();
    dataDir = tempDir();
    host = await startHost({ dataDir });
    // Set once; a reload or another document would lose it.
    await host.evaluate("window.__sameDocument = true");
  });

  after(async () => {
    await host?.stop();
    await desktop?.stop();
    if (dataDir) removeDir(dataDir);
  });

  const layout = () => host.evaluate("({ width: innerWidth, dpr: devicePixelRatio })");

  test("Ctrl+wheel and Ctrl+plus/minus leave the zoom at 100 %; the page still gets the wheel events", async () => {
    await host.evaluate(`window.__ctrlWheels = 0;
      addEventListener("wheel", (e) => { if (e.ctrlKey) __ctrlWheels++; }, { passive: true }); true`);
    const before = await layout();
    assert.equal(before.dpr, 1);
    const win = host.windowId();
    xdotool("windowactivate", "--sync", win);
    xdotool("mousemove", "--window", win, 300, 300);
    xdotool("keydown", "ctrl");
    for (let i = 0; i < 3; i++) xdotool("click", 4);
    xdotool("keyup", "ctrl");
    await waitFor("the page to see the wheel events", async () => (await host.evaluate("__ctrlWheels")) >= 3);
    xdotool("key", "--window", win, "ctrl+plus", "ctrl+equal", "ctrl+minus", "ctrl+minus");
    await sleep(800);
    assert.deepEqual(await layout(), before);
    xdotool("keydown", "ctrl");
    for (let i = 0; i < 3; i++) xdotool("click", 5);
    xdotool("keyup", "ctrl");
    await sleep(800);
    assert.deepEqual(await layout(), before);
    assert.ok((await host.evaluate("__ctrlWheels")) >= 6);
  });

  const attempts = [
    ["location to about:blank", "location.href = 'about:blank'"],
    ["location.replace to about:blank", "location.replace('about:blank')"],
    ["window.open into itself", "window.open('about:blank', '_self')"],
    ["another origin", "location.href = 'https://example.invalid/'"],
    ["the local-file protocol", "location.href = 'nurvela-file://local/%2Fetc%2Fhostname'"],
    [
      "a file of its own opened as a page",
      "location.href = URL.createObjectURL(new Blob(['<p>x</p>'], { type: 'text/html' }))",
    ],
    [
      "a link to another origin marked as a download",
      "(() => { const a = document.createElement('a'); a.href = 'https://example.invalid/x.json'; a.download = 'x.json'; document.body.append(a); a.click(); a.remove(); })()",
    ],
    [
      "a form posted away",
      "(() => { const f = document.createElement('form'); f.action = 'about:blank'; document.body.append(f); f.submit(); })()",
    ],
  ];
  for (const [what, js] of attempts) {
    test(`cannot navigate its main frame away: ${what}`, async () => {
      await host.evaluate(`setTimeout(() => { ${js} }, 0); true`);
      await sleep(1000);
      const pages = (await CDP.List({ host: "127.0.0.1", port: host.port })).filter((t) => t.type === "page");
      assert.deepEqual(
        pages.map((t) => t.url),
        ["nurvela://app/index.html"],
      );
      assert.equal(
        await host.evaluate("window.__sameDocument === true && location.href"),
        "nurvela://app/index.html",
      );
    });
  }
});
