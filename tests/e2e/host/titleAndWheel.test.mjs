// The real window under a window manager, driven by the pointer as a hand
// does: a double click on the title maximises and a second one restores; a
// wheel notch over the reader's list glides through several positions, and
// jumps at once when the user asks for reduced motion.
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
  dismissWelcome,
  seedRecord,
} from "./harness.mjs";

let desktop;
let host;
let dataDir;

before(async () => {
  if (!hostBuilt) return;
  desktop = await startDesktop();
  dataDir = tempDir();
  host = await startHost({ dataDir });
  await seedRecord(host, {
    selection: { mode: "surah", surahNumber: 2, fromAyah: 1, toAyah: 286 },
    currentVerseKey: "2:1",
    autoScroll: false,
    displayMode: "normal",
  });
  await waitFor("the reader's list", () =>
    host.evaluate(`!!document.querySelector("[data-part=verse-list]")`),
  );
  await dismissWelcome(host);
  xdotool("windowactivate", "--sync", host.windowId());
  await sleep(300);
});

after(async () => {
  await host?.stop();
  await desktop?.stop();
  if (dataDir) removeDir(dataDir);
});

/** Screen position of the centre of the first element matching the selector. */
async function screenPoint(selector) {
  const r = await host.evaluate(
    `(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`,
  );
  const g = host.geometry();
  return { x: Math.round(g.x + r.x), y: Math.round(g.y + r.y) };
}

/** Arrives at the point by a move (a resting pointer sends none, and the idle bar would take no click). */
async function moveTo(p) {
  xdotool("mousemove", p.x - 6, p.y);
  await sleep(50);
  xdotool("mousemove", p.x, p.y);
  await sleep(150);
}

test(
  "a double click on the title maximises the window, a second one restores it",
  { skip: !hostBuilt },
  async () => {
    const before = host.geometry();
    const [sw, sh] = xdotool("getdisplaygeometry").split(" ").map(Number);
    assert.ok(
      before.width < sw && before.height < sh,
      `the window starts smaller than the screen: ${JSON.stringify(before)}`,
    );
    const title = "[data-part=window-bar] [data-part=title]";

    await moveTo(await screenPoint(title));
    xdotool("click", "--repeat", "2", "--delay", "80", "1");
    await waitFor("maximised", () => {
      const g = host.geometry();
      return g.width === sw && g.height === sh;
    });
    await sleep(400);

    await moveTo(await screenPoint(title));
    xdotool("click", "--repeat", "2", "--delay", "80", "1");
    await waitFor("restored", () => {
      const g = host.geometry();
      return g.width === before.width && g.height === before.height && g.x === before.x && g.y === before.y;
    });
  },
);

/** Scroll positions of the list at each frame for 700 ms after one wheel notch down. */
async function wheelNotch() {
  await host.evaluate(`(() => {
    const list = document.querySelector("[data-part=verse-list]");
    list.scrollTop = 400;
    window.__wheelSamples = [];
    const t0 = performance.now();
    const step = () => {
      window.__wheelSamples.push(list.scrollTop);
      if (performance.now() - t0 < 700) requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
    return true;
  })()`);
  await moveTo(await screenPoint("[data-part=verse-list]"));
  xdotool("click", "5");
  await sleep(900);
  const samples = await host.evaluate("window.__wheelSamples");
  const start = samples[0];
  const end = samples[samples.length - 1];
  const between = new Set(samples.filter((y) => y > start && y < end));
  return { start, end, between: between.size, samples };
}

test(
  "a wheel notch over the list glides, and jumps when the user asks for reduced motion",
  { skip: !hostBuilt },
  async () => {
    const glide = await wheelNotch();
    assert.ok(glide.end > glide.start, `the wheel scrolled: ${JSON.stringify(glide.samples)}`);
    assert.ok(
      glide.between >= 2,
      `passed through ${glide.between} positions: ${JSON.stringify(glide.samples)}`,
    );

    // The user's wish as the page sees it; the host reads it again as the page loads.
    await host.client.Emulation.setEmulatedMedia({
      features: [{ name: "prefers-reduced-motion", value: "reduce" }],
    });
    await host.evaluate("window.__beforeReload = true; location.reload(); true");
    await waitFor("the reloaded page", () =>
      host.evaluate(`!window.__beforeReload && !!document.querySelector("[data-part=verse-list]")`),
    );
    assert.equal(await host.evaluate("matchMedia('(prefers-reduced-motion: reduce)').matches"), true);
    await sleep(500);
    const jump = await wheelNotch();
    assert.ok(jump.end > jump.start, `the wheel scrolled: ${JSON.stringify(jump.samples)}`);
    assert.equal(jump.between, 0, `no glide: ${JSON.stringify(jump.samples)}`);
  },
);
