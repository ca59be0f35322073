// Ghost mode on the real window: with click-through on, a click passes to the
// window beneath; off again, it reaches the page.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import {
  startDesktop,
  startHost,
  seedRecord,
  dismissWelcome,
  viewable,
  tempDir,
  removeDir,
  xdotool,
  waitFor,
  sleep,
  hostBuilt,
  windowBeneath,
} from "./harness.mjs";

test(
  "click-through sends clicks to the window beneath, and back to the page when off",
  { skip: !hostBuilt },
  async () => {
    const dataDir = tempDir();
    let host;
    // xev's own window lies under Nurvela's and counts the clicks it receives.
    const beneath = await windowBeneath();
    const presses = beneath.presses;
    try {
      host = await startHost({ dataDir });
      await host.evaluate(
        `(window.__clicks = [], addEventListener("mousedown", (e) => __clicks.push([e.clientX, e.clientY]), true), true)`,
      );
      const g = host.geometry();
      const cx = g.x + Math.floor(g.width / 2);
      const cy = g.y + Math.floor(g.height / 2);
      xdotool("mousemove", cx, cy);

      // Off: the page gets the click, the window beneath does not.
      xdotool("click", 1);
      await waitFor("the page's click", () => host.evaluate("__clicks.length === 1"));
      assert.equal(presses(), 0);

      await host.withBridge("(b) => b.shellWindow.setIgnoreCursorEvents(true)");
      await sleep(200);
      xdotool("click", 1);
      await waitFor("the click beneath", () => presses() === 1);
      assert.equal(await host.evaluate("__clicks.length"), 1, "the page saw nothing");
      // The window stayed where it was, shown: click-through does not remap it.
      assert.deepEqual(host.geometry(), g);

      await host.withBridge("(b) => b.shellWindow.setIgnoreCursorEvents(false)");
      await sleep(200);
      xdotool("click", 1);
      await waitFor("the page's second click", () => host.evaluate("__clicks.length === 2"));
      await sleep(200);
      assert.equal(presses(), 1);
    } finally {
      await host?.stop();
      await beneath.stop();
      removeDir(dataDir);
    }
  },
);

// Ghost mode as a user meets it, under a window manager: the keys still act
// wherever the pointer is, the strip shows the bar as the pointer arrives, and
// once ghost mode is over the whole window takes clicks again, however large.
describe("ghost mode under a window manager", { skip: !hostBuilt }, () => {
  let desktop;
  before(async () => {
    desktop = await startDesktop();
  });
  after(async () => {
    await desktop?.stop();
  });

  /** The program with its page focused and the welcome card gone. */
  async function openFocused(dataDir, settings) {
    const host = await startHost({ dataDir });
    if (settings) await seedRecord(host, settings);
    await waitFor("the session view", () => host.evaluate(`!!document.querySelector("[data-session-view]")`));
    await dismissWelcome(host);
    xdotool("windowactivate", "--sync", host.windowId());
    await waitFor("the page's focus", () => host.evaluate("document.hasFocus()"));
    return host;
  }
  const ghostOn = (host) =>
    host.evaluate(`document.querySelector("[data-button=ghost]")?.getAttribute("aria-pressed")`);

  test("G, Escape and Ctrl+Q act with the pointer anywhere while clicks pass through", async () => {
    const dataDir = tempDir();
    let host;
    try {
      host = await openFocused(dataDir);
      const g = host.geometry();
      // Far from the strip, over the verses: the pointer is not over the window for X.
      xdotool("mousemove", g.x + Math.floor(g.width / 2), g.y + Math.floor(g.height / 2));
      await sleep(200);
      xdotool("key", "g");
      await waitFor("ghost mode on", async () => (await ghostOn(host)) === "true");
      await sleep(400); // a few ticks of the poll: clicks pass through here
      xdotool("key", "g");
      await waitFor("ghost mode off by G", async () => (await ghostOn(host)) === "false");

      xdotool("key", "g");
      await waitFor("ghost mode on again", async () => (await ghostOn(host)) === "true");
      await sleep(400);
      const main = host.windowId();
      xdotool("key", "Escape");
      // Without a tray, hiding minimises: the window is no longer viewable.
      await waitFor("Escape hides the window", () => !viewable(main));
      await host.stop();
      host = await openFocused(dataDir);
      const g2 = host.geometry();
      xdotool("mousemove", g2.x + Math.floor(g2.width / 2), g2.y + Math.floor(g2.height / 2));
      xdotool("key", "g");
      await waitFor("ghost mode on in the new window", async () => (await ghostOn(host)) === "true");
      await sleep(400);
      xdotool("key", "ctrl+q");
      const { code } = await Promise.race([
        host.exited,
        sleep(15000).then(() => ({ code: "still running" })),
      ]);
      assert.equal(code, 0, "Ctrl+Q closed the program");
    } finally {
      await host?.stop();
      removeDir(dataDir);
    }
  });

  test("entering the strip shows the minimalist bar at once, with no further move", async () => {
    const dataDir = tempDir();
    let host;
    try {
      host = await openFocused(dataDir, { coachmarkSeen: true, displayMode: "minimalist" });
      await waitFor("the single-verse layout", () =>
        host.evaluate(`!!document.querySelector("[data-part=overlay-bar]")`),
      );
      const g = host.geometry();
      xdotool("mousemove", g.x + Math.floor(g.width / 2), g.y + Math.floor(g.height / 2));
      xdotool("key", "g");
      await waitFor("ghost mode on", async () => (await ghostOn(host)) === "true");
      // Out of the window: the bar hides.
      xdotool("mousemove", g.x + g.width + 60, g.y + g.height + 60);
      await waitFor("the bar hidden", () =>
        host.evaluate(`!document.querySelector("[data-part=overlay-bar]").hasAttribute("data-shown")`),
      );
      // One move into the strip, then stillness.
      xdotool("mousemove", g.x + Math.floor(g.width / 2), g.y + 12);
      await waitFor(
        "the bar shown",
        () => host.evaluate(`document.querySelector("[data-part=overlay-bar]").hasAttribute("data-shown")`),
        { timeout: 2000 },
      );
    } finally {
      await host?.stop();
      removeDir(dataDir);
    }
  });

  test("after ghost mode, a maximised window takes clicks over its whole new area", async () => {
    const dataDir = tempDir();
    let host;
    const beneath = await windowBeneath();
    try {
      host = await openFocused(dataDir);
      await host.evaluate(
        `(window.__downs = [], addEventListener("mousedown", (e) => __downs.push(e.clientY), true), true)`,
      );
      const g = host.geometry();
      xdotool("mousemove", g.x + Math.floor(g.width / 2), g.y + Math.floor(g.height / 2));
      xdotool("key", "g");
      await waitFor("ghost mode on", async () => (await ghostOn(host)) === "true");
      await sleep(400);
      xdotool("key", "g");
      await waitFor("ghost mode off", async () => (await ghostOn(host)) === "false");

      await host.withBridge("(b) => b.shellWindow.toggleMaximize()");
      const big = await waitFor("the maximised window", () => {
        const n = host.geometry();
        return n.width > g.width + 200 && n.height > g.height + 100 ? n : null;
      });
      await sleep(500);
      // Near the bottom-right corner, well outside the old 620×620 area.
      xdotool("mousemove", big.x + big.width - 40, big.y + big.height - 60);
      await sleep(300);
      xdotool("click", 1);
      await waitFor("the page's click in the new area", () => host.evaluate("__downs.length === 1"));
      assert.equal(beneath.presses(), 0, "nothing went through to the window beneath");
      // And the bar's maximise button there can be clicked: it restores the window.
      const button = await host.evaluate(
        `(() => { const r = document.querySelector("[data-button=maximize]").getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`,
      );
      xdotool("mousemove", Math.round(big.x + button.x), Math.round(big.y + button.y));
      await sleep(200);
      xdotool("click", 1);
      await waitFor("the window restored", () => host.geometry().width < big.width);
    } finally {
      await host?.stop();
      await beneath.stop();
      removeDir(dataDir);
    }
  });
});
