// How the real window draws: in software by default, so no GL driver is ever
// loaded (it costs a tenth of a second at start and tens of MiB); a user who
// asks for Qt's GL scene graph still gets a working window.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { startHost, tempDir, removeDir, waitFor, hostBuilt } from "./harness.mjs";

// A GL driver shows in the process's mappings as a DRI module (Mesa's
// software one pulls in LLVM as well).
const glDriverMapped = (pid) => /_dri\.so|libLLVM/.test(readFileSync(`/proc/${pid}/maps`, "utf8"));

// A folder holding a DRM render node, as on a machine with a GPU.
const gpuDri = tempDir("nurvela-dri-");
writeFileSync(path.join(gpuDri, "renderD128"), "");

for (const { name, env, driver, says } of [
  {
    name: "by default, the page is drawn and the window shown without loading a GL driver",
    env: {},
    driver: false,
  },
  {
    name: "with QT_QUICK_BACKEND=opengl, Qt's GL path is kept and the window still shows its page",
    env: { QT_QUICK_BACKEND: "opengl" },
    driver: true,
  },
  {
    name: "with a GPU render node, GL is asked who draws; a renderer on the CPU (here) means software composition",
    env: { NURVELA_DRI_DIR: gpuDri },
    driver: true,
    says: /composition logicielle/,
  },
  {
    name: "Mesa told to draw on the CPU: software composition without loading a GL driver",
    env: { NURVELA_DRI_DIR: gpuDri, LIBGL_ALWAYS_SOFTWARE: "1" },
    driver: false,
  },
]) {
  test(name, { skip: !hostBuilt }, async () => {
    const dataDir = tempDir();
    const host = await startHost({ dataDir, env });
    try {
      await waitFor("the main screen", () => host.evaluate('document.body?.dataset.screen === "main"'));
      // The verses are drawn, not only the page loaded.
      assert.ok(await host.evaluate(`document.querySelectorAll("[data-verse-key]").length > 0`));
      assert.ok(host.windowId());
      assert.equal(glDriverMapped(host.child.pid), driver);
      if (says) assert.match(host.output(), says);
    } finally {
      await host.stop();
      removeDir(dataDir);
    }
  });
}

process.on("exit", () => removeDir(gpuDri));
