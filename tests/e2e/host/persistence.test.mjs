// What survives the program: the page's study record, and the window-state
// file written when the program ends.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync, mkdirSync } from "node:fs";
import { randomUUID } from "node:crypto";
import path from "node:path";
import {
  startHost,
  tempDir,
  removeDir,
  xdotool,
  waitFor,
  sleep,
  bridgeScript,
  dismissWelcome,
  hostBuilt,
  RECORD_KEY as KEY,
} from "./harness.mjs";

function screenCentre(width, height) {
  const [sw, sh] = xdotool("getdisplaygeometry").split(" ").map(Number);
  return { x: Math.floor((sw - width) / 2), y: Math.floor((sh - height) / 2) };
}

async function closeFromPage(host) {
  await host.withBridge(`(b) => { b.shellWindow.close(); return true; }`).catch(() => {});
  const { code, signal } = await host.exited;
  return { code, signal };
}

test(
  "the study record written by the page is still there after a restart",
  { skip: !hostBuilt },
  async () => {
    const dataDir = tempDir();
    try {
      const probe = randomUUID();
      let host = await startHost({ dataDir });
      // Added to the stored record before the page's store reads it (on a
      // reload, at document creation), so the store's own saves carry it along.
      const { Page } = host.client;
      await Page.enable();
      const { identifier } = await Page.addScriptToEvaluateOnNewDocument({
        source: `(() => {
          let record = {};
          try { record = JSON.parse(localStorage.getItem(${JSON.stringify(KEY)})) || {}; } catch {}
          record.e2eProbe = ${JSON.stringify(probe)};
          localStorage.setItem(${JSON.stringify(KEY)}, JSON.stringify(record));
        })()`,
      });
      const loaded = Page.loadEventFired();
      await Page.reload();
      await loaded;
      await Page.removeScriptToEvaluateOnNewDocument({ identifier });
      await host.evaluate(bridgeScript());
      await sleep(500); // the store's debounced saves settle
      const ended = await closeFromPage(host);
      assert.deepEqual(ended, { code: 0, signal: null });

      host = await startHost({ dataDir });
      const stored = await host.evaluate(`localStorage.getItem(${JSON.stringify(KEY)})`);
      assert.ok(stored, "the record exists after the restart");
      assert.equal(JSON.parse(stored).e2eProbe, probe);
      await host.stop();
    } finally {
      removeDir(dataDir);
    }
  },
);

test(
  "a record the page's storage refuses is kept by the host, and the next start goes on from it",
  { skip: !hostBuilt },
  async () => {
    const dataDir = tempDir();
    const copy = () => JSON.parse(readFileSync(path.join(dataDir, "study-record.json"), "utf8"));
    const pageRecord = (h) => h.evaluate(`JSON.parse(localStorage.getItem(${JSON.stringify(KEY)}) || "{}")`);
    const press = (h, key) =>
      h.evaluate(
        `(window.dispatchEvent(new KeyboardEvent("keydown", { key: "${key}", code: "Key${key.toUpperCase()}", bubbles: true })), true)`,
      );
    const alerts = (h) =>
      h.evaluate(`[...document.querySelectorAll("[role=alert]")].map((a) => a.textContent)`);
    const flameOn = (h) =>
      h.evaluate(`!!document.querySelector("[data-verse-key][data-current] [data-mark=flame][data-on]")`);
    try {
      let host = await startHost({ dataDir });
      await dismissWelcome(host);
      await waitFor("the first record", async () => (await pageRecord(host)).coachmarkSeen === true);
      // Another member of the page's storage takes all the room the quota leaves.
      const filler = await host.evaluate(`(() => {
        let lo = 0, hi = 16 * 1024 * 1024;
        while (lo < hi) {
          const mid = Math.ceil((lo + hi) / 2);
          try { localStorage.setItem("e2e-filler", "x".repeat(mid)); lo = mid; } catch { hi = mid - 1; }
        }
        localStorage.setItem("e2e-filler", "x".repeat(lo));
        return lo;
      })()`);
      assert.ok(filler > 1_000_000, `filler of ${filler} characters`);

      // A mark makes the record longer: the page's storage refuses it, the host takes it.
      await press(host, "f");
      await waitFor(
        "the host's copy with the mark",
        () => Object.keys(copy().fragileVerses ?? {}).length === 1,
      );
      const [marked] = Object.keys(copy().fragileVerses);
      assert.deepEqual((await pageRecord(host)).fragileVerses, {});
      await waitFor("the notice", async () =>
        (await alerts(host)).some((t) => t.startsWith("Enregistrement impossible")),
      );
      const ended = await closeFromPage(host);
      assert.deepEqual(ended, { code: 0, signal: null });

      // Next start: the page's storage still cannot take the host's copy, the page goes on from it anyway.
      host = await startHost({ dataDir });
      await waitFor("the marked verse", () => flameOn(host));
      await press(host, "t");
      await waitFor("the host's copy with the tafsir open", () => copy().tafsirOpen === true);
      assert.ok(copy().fragileVerses[marked], "the mark survives the first change after the restart");
      assert.deepEqual((await pageRecord(host)).fragileVerses, {});
      await host.stop();
    } finally {
      removeDir(dataDir);
    }
  },
);

test("closing the window writes .window-state.json in its exact format", { skip: !hostBuilt }, async () => {
  const dataDir = tempDir();
  try {
    const host = await startHost({ dataDir });
    const ended = await closeFromPage(host);
    assert.deepEqual(ended, { code: 0, signal: null });
    const { x, y } = screenCentre(620, 620);
    const text = readFileSync(path.join(dataDir, ".window-state.json"), "utf8");
    assert.equal(
      text,
      `{"main":{"width":620,"height":620,"x":${x},"y":${y},"prev_x":${x},"prev_y":${y},` +
        `"maximized":false,"visible":true,"decorated":false,"fullscreen":false}}`,
    );
  } finally {
    removeDir(dataDir);
  }
});

test(
  "a corrupt window-state file leaves the window at 620 × 620, centred",
  { skip: !hostBuilt },
  async () => {
    for (const corrupt of ["{not json", '{"main":{"width":"wide"}}', ""]) {
      const dataDir = tempDir();
      try {
        mkdirSync(dataDir, { recursive: true });
        writeFileSync(path.join(dataDir, ".window-state.json"), corrupt);
        const host = await startHost({ dataDir });
        const restored = await host.withBridge(`(b) => b.shellWindow.restoreWindowState(7)`);
        assert.equal(restored, false, `restore from ${JSON.stringify(corrupt)}`);
        const g = host.geometry();
        assert.deepEqual(
          g,
          { ...screenCentre(620, 620), width: 620, height: 620 },
          `after ${JSON.stringify(corrupt)}`,
        );
        const size = await host.withBridge(`(b) => b.shellWindow.outerSize()`);
        assert.deepEqual(size, { width: 620, height: 620 });
        await host.stop();
      } finally {
        removeDir(dataDir);
      }
    }
  },
);

test("the page's save and restore with flags 7 bring the geometry back", { skip: !hostBuilt }, async () => {
  const dataDir = tempDir();
  try {
    writeFileSync(
      path.join(dataDir, ".window-state.json"),
      '{"main":{"width":700,"height":480,"x":40,"y":60,"prev_x":40,"prev_y":60,"maximized":false,"visible":false,"decorated":true,"fullscreen":false}}',
    );
    const host = await startHost({ dataDir });
    assert.equal(await host.withBridge(`(b) => b.shellWindow.restoreWindowState(7)`), true);
    await waitFor("the restored geometry", () => {
      const g = host.geometry();
      return g.width === 700 && g.height === 480 && g.x === 40 && g.y === 60;
    });
    // Visibility is not the page's to restore: the window stays shown.
    assert.ok(xdotool("search", "--onlyvisible", "--pid", host.child.pid, "--name", "^Nurvela$").length > 0);
    assert.deepEqual(await host.withBridge(`(b) => b.shellWindow.outerPosition()`), { x: 40, y: 60 });

    // The page saves size, position and maximised state only; the other
    // members keep what the file held.
    assert.equal(await host.withBridge(`(b) => b.shellWindow.saveWindowState(7)`), true);
    const saved = JSON.parse(readFileSync(path.join(dataDir, ".window-state.json"), "utf8")).main;
    assert.deepEqual(saved, {
      width: 700,
      height: 480,
      x: 40,
      y: 60,
      prev_x: 40,
      prev_y: 60,
      maximized: false,
      visible: false,
      decorated: true,
      fullscreen: false,
    });
    await host.stop();
    // Ending writes all six aspects.
    const final = JSON.parse(readFileSync(path.join(dataDir, ".window-state.json"), "utf8")).main;
    assert.equal(final.visible, true);
    assert.equal(final.decorated, false);
  } finally {
    removeDir(dataDir);
  }
});

test(
  "the page's pagehide handlers run when the program ends, and what they store is kept",
  { skip: !hostBuilt },
  async () => {
    for (const how of ["close", "SIGTERM"]) {
      const dataDir = tempDir();
      try {
        const marker = randomUUID();
        let host = await startHost({ dataDir });
        await host.evaluate(
          `(addEventListener("pagehide", () => localStorage.setItem("e2e.pagehide", ${JSON.stringify(marker)})), true)`,
        );
        if (how === "close") assert.deepEqual(await closeFromPage(host), { code: 0, signal: null });
        else {
          host.child.kill("SIGTERM");
          assert.deepEqual(await host.exited, { code: 0, signal: null });
        }
        host = await startHost({ dataDir });
        assert.equal(await host.evaluate(`localStorage.getItem("e2e.pagehide")`), marker, how);
        await host.stop();
      } finally {
        removeDir(dataDir);
      }
    }
  },
);

test(
  "a stored position no screen shows is not applied, so the window cannot be lost",
  { skip: !hostBuilt },
  async () => {
    const dataDir = tempDir();
    try {
      // Far off, and at the limits of the file's 32-bit integers, where
      // adding the window's size must not wrap around onto the screen.
      for (const [x, y] of [
        [9000, -7000],
        [2147483000, 0],
        [2147483647, 2147483647],
      ]) {
        writeFileSync(
          path.join(dataDir, ".window-state.json"),
          `{"main":{"width":500,"height":400,"x":${x},"y":${y},"prev_x":${x},"prev_y":${y},"maximized":false,"visible":true,"decorated":false,"fullscreen":false}}`,
        );
        const host = await startHost({ dataDir });
        assert.equal(await host.withBridge(`(b) => b.shellWindow.restoreWindowState(7)`), true);
        await waitFor("the restored size", () => host.geometry().width === 500);
        const g = host.geometry();
        assert.deepEqual(g, { ...screenCentre(620, 620), width: 500, height: 400 }, `stored at ${x},${y}`);
        await host.stop();
      }
    } finally {
      removeDir(dataDir);
    }
  },
);

test(
  "a stored size larger than the screen opens fitted to it, and a position showing one pixel is not applied",
  { skip: !hostBuilt },
  async () => {
    const [sw, sh] = xdotool("getdisplaygeometry").split(" ").map(Number);
    const state = (w, h, x, y) =>
      `{"main":{"width":${w},"height":${h},"x":${x},"y":${y},"prev_x":${x},"prev_y":${y},"maximized":false,"visible":true,"decorated":false,"fullscreen":false}}`;
    for (const [stored, expected] of [
      [state(100000, 100000, 0, 0), { x: 0, y: 0, width: sw, height: sh }],
      [state(3840, 2160, 200, 100), { x: 0, y: 0, width: sw, height: sh }],
      [state(620, 620, sw - 1, sh - 1), { ...screenCentre(620, 620), width: 620, height: 620 }],
    ]) {
      const dataDir = tempDir();
      try {
        writeFileSync(path.join(dataDir, ".window-state.json"), stored);
        const host = await startHost({ dataDir });
        assert.equal(await host.withBridge(`(b) => b.shellWindow.restoreWindowState(7)`), true);
        // The page restores the geometry as it starts; this second restore has settled with it.
        await sleep(500);
        assert.deepEqual(host.geometry(), expected, stored);
        assert.ok(await host.evaluate(`document.body.dataset.screen === "main"`));
        await host.stop();
      } finally {
        removeDir(dataDir);
      }
    }
  },
);
