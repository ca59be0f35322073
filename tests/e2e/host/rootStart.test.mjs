// Starting for everyone: as root the web sandbox is turned off by the program
// itself; a web engine that cannot start ends the program with a message
// rather than leaving an empty window; SIGTERM always ends it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import path from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { startHost, hostEnv, hostBinary, tempDir, removeDir, viewable, hostBuilt } from "./harness.mjs";

const ROOT_LINE = "nurvela: lance en tant que root, bac a sable du moteur web desactive";
const ENGINE_FAILED = "nurvela: le moteur web n'a pas pu demarrer";
const isRoot = process.getuid?.() === 0;

test(
  "as root without the sandbox variable the window shows its page, and SIGTERM ends it with 0",
  { skip: !hostBuilt || !isRoot },
  async () => {
    const dataDir = tempDir();
    try {
      const host = await startHost({ dataDir, env: { QTWEBENGINE_DISABLE_SANDBOX: undefined } });
      assert.ok(viewable(host.windowId()));
      assert.equal(await host.evaluate("document.readyState"), "complete");
      assert.equal(
        host
          .output()
          .split("\n")
          .filter((l) => l === ROOT_LINE).length,
        1,
        host.output(),
      );
      host.child.kill("SIGTERM");
      const ended = await Promise.race([host.exited, delay(20000, "still running")]);
      assert.deepEqual(ended, { code: 0, signal: null });
    } finally {
      removeDir(dataDir);
    }
  },
);

function run(env) {
  const child = spawn(hostBinary, [], { env, stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  child.stdout.on("data", (d) => (output += d));
  child.stderr.on("data", (d) => (output += d));
  const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));
  return { child, exited, output: () => output };
}

test(
  "a web engine that cannot start ends the program non-zero with a message",
  { skip: !hostBuilt },
  async () => {
    const dataDir = tempDir();
    try {
      // No render process can be launched.
      const p = run({
        ...hostEnv(0, dataDir),
        QTWEBENGINE_CHROMIUM_FLAGS: "--disable-gpu --renderer-cmd-prefix=/bin/false",
      });
      const ended = await Promise.race([p.exited, delay(30000, "still running")]);
      if (ended === "still running") p.child.kill("SIGKILL");
      assert.notEqual(ended, "still running", p.output());
      assert.notEqual(ended.code, 0);
      assert.ok(p.output().includes(ENGINE_FAILED), p.output());
    } finally {
      removeDir(dataDir);
    }
  },
);

test(
  "SIGTERM ends the program while its web engine is still failing to start",
  { skip: !hostBuilt },
  async () => {
    const dataDir = tempDir();
    try {
      // A render process that never answers: the page stays empty.
      const hang = path.join(dataDir, "hang.sh");
      writeFileSync(hang, "#!/bin/sh\nexec sleep 30\n", { mode: 0o755 });
      const p = run({
        ...hostEnv(0, dataDir),
        QTWEBENGINE_CHROMIUM_FLAGS: `--disable-gpu --renderer-cmd-prefix=${hang}`,
      });
      await delay(3000);
      p.child.kill("SIGTERM");
      const ended = await Promise.race([p.exited, delay(15000, "still running")]);
      if (ended === "still running") p.child.kill("SIGKILL");
      assert.notEqual(ended, "still running", p.output());
      assert.deepEqual(ended, { code: 0, signal: null }, p.output());
    } finally {
      removeDir(dataDir);
    }
  },
);
