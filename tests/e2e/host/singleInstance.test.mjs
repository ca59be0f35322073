// One program per data folder: a second start shows the running window and
// exits 0; the local socket it uses takes only its one-line message.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createHash } from "node:crypto";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import {
  startHost,
  startDesktop,
  hostEnv,
  hostBinary,
  tempDir,
  removeDir,
  viewable,
  waitFor,
  sleep,
  hostBuilt,
} from "./harness.mjs";

// Where Qt puts a local server of that name on Linux.
function socketPath(dataDir) {
  const key = `${process.getuid()}\n${dataDir}`;
  return path.join(os.tmpdir(), "nurvela-" + createHash("sha256").update(key).digest("hex").slice(0, 32));
}

// Starts the program once more; a start that is still running after 30 s is
// ended and reported as such.
function runSecond(dataDir) {
  const child = spawn(hostBinary, [], { env: hostEnv(0, dataDir), stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  child.stdout.on("data", (d) => (output += d));
  child.stderr.on("data", (d) => (output += d));
  return new Promise((resolve) => {
    const t = setTimeout(() => {
      child.kill("SIGKILL");
      output += "\n(still running after 30 s)";
    }, 30000);
    child.once("exit", (code, signal) => {
      clearTimeout(t);
      resolve({ code, signal, output });
    });
  });
}

function talk(dataDir, message) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(socketPath(dataDir));
    let answer = "";
    socket.on("data", (d) => (answer += d));
    socket.on("error", reject);
    socket.on("close", () => resolve(answer));
    socket.on("connect", () => socket.write(message));
  });
}

describe("one instance per data folder", { skip: !hostBuilt }, () => {
  let desktop;
  let host;
  let dataDir;
  let mainId;
  const shown = () => viewable(mainId);
  const hide = async () => {
    await host.withBridge("(b) => b.shellWindow.hide()");
    await waitFor("the window to hide", () => !shown());
  };

  before(async () => {
    desktop = await startDesktop({ tray: true });
    dataDir = tempDir();
    host = await startHost({ dataDir });
    mainId = host.windowId();
  });

  after(async () => {
    await host?.stop();
    await desktop?.stop();
    if (dataDir) removeDir(dataDir);
  });

  test("a second start shows the window hidden to the tray and exits 0", async () => {
    await hide();
    const second = await runSecond(dataDir);
    assert.deepEqual({ code: second.code, signal: second.signal }, { code: 0, signal: null }, second.output);
    await waitFor("the window to show again", shown, { timeout: 5000 });
    assert.equal(host.child.exitCode, null, "the first program still runs");
    // The second start never reached the web engine.
    assert.doesNotMatch(second.output, /webenginecontext|Init Parameters/);
  });

  test("the local socket ignores any other message and answers its own", async () => {
    await hide();
    for (const bad of ["hello\n", "show", "showshow\n", "show\nshow\n", "x".repeat(5000)]) {
      assert.equal(await talk(dataDir, bad), "", JSON.stringify(bad.slice(0, 20)));
    }
    await sleep(500);
    assert.equal(shown(), false, "no other message shows the window");
    assert.equal(await talk(dataDir, "show\n"), "ok\n");
    await waitFor("the window to show", shown, { timeout: 5000 });
  });

  test("another data folder runs its own program", async () => {
    const otherDir = tempDir();
    try {
      const other = await startHost({ dataDir: otherDir });
      assert.equal(other.child.exitCode, null);
      assert.notEqual(other.windowId(), mainId);
      await other.stop();
    } finally {
      removeDir(otherDir);
    }
  });
});
