// The window operations open to the page, on the real window under a real
// window manager (openbox): dragging, the borderless window's resize edges,
// the resizable switch, the minimum size and maximise.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import {
  startDesktop,
  startHost,
  tempDir,
  removeDir,
  xdotool,
  waitFor,
  sleep,
  hostBuilt,
} from "./harness.mjs";

let desktop;
let host;
let dataDir;

// Presses at (x, y), moves by (dx, dy) in small steps, releases.
async function drag(x, y, dx, dy) {
  xdotool("mousemove", x, y);
  await sleep(100);
  xdotool("mousedown", 1);
  await sleep(300);
  for (let i = 1; i <= 10; i++) {
    xdotool("mousemove", Math.round(x + (dx * i) / 10), Math.round(y + (dy * i) / 10));
    await sleep(30);
  }
  await sleep(200);
  xdotool("mouseup", 1);
  await sleep(300);
}

before(async () => {
  if (!hostBuilt) return;
  desktop = await startDesktop();
  dataDir = tempDir();
  host = await startHost({ dataDir });
  // What the page's window bar does: a press in the top 38 pixels drags.
  await host.evaluate(`(document.addEventListener("mousedown", (e) => {
    if (e.button === 0 && e.clientY < 38) __bridge.shellWindow.startDragging();
  }), true)`);
});

after(async () => {
  await host?.stop();
  await desktop?.stop();
  if (dataDir) removeDir(dataDir);
});

test("geometry answers are the window's, in physical pixels", { skip: !hostBuilt }, async () => {
  const g = host.geometry();
  assert.deepEqual(await host.withBridge("(b) => b.shellWindow.outerSize()"), {
    width: g.width,
    height: g.height,
  });
  assert.deepEqual(await host.withBridge("(b) => b.shellWindow.outerPosition()"), { x: g.x, y: g.y });
  assert.equal(await host.withBridge("(b) => b.shellWindow.scaleFactor()"), 1);
  assert.deepEqual([g.width, g.height], [620, 620]);
});

test("a press on the page's bar drags the window", { skip: !hostBuilt }, async () => {
  const g = host.geometry();
  await drag(g.x + 200, g.y + 15, -120, 70);
  const moved = await waitFor("the window to move", () => {
    const n = host.geometry();
    return n.x !== g.x || n.y !== g.y ? n : null;
  });
  assert.deepEqual(
    { dx: moved.x - g.x, dy: moved.y - g.y, w: moved.width, h: moved.height },
    { dx: -120, dy: 70, w: 620, h: 620 },
  );
});

test(
  "the bottom-right edge resizes the borderless window; not while locked",
  { skip: !hostBuilt },
  async () => {
    let g = host.geometry();
    await drag(g.x + g.width - 2, g.y + g.height - 2, 80, -60);
    const resized = await waitFor("the window to grow", () => {
      const n = host.geometry();
      return n.width !== g.width ? n : null;
    });
    assert.deepEqual(
      [resized.width, resized.height, resized.x, resized.y],
      [g.width + 80, g.height - 60, g.x, g.y],
    );

    await host.withBridge("(b) => b.shellWindow.setResizable(false)");
    g = host.geometry();
    await drag(g.x + g.width - 2, g.y + g.height - 2, 60, 60);
    await sleep(300);
    const locked = host.geometry();
    assert.deepEqual([locked.width, locked.height], [g.width, g.height]);
    await host.withBridge("(b) => b.shellWindow.setResizable(true)");
  },
);

test("the minimum size set by the page holds against the user's resizing", { skip: !hostBuilt }, async () => {
  await host.withBridge("(b) => b.shellWindow.setMinSize(430, 220)");
  await sleep(200);
  const g = host.geometry();
  await drag(g.x + g.width - 2, g.y + g.height - 2, -(g.width - 100), -(g.height - 80));
  await waitFor("the window to shrink", () => host.geometry().width < g.width);
  await sleep(300);
  const small = host.geometry();
  assert.deepEqual([small.width, small.height], [430, 220]);
});

test("toggle maximise maximises and restores", { skip: !hostBuilt }, async () => {
  const g = host.geometry();
  const [sw, sh] = xdotool("getdisplaygeometry").split(" ").map(Number);
  await host.withBridge("(b) => b.shellWindow.toggleMaximize()");
  await waitFor("maximised", () => host.geometry().width === sw && host.geometry().height === sh);
  await host.withBridge("(b) => b.shellWindow.toggleMaximize()");
  await waitFor("restored", () => {
    const n = host.geometry();
    return n.width === g.width && n.height === g.height && n.x === g.x && n.y === g.y;
  });
});
