// A few SIGKILL trials of the audio and translation caches in the normal run
// (the long version: node tests/e2e/host/cacheCrashTrials.mjs 100).
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { crashToolsBuilt, crashTrials, startLoopbackServer, storesFor } from "./cacheCrashTrials.mjs";

describe("caches after a kill", { skip: !crashToolsBuilt }, () => {
  let loopback;
  before(async () => {
    loopback = await startLoopbackServer();
  });
  after(() => loopback?.server.kill());

  for (const name of ["audio cache", "translation cache"]) {
    it(`${name}: the final file is absent or whole, and no temporary file outlives the next start`, async (t) => {
      const store = storesFor(loopback.env).find((s) => s.name === name);
      // Batches until one kill has caught a temporary file on disk, so the
      // sweep at the next start is exercised (at most three batches).
      const total = { trials: 0, torn: 0, lost: 0, stray: 0, killedWithTemporary: 0 };
      for (let batch = 0; batch < 3 && total.killedWithTemporary === 0; ++batch) {
        const c = await crashTrials(loopback.env, store, 4, (line) => t.diagnostic(line));
        for (const k of Object.keys(total)) total[k] += c[k];
      }
      t.diagnostic(JSON.stringify(total));
      assert.deepEqual([total.torn, total.lost, total.stray], [0, 0, 0]);
    });
  }
});
