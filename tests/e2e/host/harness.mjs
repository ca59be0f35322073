// Starts the real nurvela window under the current X display and drives its
// page over the DevTools protocol (raw CDP: the web engine refuses
// Playwright's connectOverCDP).
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, existsSync } from "node:fs";
import { setTimeout, clearTimeout } from "node:timers";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import CDP from "chrome-remote-interface";
import ts from "typescript";
import { freePort } from "../support/browser.mjs";

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
// NURVELA_HOST_BINARY runs the tests against another build (for instance one from before a fix).
export const hostBinary = process.env.NURVELA_HOST_BINARY || path.join(root, "build", "nurvela");

/**
 * Whether the built programs a test file needs are there. One missing fails
 * the file, naming it, so a broken build never passes as skipped tests;
 * NURVELA_E2E_SKIP_UNBUILT=1 skips those tests instead (a front-end-only checkout).
 */
export function requireBuilt(...files) {
  const missing = files.filter((f) => !existsSync(f));
  if (!missing.length) return true;
  if (process.env.NURVELA_E2E_SKIP_UNBUILT === "1") return false;
  throw new Error(
    `not built: ${missing.join(", ")} (build the host first: scripts/setup.sh; ` +
      "or set NURVELA_E2E_SKIP_UNBUILT=1 to skip these tests)",
  );
}

export const hostBuilt = requireBuilt(hostBinary);
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** The fields of a /proc stat file after the command name: the state is [0], the parent [1]. */
export function statFields(stat) {
  return stat.slice(stat.lastIndexOf(")") + 2).split(" ");
}

/** A process and all its descendants (from /proc), the process first. */
export function processTree(rootPid) {
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      parents.set(Number(entry), Number(statFields(readFileSync(`/proc/${entry}/stat`, "utf8"))[1]));
    } catch {
      /* gone */
    }
  }
  const tree = [rootPid];
  for (let i = 0; i < tree.length; i++)
    for (const [pid, ppid] of parents) if (ppid === tree[i]) tree.push(pid);
  return tree;
}

export function tempDir(prefix = "nurvela-e2e-") {
  return mkdtempSync(path.join(os.tmpdir(), prefix));
}

export function removeDir(dir) {
  rmSync(dir, { recursive: true, force: true });
}

export function xdotool(...args) {
  return execFileSync("xdotool", args.map(String), { encoding: "utf8" }).trim();
}

export async function waitFor(what, check, { timeout = 20000, interval = 50 } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  while (Date.now() < deadline) {
    try {
      last = await check();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    await sleep(interval);
  }
  throw new Error(
    `timed out waiting for ${what} (last: ${last instanceof Error ? last.message : JSON.stringify(last)})`,
  );
}

// The page's bridge module, compiled as it is for the page and installed as
// globalThis.__bridge, so tests go through the same code the page uses.
let bridgeSource;
export function bridgeScript() {
  if (!bridgeSource) {
    const src = readFileSync(path.join(root, "ui/services/bridge.ts"), "utf8");
    const js = ts.transpileModule(src, {
      compilerOptions: { module: ts.ModuleKind.CommonJS, target: ts.ScriptTarget.ES2021 },
    }).outputText;
    // The JSON files it imports travel with it.
    const data = {};
    for (const [, spec] of js.matchAll(/require\("([^"]+\.json)"\)/g))
      data[spec] = JSON.parse(readFileSync(path.join(root, "ui/services", spec), "utf8"));
    bridgeSource =
      `(() => { const exports = {}; const module = { exports }; const data = ${JSON.stringify(data)};\n` +
      `const require = (spec) => data[spec];\n${js}\n globalThis.__bridge = exports; return true; })()`;
  }
  return bridgeSource;
}

/** The environment the program runs in under test: no sandbox as root, debugging on a loopback port. */
export function hostEnv(debugPort, dataDir) {
  return {
    ...process.env,
    QTWEBENGINE_DISABLE_SANDBOX: "1",
    QTWEBENGINE_CHROMIUM_FLAGS: "--disable-gpu",
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${debugPort}`,
    NURVELA_DATA_DIR: dataDir,
  };
}

/**
 * Starts the program. Resolves once its page is loaded and attached.
 * options.env adds to the environment; options.dataDir is NURVELA_DATA_DIR;
 * options.command is the program and its arguments (default: the built host).
 */
export async function startHost({ dataDir, env = {}, waitForPage = true, command = [hostBinary] } = {}) {
  const port = await freePort();
  const child = spawn(command[0], command.slice(1), {
    env: { ...hostEnv(port, dataDir), ...env },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  child.stdout.on("data", (d) => (output += d));
  child.stderr.on("data", (d) => (output += d));
  const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));
  const host = {
    child,
    port,
    exited,
    output: () => output,
    client: null,
    async attach() {
      const target = await waitFor("the page target", async () => {
        const list = await CDP.List({ host: "127.0.0.1", port });
        return list.find((t) => t.type === "page" && t.url.startsWith("nurvela://app/"));
      });
      host.client = await CDP({ host: "127.0.0.1", port, target });
      await host.client.Runtime.enable();
      await waitFor("the page to load", () =>
        host.evaluate('document.body?.dataset.screen === "main" || document.readyState === "complete"'),
      );
      await host.evaluate(bridgeScript());
      return host;
    },
    async evaluate(expression) {
      const r = await host.client.Runtime.evaluate({ expression, awaitPromise: true, returnByValue: true });
      if (r.exceptionDetails) {
        const ex = r.exceptionDetails.exception;
        throw new Error(`page: ${ex?.description ?? ex?.value ?? r.exceptionDetails.text}`);
      }
      return r.result.value;
    },
    // Runs fn(bridge) in the page; fn is written as page code.
    async withBridge(fnSource) {
      return host.evaluate(`(${fnSource})(globalThis.__bridge)`);
    },
    // The main window's X id (the visible top-level window titled "Nurvela").
    windowId() {
      const ids = execFileSync(
        "xdotool",
        ["search", "--all", "--pid", String(child.pid), "--name", "^Nurvela$"],
        {
          encoding: "utf8",
        },
      )
        .trim()
        .split("\n")
        .filter(Boolean);
      if (!ids.length) throw new Error("no Nurvela window");
      return ids[ids.length - 1];
    },
    geometry() {
      const out = xdotool("getwindowgeometry", "--shell", host.windowId());
      const g = Object.fromEntries(out.split("\n").map((l) => l.split("=")));
      return { x: +g.X, y: +g.Y, width: +g.WIDTH, height: +g.HEIGHT };
    },
    async stop() {
      try {
        await host.client?.close();
      } catch {
        /* already gone */
      }
      if (child.exitCode === null && child.signalCode === null) {
        child.kill("SIGTERM");
        const t = setTimeout(() => child.kill("SIGKILL"), 15000);
        await exited;
        clearTimeout(t);
      }
    },
  };
  if (waitForPage) await host.attach();
  return host;
}

/** Starts a helper program and resolves its exit, so stopping it can wait for it. */
function spawnHelper(command, args) {
  const child = spawn(command, args, { stdio: ["ignore", "pipe", "pipe"] });
  // What it said before it ended, for the failure message (bounded); openbox
  // writes its messages to standard output.
  let said = "";
  const hear = (d) => (said = (said + d).slice(-2000));
  child.stdout.on("data", hear);
  child.stderr.on("data", hear);
  const exited = new Promise((resolve) => child.once("exit", resolve));
  // After its exit, what it wrote last may still be on its way through the pipe.
  const closed = new Promise((resolve) => child.once("close", resolve));
  const gone = () => child.exitCode !== null || child.signalCode !== null;
  return {
    child,
    gone,
    said: () => said.trim(),
    /** Everything it said, once it has ended. */
    lastWords: async () => (await closed, said.trim()),
    async stop() {
      if (gone()) return;
      child.kill("SIGTERM");
      const t = setTimeout(() => child.kill("SIGKILL"), 10000);
      await exited;
      clearTimeout(t);
    },
  };
}

const rootProperty = (name) => {
  try {
    return execFileSync("xprop", ["-root", name], { encoding: "utf8" });
  } catch {
    return "";
  }
};

/**
 * A window manager (openbox) and, with tray: true, a system tray (trayer);
 * with compositor: true, a compositing manager (xcompmgr). Resolves once the
 * window manager owns the display (the display's WM check names our openbox)
 * and the tray's panel is shown. stop() ends them and waits until they have
 * exited, so the next file's window manager never meets this one.
 */
export async function startDesktop({ tray = false, trayTransparent = true, compositor = false } = {}) {
  // --replace: a manager left behind by a crashed run hands the display over
  // rather than making ours give up.
  // The display resets whenever its last client leaves (as the previous test
  // ended) and refuses connections meanwhile: hold one connection, made once
  // the display accepts it, while the desktop starts and runs.
  const holder = await waitFor("the display", async () => {
    const spy = spawnHelper("xprop", ["-root", "-spy", "_NV_NONE"]);
    const connected = await new Promise((resolve) => {
      spy.child.stdout.once("data", () => resolve(true));
      spy.child.once("exit", () => resolve(false));
    });
    return connected && !spy.gone() ? spy : false;
  });
  const wm = spawnHelper("openbox", ["--sm-disable", "--replace"]);
  const helpers = [holder, wm];
  const stop = async () => {
    for (const h of [...helpers].reverse()) await h.stop();
  };
  try {
    await waitFor("the window manager", () => {
      if (wm.gone()) throw new Error("openbox exited"); // reported with its reason below
      // Openbox writes its pid on the root window once it holds the WM
      // selection, and removes it on exit: a stale value names another pid.
      const pid = /= (\d+)/.exec(rootProperty("_OPENBOX_PID"))?.[1];
      const check = /window id # (0x[0-9a-f]+)/.exec(rootProperty("_NET_SUPPORTING_WM_CHECK"))?.[1];
      return Number(pid) === wm.child.pid && !!check;
    });
    if (tray) {
      const args = ["--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32"];
      args.push("--SetDockType", "true");
      if (!trayTransparent) args.push("--transparent", "false");
      const trayer = spawnHelper("trayer", args);
      helpers.push(trayer);
      // The panel is mapped after its tray has taken the tray selection.
      await waitFor("trayer's panel", () => {
        if (trayer.gone()) throw new Error(`trayer exited: ${trayer.said()}`);
        try {
          return xdotool("search", "--onlyvisible", "--class", "^trayer$").length > 0;
        } catch {
          return false;
        }
      });
    }
    if (compositor) {
      const xcompmgr = spawnHelper("xcompmgr", []);
      helpers.push(xcompmgr);
      await sleep(300); // it takes the compositing selection before any window is made
      if (xcompmgr.gone()) throw new Error("xcompmgr exited");
    }
  } catch (e) {
    const died = wm.gone();
    await stop();
    if (died)
      throw new Error(
        `openbox exited (${wm.child.exitCode ?? wm.child.signalCode}): ${await wm.lastWords()}`,
        { cause: e },
      );
    throw e;
  }
  return { stop };
}

/** Whether the X window is mapped and viewable. */
export function viewable(windowId) {
  return execFileSync("xwininfo", ["-id", String(windowId)], { encoding: "utf8" }).includes("IsViewable");
}

/**
 * A full-screen X window (xev's) that counts the button presses it receives:
 * put under the program, it shows where a click went. Resolves once mapped.
 */
export async function windowBeneath() {
  const child = spawn("stdbuf", ["-oL", "xev", "-geometry", "1280x800+0+0", "-event", "button"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  let events = "";
  child.stdout.on("data", (d) => (events += d));
  try {
    await waitFor("the window beneath", () => xdotool("search", "--name", "^Event Tester$").length > 0);
  } catch (e) {
    child.kill();
    throw e;
  }
  const exited = new Promise((resolve) => child.once("exit", resolve));
  return {
    presses: () => (events.match(/^ButtonPress event/gm) ?? []).length,
    // Waits for xev's exit, so its window is gone before a window manager starts
    // and goes through the windows already there.
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill();
      await exited;
    },
  };
}

export const RECORD_KEY = "nurvela.settings.v15";

/**
 * Replaces the page's stored study record and reloads, so the page starts from
 * it. The page saves its own record as it unloads: writes are blocked first so
 * that save cannot replace this one. Resolves once the reloaded page runs.
 */
export async function seedRecord(host, record) {
  await host.evaluate(
    `localStorage.setItem(${JSON.stringify(RECORD_KEY)}, ${JSON.stringify(JSON.stringify(record))});` +
      "window.__beforeReload = true; Storage.prototype.setItem = function () {}; location.reload(); true",
  );
  await waitFor("the reloaded page", () => host.evaluate("!window.__beforeReload && !!document.body"), {
    timeout: 30000,
  });
}

/**
 * A fresh profile greets first: the first key only dismisses the welcome card.
 * The card comes a little after the main screen, so the key waits for it (a key
 * sent before it is drawn dismisses nothing); a profile that has seen it goes on.
 */
export async function dismissWelcome(host) {
  const card = `!!document.querySelector("[data-part=welcome]")`;
  const seen = `(JSON.parse(localStorage.getItem(${JSON.stringify(RECORD_KEY)}) || "{}").coachmarkSeen === true)`;
  await waitFor("the welcome card", () => host.evaluate(`${card} || ${seen}`));
  if (!(await host.evaluate(card))) return;
  await host.evaluate(
    `(window.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", code: "Enter", bubbles: true })), true)`,
  );
  await waitFor("the welcome card to go", async () => !(await host.evaluate(card)));
}
