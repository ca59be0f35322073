// The tray's rules on the real window, with Debian's trayer providing a
// system tray under Xvfb; and the program without any tray.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";
import { setTimeout, clearTimeout } from "node:timers";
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

const NO_TRAY_LINE = "nurvela: pas de zone de notification; masquer la fenetre la reduira";

// The program's windows (tray icon included, wherever trayer put it), from
// the X server's own tree, with absolute positions.
function programWindows() {
  const tree = execFileSync("xwininfo", ["-root", "-tree"], { encoding: "utf8" });
  const out = [];
  for (const line of tree.split("\n")) {
    const m = line.match(
      /^\s+(0x[0-9a-f]+) "([^"]*)": \("nurvela" "[^"]*"\)\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+?(-?\d+)\+?(-?\d+)/,
    );
    if (!m) continue;
    const viewable = execFileSync("xwininfo", ["-id", m[1]], { encoding: "utf8" }).includes("IsViewable");
    out.push({
      id: String(parseInt(m[1], 16)),
      name: m[2],
      width: +m[3],
      height: +m[4],
      x: +m[5],
      y: +m[6],
      viewable,
    });
  }
  return out;
}

const mainShown = () => programWindows().some((w) => w.name === "Nurvela" && w.viewable);
const menuOpen = () =>
  programWindows().some((w) => w.name !== "Nurvela" && w.viewable && w.height > 40 && w.width > 60);

describe("with a system tray", { skip: !hostBuilt }, () => {
  let desktop;
  let host;
  let dataDir;
  let icon;

  function iconWindow() {
    const w = programWindows().find(
      (w) => w.name !== "Nurvela" && w.viewable && w.width > 8 && w.width < 64 && w.height < 64,
    );
    return w ? { x: w.x + w.width / 2, y: w.y + w.height / 2 } : null;
  }

  function clickIcon(button) {
    xdotool("mousemove", Math.round(icon.x), Math.round(icon.y));
    xdotool("click", button);
  }

  async function openMenu() {
    await sleep(300);
    clickIcon(3);
    await waitFor("the tray menu", menuOpen, { timeout: 5000 });
  }

  async function chooseMenuItem(index) {
    await openMenu();
    for (let i = 0; i <= index; i++) xdotool("key", "Down");
    xdotool("key", "Return");
    await waitFor("the menu to close", () => !menuOpen());
  }

  const pageFocused = async () => {
    const active = xdotool("getactivewindow");
    const page = await host.evaluate("document.hasFocus()");
    return active === host.windowId() && page;
  };
  const onTop = () =>
    /_NET_WM_STATE_ABOVE/.test(
      execFileSync("xprop", ["-id", host.windowId(), "_NET_WM_STATE"], { encoding: "utf8" }),
    );
  const minimized = () => host.withBridge("(b) => b.shellWindow.isMinimized()");

  before(async () => {
    // A window manager makes minimise, focus and always-on-top real.
    desktop = await startDesktop({ tray: true, trayTransparent: false });
    dataDir = tempDir();
    host = await startHost({ dataDir });
    icon = await waitFor("the tray icon", iconWindow);
  });

  after(async () => {
    await host?.stop();
    await desktop?.stop();
    if (dataDir) removeDir(dataDir);
  });

  test("the tray is found: no fallback line", () => {
    assert.ok(!host.output().includes(NO_TRAY_LINE));
  });

  test("a left click shows a hidden window with the focus and never opens the menu", async () => {
    await host.withBridge("(b) => b.shellWindow.hide()");
    await waitFor("the window to hide", () => !mainShown());
    clickIcon(1);
    await waitFor("the window to show", mainShown);
    await waitFor("the page to have the focus", pageFocused);
    await sleep(300);
    assert.equal(menuOpen(), false);
    assert.equal(onTop(), true);
  });

  test("a left click restores a minimised window", async () => {
    await host.withBridge("(b) => b.shellWindow.minimize()");
    await waitFor("the window to minimise", minimized);
    clickIcon(1);
    await waitFor("the window to come back", async () => !(await minimized()) && mainShown());
    await waitFor("the page to have the focus", pageFocused);
  });

  test("a right click opens the menu and does not show the window", async () => {
    await host.withBridge("(b) => b.shellWindow.hide()");
    await waitFor("the window to hide", () => !mainShown());
    await openMenu();
    await sleep(300);
    assert.equal(mainShown(), false);
    xdotool("key", "Escape");
    await waitFor("the menu to close", () => !menuOpen());
    assert.equal(mainShown(), false);
  });

  test('"Afficher Nurvela" on a shown, unpinned window pins it again and gives it the focus', async () => {
    await host.withBridge("(b) => b.shellWindow.setAlwaysOnTop(false)");
    await waitFor("the pin to come off", () => !onTop());
    await chooseMenuItem(0);
    await waitFor("always on top again", onTop);
    await waitFor("the page to have the focus", pageFocused);
    assert.equal(mainShown(), true);
  });

  test('"Afficher Nurvela" shows the window; "Masquer" hides it, twice over', async () => {
    await chooseMenuItem(0);
    await waitFor("the window to show", mainShown);
    await waitFor("the page to have the focus", pageFocused);
    await chooseMenuItem(1);
    await waitFor("the window to hide", () => !mainShown());
    await chooseMenuItem(1);
    await sleep(300);
    assert.equal(mainShown(), false);
  });

  test('"Quitter" while hidden ends with exit code 0 and writes the window-state file', async () => {
    assert.equal(mainShown(), false);
    await chooseMenuItem(2).catch(() => {});
    const timer = setTimeout(() => host.child.kill("SIGKILL"), 15000);
    const ended = await host.exited;
    clearTimeout(timer);
    assert.deepEqual(ended, { code: 0, signal: null });
    const state = JSON.parse(readFileSync(path.join(dataDir, ".window-state.json"), "utf8"));
    assert.deepEqual(Object.keys(state.main), [
      "width",
      "height",
      "x",
      "y",
      "prev_x",
      "prev_y",
      "maximized",
      "visible",
      "decorated",
      "fullscreen",
    ]);
    assert.equal(state.main.visible, false);
    assert.equal(state.main.width, 620);
  });
});

describe("without a system tray", { skip: !hostBuilt }, () => {
  test("the program runs, says so once, and the page's hide becomes a minimise", async () => {
    const dataDir = tempDir();
    const host = await startHost({ dataDir });
    try {
      assert.equal(host.output().split(NO_TRAY_LINE).length - 1, 1, host.output());
      await host.withBridge("(b) => b.shellWindow.hide()");
      await waitFor("the window to minimise", () => host.withBridge("(b) => b.shellWindow.isMinimized()"));
      // Not withdrawn: the window is still mapped and can be brought back.
      assert.equal(mainShown(), true);
    } finally {
      await host.stop();
      removeDir(dataDir);
    }
  });
});
