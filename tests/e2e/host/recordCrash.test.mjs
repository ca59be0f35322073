// The study record survives kill -9: a settings change made in the real
// window is still there after a crash at any moment once the store's save
// (160 ms after the change) has run. NURVELA_RECORD_CRASH_TRIALS sets the
// number of trials (3 by default; the long run uses 100 or more) and the
// test prints the lost and torn counts.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync, existsSync } from "node:fs";
import path from "node:path";
import { startHost, tempDir, removeDir, waitFor, sleep, hostBuilt, dismissWelcome } from "./harness.mjs";

const KEY = "nurvela.settings.v15";
const SAVE_DELAY_MS = 160;
// Beyond the store's debounce: the channel to the host and the host's write.
const MARGIN_MS = 100;
const LATEST_KILL_MS = 1500;
const trials = Number(process.env.NURVELA_RECORD_CRASH_TRIALS || 3);

async function pageRecord(host) {
  await waitFor("the main screen", () => host.evaluate('document.body?.dataset.screen === "main"'), {
    timeout: 30000,
  });
  const text = await host.evaluate(`localStorage.getItem(${JSON.stringify(KEY)})`);
  if (text === null) return { record: {}, torn: false };
  try {
    const record = JSON.parse(text);
    return { record, torn: record === null || typeof record !== "object" || Array.isArray(record) };
  } catch {
    return { record: {}, torn: true };
  }
}

async function pressA(host) {
  await dismissWelcome(host);
  const { Input } = host.client;
  const key = { key: "a", code: "KeyA", text: "a", windowsVirtualKeyCode: 65, nativeVirtualKeyCode: 65 };
  await Input.dispatchKeyEvent({ type: "keyDown", ...key });
  await Input.dispatchKeyEvent({ type: "keyUp", ...key });
}

test(
  `a settings change survives kill -9 after its save (${trials} trials)`,
  { skip: !hostBuilt },
  async () => {
    const dataDir = tempDir();
    let lost = 0;
    let torn = 0;
    const delays = [];
    try {
      let host = await startHost({ dataDir });
      let { record } = await pageRecord(host);
      for (let i = 0; i < trials; i++) {
        // The "a" key flips automatic mastering, one field of the record.
        const expected = !(record.autoMaster === true);
        await pressA(host);
        const delay =
          SAVE_DELAY_MS +
          MARGIN_MS +
          Math.floor(Math.random() * (LATEST_KILL_MS - SAVE_DELAY_MS - MARGIN_MS));
        delays.push(delay);
        await sleep(delay);
        host.child.kill("SIGKILL");
        await host.exited;
        host = await startHost({ dataDir });
        const after = await pageRecord(host);
        if (after.torn) torn++;
        if (after.record.autoMaster !== expected) {
          lost++;
          const copy = path.join(dataDir, "study-record.json");
          const hostHad = existsSync(copy) ? JSON.parse(readFileSync(copy, "utf8")).autoMaster : "none";
          console.log(
            `lost: trial ${i}, kill after ${delay} ms, host copy autoMaster ${hostHad}, expected ${expected}`,
          );
        }
        record = after.record;
        // A copy the host could not read would have been renamed aside.
        if (readdirSync(dataDir).some((n) => n.startsWith("study-record.unreadable-"))) torn++;
      }
      await host.stop();
      const copy = path.join(dataDir, "study-record.json");
      if (existsSync(copy)) JSON.parse(readFileSync(copy, "utf8"));
    } finally {
      removeDir(dataDir);
    }
    console.log(
      `study record crash trials: ${trials}, lost ${lost}, torn ${torn}, kill after ${Math.min(...delays)}-${Math.max(...delays)} ms`,
    );
    assert.deepEqual({ lost, torn }, { lost: 0, torn: 0 });
  },
);
