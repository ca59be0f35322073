// The page's own window chrome on the real window, under a window manager and
// a compositor: pin, ghost mode with its hot strip, minimum size per display
// mode, background opacity over a coloured desktop, geometry across restarts.
// Everything is driven through the page as a user would: real clicks and keys.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import {
  startDesktop,
  startHost,
  tempDir,
  removeDir,
  xdotool,
  waitFor,
  sleep,
  hostBuilt,
  dismissWelcome,
  windowBeneath,
  seedRecord,
  RECORD_KEY,
} from "./harness.mjs";

const shots = path.join(path.dirname(fileURLToPath(import.meta.url)), "screenshots");
let desktop;

before(async () => {
  if (!hostBuilt) return;
  desktop = await startDesktop({ compositor: true });
  mkdirSync(shots, { recursive: true });
});

after(async () => {
  await desktop?.stop();
});

/** Starts the program, waits for the full layout, focuses the window. */
async function openWindow(dataDir, settings) {
  const host = await startHost({ dataDir });
  // Seeded by a reload rather than a restart, which might find the engine's
  // storage not yet on disk.
  if (settings) await seedRecord(host, settings);
  await waitFor("the session view", () => host.evaluate(`!!document.querySelector("[data-session-view]")`));
  if (settings) {
    const stored = JSON.parse(await host.evaluate(`localStorage.getItem(${JSON.stringify(RECORD_KEY)})`));
    for (const [k, v] of Object.entries(settings))
      assert.deepEqual(stored[k], v, `the record's ${k} at start`);
  }
  await dismissWelcome(host);
  xdotool("windowactivate", "--sync", host.windowId());
  await sleep(300);
  return host;
}

/** Screen position of the centre of the first element matching the selector. */
async function screenPoint(host, selector) {
  const r = await host.evaluate(
    `(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`,
  );
  const g = host.geometry();
  return { x: Math.round(g.x + r.x), y: Math.round(g.y + r.y) };
}

async function clickOn(host, selector) {
  const p = await screenPoint(host, selector);
  // Arrive by a move, as a hand does: a pointer already resting there sends no
  // move, and after the idle delay the faded bar takes no clicks.
  xdotool("mousemove", p.x - 6, p.y);
  await sleep(50);
  xdotool("mousemove", p.x, p.y);
  await sleep(150);
  xdotool("click", 1);
  await sleep(300);
}

const netState = (host) =>
  execFileSync("xprop", ["-id", host.windowId(), "_NET_WM_STATE"], { encoding: "utf8" });
const pressed = (host, selector) =>
  host.evaluate(`document.querySelector(${JSON.stringify(selector)}).getAttribute("aria-pressed")`);

test("the pin button keeps the window above others, and lets it go", { skip: !hostBuilt }, async () => {
  const dataDir = tempDir();
  let host;
  try {
    host = await openWindow(dataDir);
    await waitFor("always on top at start", () => netState(host).includes("_NET_WM_STATE_ABOVE"));
    assert.equal(await pressed(host, "[data-button=pin]"), "true");
    await clickOn(host, "[data-button=pin]");
    await waitFor("no longer above", () => !netState(host).includes("_NET_WM_STATE_ABOVE"));
    assert.equal(await pressed(host, "[data-button=pin]"), "false");
    assert.equal(
      await host.evaluate(`document.querySelector("[data-button=pin]").title`),
      "Épingler au-dessus",
    );
    await clickOn(host, "[data-button=pin]");
    await waitFor("above again", () => netState(host).includes("_NET_WM_STATE_ABOVE"));
  } finally {
    await host?.stop();
    removeDir(dataDir);
  }
});

test(
  "ghost mode: clicks pass to the window beneath, except on the 38-pixel strip at the top",
  { skip: !hostBuilt },
  async () => {
    const dataDir = tempDir();
    let host;
    // xev's own window lies under Nurvela's and counts the clicks it receives.
    const beneath = await windowBeneath();
    const presses = beneath.presses;
    try {
      host = await openWindow(dataDir);
      await host.evaluate(`(window.__downs = 0, addEventListener("mousedown", () => __downs++, true), true)`);
      xdotool("key", "g");
      await waitFor("ghost mode on", async () => (await pressed(host, "[data-button=ghost]")) === "true");

      // 150 px down, in the list: the click goes to the window beneath.
      const g = host.geometry();
      xdotool("mousemove", g.x + Math.floor(g.width / 2), g.y + 150);
      await sleep(400);
      xdotool("click", 1);
      await waitFor("the click beneath", () => presses() === 1);
      assert.equal(await host.evaluate("__downs"), 0, "the page saw the click");

      // 40 px down: still beneath.
      xdotool("mousemove", g.x + Math.floor(g.width / 2), g.y + 40);
      await sleep(400);
      xdotool("click", 1);
      await waitFor("the second click beneath", () => presses() === 2);

      // On the strip (the ghost button, 19 px down): the page gets it and ghost mode ends.
      const p = await screenPoint(host, "[data-button=ghost]");
      assert.ok(p.y - g.y < 38);
      xdotool("mousemove", p.x, p.y);
      await sleep(400);
      xdotool("click", 1);
      await waitFor("the page's click", () => host.evaluate("__downs >= 1"));
      await waitFor("ghost mode off", async () => (await pressed(host, "[data-button=ghost]")) === "false");
      assert.equal(presses(), 2);

      // Off: a click in the list reaches the page again.
      xdotool("mousemove", g.x + Math.floor(g.width / 2), g.y + 150);
      await sleep(300);
      const before = await host.evaluate("__downs");
      xdotool("click", 1);
      await waitFor("the page's click in the list", async () => (await host.evaluate("__downs")) > before);
      assert.equal(presses(), 2);
    } finally {
      await host?.stop();
      await beneath.stop();
      removeDir(dataDir);
    }
  },
);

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

test(
  "the minimum size follows the display mode: 290×120 minimalist, 430×220 normal",
  { skip: !hostBuilt },
  async () => {
    const dataDir = tempDir();
    let host;
    try {
      host = await openWindow(dataDir);
      const shrink = async () => {
        const g = host.geometry();
        await drag(g.x + g.width - 2, g.y + g.height - 2, -(g.width - 60), -(g.height - 60));
        await sleep(300);
        return host.geometry();
      };
      let small = await shrink();
      assert.deepEqual([small.width, small.height], [430, 220]);
      // D switches to minimalist (in a micro window the single-verse layout shows already).
      xdotool("key", "d");
      await waitFor("minimalist", () =>
        host.evaluate(`document.querySelector("[data-session-view]").dataset.layout === "single"`),
      );
      await waitFor("minimalist mode stored", () =>
        host.evaluate(
          `JSON.parse(localStorage.getItem("${RECORD_KEY}") || "{}").displayMode === "minimalist"`,
        ),
      );
      small = await shrink();
      assert.deepEqual([small.width, small.height], [290, 120]);
      xdotool("key", "d");
      await waitFor("the window grown back to the normal minimum", () => {
        const g = host.geometry();
        return g.width >= 430 && g.height >= 220;
      });
    } finally {
      await host?.stop();
      removeDir(dataDir);
    }
  },
);

test(
  "opacity 0.3: the backdrop lets the desktop through, text and controls stay opaque",
  { skip: !hostBuilt },
  async () => {
    const dataDir = tempDir();
    let host;
    // A coloured desk-top, sea green: a window of its own beneath, since the compositor paints a grey root.
    const desk = [46, 139, 87];
    const backdrop = spawn("display", ["-geometry", "+0+0", "-size", "1280x800", "xc:#2e8b57"], {
      stdio: "ignore",
    });
    try {
      await waitFor(
        "the coloured window",
        () => xdotool("search", "--onlyvisible", "--class", "display").length > 0,
      );
      host = await openWindow(dataDir, { opacity: 0.3, calmChrome: false });
      await sleep(800);
      const file = path.join(shots, "opacity-0.3.png");
      execFileSync("import", ["-window", "root", file]);
      const pixel = (x, y) =>
        execFileSync(
          "convert",
          [
            file,
            "-format",
            `%[fx:int(255*p{${x},${y}}.r)],%[fx:int(255*p{${x},${y}}.g)],%[fx:int(255*p{${x},${y}}.b)]`,
            "info:",
          ],
          {
            encoding: "utf8",
          },
        )
          .trim()
          .split(",")
          .map(Number);
      // An empty spot of the toolbar: only the backdrop is there.
      const gap = await host.evaluate(`(() => {
      const a = document.querySelector("[data-part=zoom]").getBoundingClientRect();
      const b = document.querySelector("[data-part=toggles]").getBoundingClientRect();
      return { x: (a.right + b.left) / 2, y: (a.top + a.bottom) / 2 };
    })()`);
      const g = host.geometry();
      const bg = pixel(Math.round(g.x + gap.x), Math.round(g.y + gap.y));
      const expected = [10, 10, 19].map((c, i) => 0.3 * c + 0.7 * desk[i]);
      for (let i = 0; i < 3; i++)
        assert.ok(Math.abs(bg[i] - expected[i]) <= 12, `backdrop ${bg} vs ${expected}`);
      // The play button's accent fill is drawn at full strength.
      const play = await screenPoint(host, "[data-part=footer] [data-button=play]");
      const accent = pixel(play.x - 10, play.y);
      for (const [i, c] of [141, 123, 247].entries())
        assert.ok(Math.abs(accent[i] - c) <= 12, `play button ${accent}`);
      // Text: the brightest pixel of the title is the text colour, not a blend.
      const title = await host.evaluate(
        `(() => { const r = document.querySelector("[data-part=title]").getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height }; })()`,
      );
      const crop = `${Math.round(title.w)}x${Math.round(title.h)}+${Math.round(g.x + title.x)}+${Math.round(g.y + title.y)}`;
      const brightest = Number(
        execFileSync(
          "convert",
          [file, "-crop", crop, "-colorspace", "gray", "-format", "%[fx:int(255*maxima)]", "info:"],
          {
            encoding: "utf8",
          },
        ).trim(),
      );
      assert.ok(brightest >= 220, `title text brightest ${brightest}`);
    } finally {
      await host?.stop();
      backdrop.kill();
      removeDir(dataDir);
    }
  },
);

test("the geometry set by the user comes back after a restart", { skip: !hostBuilt }, async () => {
  const dataDir = tempDir();
  let host;
  try {
    host = await openWindow(dataDir);
    const wid = host.windowId();
    xdotool("windowsize", wid, 700, 480);
    xdotool("windowmove", wid, 90, 70);
    await waitFor("moved and sized", () => {
      const g = host.geometry();
      return g.width === 700 && g.height === 480;
    });
    await sleep(300);
    const before = host.geometry();
    // Ctrl+Q closes through the page.
    xdotool("key", "ctrl+q");
    await host.exited;
    host = await openWindow(dataDir);
    await waitFor("the restored geometry", () => {
      const g = host.geometry();
      return g.width === before.width && g.height === before.height && g.x === before.x && g.y === before.y;
    });
  } finally {
    await host?.stop();
    removeDir(dataDir);
  }
});
