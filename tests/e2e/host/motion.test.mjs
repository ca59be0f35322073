// Endless animations in the real window (the decor's breath, the auto-mastery
// pulse) run while it is shown, and rest while it is minimised or hidden to
// the tray: the page is told it is hidden and holds them still.
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  bridgeScript,
  hostBuilt,
  processTree,
  removeDir,
  seedRecord,
  sleep,
  startDesktop,
  startHost,
  tempDir,
  waitFor,
  xdotool,
} from "./harness.mjs";

const today = new Date().toISOString().slice(0, 10);
// The decor's layers' opacities (the breath writes one of them) and the
// endless CSS animations still playing (finite transitions, such as the
// chrome's fade, are left alone).
const SAMPLE = `JSON.stringify({
  visibility: document.visibilityState,
  layers: [...document.querySelectorAll("[data-level][data-mode] > div")].map((d) => d.style.opacity),
  running: document
    .getAnimations()
    .filter((a) => a.playState === "running" && a.effect.getTiming().iterations === Infinity)
    .map((a) => a.animationName),
})`;

async function samples(host, count, everyMs) {
  const out = [];
  for (let i = 0; i < count; i++) {
    out.push(JSON.parse(await host.evaluate(SAMPLE)));
    await sleep(everyMs);
  }
  return out;
}

async function assertMoving(host, when) {
  const s = await samples(host, 4, 600);
  assert.ok(
    s.every((x) => x.visibility === "visible" && x.running.length > 0),
    `${when}: ${JSON.stringify(s)}`,
  );
  // The breath is stepped from a timer (an opacity that changes) or, in
  // builds before it, a CSS animation.
  const breathing =
    new Set(s.map((x) => JSON.stringify(x.layers))).size > 1 || s.every((x) => x.running.length > 1);
  assert.ok(breathing, `${when}: the breath moves ${JSON.stringify(s)}`);
}

async function assertStill(host, when) {
  await waitFor(`${when}: the page hidden`, () => host.evaluate(`document.visibilityState === "hidden"`));
  const s = await samples(host, 4, 600);
  assert.ok(
    s.every((x) => x.visibility === "hidden" && x.running.length === 0),
    `${when}: ${JSON.stringify(s)}`,
  );
  assert.equal(new Set(s.map((x) => JSON.stringify(x.layers))).size, 1, `${when}: ${JSON.stringify(s)}`);
}

test(
  "the decor's breath and the pulse run while the window shows, and rest while it is minimised or in the tray",
  { skip: !hostBuilt },
  async () => {
    const desktop = await startDesktop({ tray: true });
    const dataDir = tempDir();
    const host = await startHost({ dataDir });
    try {
      await seedRecord(host, {
        coachmarkSeen: true,
        autoMaster: true,
        ambientDecor: true,
        decorMinutes: 61,
        decorDate: today,
      });
      await host.evaluate(bridgeScript());
      await waitFor("the decor, lit", () =>
        host.evaluate(`document.querySelector("[data-level][data-mode]")?.dataset.level === "4"`),
      );
      // The decor lights up over its 2.6 s fade first.
      await sleep(3000);
      await assertMoving(host, "shown");

      const id = host.windowId();
      xdotool("windowminimize", id);
      await assertStill(host, "minimised");
      xdotool("windowactivate", id);
      await waitFor("the page shown again", () => host.evaluate(`document.visibilityState === "visible"`));
      await assertMoving(host, "restored");

      await host.evaluate("globalThis.__bridge.shellWindow.hide().then(() => true)");
      await assertStill(host, "hidden to the tray");
    } finally {
      await host.stop();
      removeDir(dataDir);
      await desktop.stop();
    }
  },
);

// A breath step must only recompose what is drawn: the engine paints an element
// again when its own opacity changes, so the light sits inside the layer whose
// opacity steps. Read from the engine's layer tree.
test(
  "the breath's steps change the swell's opacity without painting its light again",
  { skip: !hostBuilt },
  async () => {
    const desktop = await startDesktop();
    const dataDir = tempDir();
    const host = await startHost({ dataDir });
    try {
      await seedRecord(host, { coachmarkSeen: true, ambientDecor: true, decorMinutes: 61, decorDate: today });
      await waitFor("the decor, lit", () =>
        host.evaluate(`document.querySelector("[data-level][data-mode]")?.dataset.level === "4"`),
      );
      await sleep(3000);
      let layers = [];
      host.client.on("LayerTree.layerTreeDidChange", (e) => {
        if (e.layers) layers = e.layers;
      });
      await host.client.DOM.getDocument();
      await host.client.LayerTree.enable();
      const { nodeId } = await host.client.DOM.querySelector({
        nodeId: (await host.client.DOM.getDocument()).root.nodeId,
        selector: '[data-decor="swell"]',
      });
      const { node } = await host.client.DOM.describeNode({ nodeId });
      const swellLayer = () => layers.find((l) => l.backendNodeId === node.backendNodeId);
      await waitFor("the swell's own layer", () => swellLayer() !== undefined);
      const opacity = () => host.evaluate(`document.querySelector('[data-decor="swell"]').style.opacity`);
      // The chrome fades out once idle, which rebuilds the layers once: start after it.
      await waitFor("the idle chrome", () =>
        host.evaluate(`document.querySelector("[data-session-view]")?.dataset.idle === "true"`),
      );
      await sleep(3000);
      const paintsAtStart = swellLayer().paintCount;
      const seen = [];
      // A whole cycle, through the breath's floor.
      for (let i = 0; i < 10; i++) {
        await sleep(1000);
        seen.push({ paints: swellLayer().paintCount, opacity: await opacity() });
      }
      assert.ok(new Set(seen.map((x) => x.opacity)).size >= 4, `the breath stepped: ${JSON.stringify(seen)}`);
      assert.ok(
        seen.every((x) => x.paints === paintsAtStart),
        `the swell's layer was painted again (from ${paintsAtStart}): ${JSON.stringify(seen)}`,
      );
    } finally {
      await host.stop();
      removeDir(dataDir);
      await desktop.stop();
    }
  },
);

/** An xmessage window at the given X geometry, raised; stop() waits for it to exit. */
async function coveringWindow(name, geometry) {
  const child = spawn("xmessage", ["-name", name, "-geometry", geometry, name], { stdio: "ignore" });
  let id;
  try {
    await waitFor(`the window ${name}`, () => {
      id = xdotool("search", "--onlyvisible", "--classname", `^${name}$`).split("\n")[0];
      return !!id;
    });
  } catch (e) {
    child.kill();
    throw e;
  }
  xdotool("windowactivate", id);
  return {
    stop: () =>
      new Promise((r) => {
        if (child.exitCode !== null || child.signalCode !== null) return r();
        child.once("exit", r);
        child.kill();
      }),
  };
}

test(
  "the page rests while other windows cover the whole window, and runs again once uncovered",
  { skip: !hostBuilt },
  async () => {
    const desktop = await startDesktop();
    const dataDir = tempDir();
    const host = await startHost({ dataDir });
    const covers = [];
    try {
      await seedRecord(host, { coachmarkSeen: true, alwaysOnTop: false });
      const visibility = () => host.evaluate("document.visibilityState");
      covers.push(await coveringWindow("partcover", "200x120+0+0"));
      // Longer than the host's check interval.
      await sleep(4500);
      assert.equal(await visibility(), "visible", "a window over part of it");
      const full = await coveringWindow("fullcover", "1280x800+0+0");
      covers.push(full);
      await waitFor(
        "the page hidden under the covering window",
        async () => (await visibility()) === "hidden",
      );
      await full.stop();
      await waitFor("the page shown again", async () => (await visibility()) === "visible");
    } finally {
      for (const c of covers) await c.stop();
      await host.stop();
      removeDir(dataDir);
      await desktop.stop();
    }
  },
);

/** Command lines of the program's descendants (its engine's helper processes). */
function descendantCommandLines(rootPid) {
  return processTree(rootPid)
    .slice(1)
    .flatMap((pid) => {
      try {
        return [readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0")];
      } catch {
        return []; // gone
      }
    });
}

// While a verse plays, the engine's audio runs on larger buffers than its
// default (fewer wake-ups a second); a value the user gives the engine wins.
test(
  "the engine's audio output gets the program's buffer size, or the user's own",
  { skip: !hostBuilt },
  async () => {
    const desktop = await startDesktop();
    try {
      for (const [flags, expected] of [
        ["--disable-gpu", "--audio-buffer-size=8192"],
        ["--disable-gpu --audio-buffer-size=1024", "--audio-buffer-size=1024"],
      ]) {
        const dataDir = tempDir();
        const host = await startHost({ dataDir, env: { QTWEBENGINE_CHROMIUM_FLAGS: flags } });
        try {
          // Any sound opens the engine's audio output, which runs in a service of its own.
          const r = await host.client.Runtime.evaluate({
            expression: `(async () => {
            const context = new AudioContext();
            const tone = context.createOscillator();
            tone.connect(context.destination);
            tone.start();
            await context.resume();
            return context.state;
          })()`,
            awaitPromise: true,
            returnByValue: true,
            userGesture: true,
          });
          assert.equal(r.result.value, "running", JSON.stringify(r));
          const service = await waitFor("the audio service", () =>
            descendantCommandLines(host.child.pid).find((args) =>
              args.includes("--utility-sub-type=audio.mojom.AudioService"),
            ),
          );
          const given = service.filter((a) => a.startsWith("--audio-buffer-size"));
          assert.deepEqual(given, [expected], `${flags}: ${service.join(" ")}`);
        } finally {
          await host.stop();
          removeDir(dataDir);
        }
      }
    } finally {
      await desktop.stop();
    }
  },
);
