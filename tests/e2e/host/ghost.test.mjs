// Ghost mode on the real window: with click-through on, a click passes to the
// window beneath; off again, it reaches the page.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  startHost,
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
      beneath.stop();
      removeDir(dataDir);
    }
  },
);
