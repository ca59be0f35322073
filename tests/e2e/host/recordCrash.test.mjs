// The study record survives kill -9: a settings change made in the real
// window is still there after a crash at any moment once the host has
// acknowledged its save to the page. Each trial flips one field, kills the
// window at a random moment, restarts it and classifies what the page loads:
//
//   lost   a save acknowledged before the kill is not what the page loads
//   torn   the page's record is unreadable, or the host kept one aside
//   mixed  the page loads a record that is neither the one before the trial
//          nor one the page handed to the host during it
//   stray  a temporary file of the record's copy left after the restart
//
// A kill that comes before the acknowledgement may keep either record; those
// trials are counted (unacknowledged) but are not faults.
// NURVELA_RECORD_CRASH_TRIALS sets the number of trials (3 by default; the
// long run, scripts/record-crash-trials.sh, uses 100 or more).
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync, existsSync } from "node:fs";
import path from "node:path";
import {
  startHost,
  tempDir,
  removeDir,
  waitFor,
  sleep,
  hostBuilt,
  dismissWelcome,
  RECORD_KEY as KEY,
} from "./harness.mjs";

// Kills land from before the store's save (160 ms after the key) to well
// after it, so that many fall while the save crosses to the host and the disk.
const EARLIEST_KILL_MS = 100;
const LATEST_KILL_MS = 1200;
const trials = Number(process.env.NURVELA_RECORD_CRASH_TRIALS || 3);
const temporaryName = /^study-record\.(json|seen)\..*\.tmp$/;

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

// Wraps the channel's saveRecord the page calls, so the trial knows which
// records the page handed over and which the host has acknowledged.
async function watchSaves(host) {
  await host.evaluate(`(async () => {
    const objects = await qt.webChannelTransport[Symbol.for("nurvela.webChannel")];
    const w = objects.recordMirror;
    const send = w.saveRecord;
    globalThis.__saves = [];
    w.saveRecord = function (text, done) {
      const entry = { text, sent: performance.now(), acked: null, ok: null };
      globalThis.__saves.push(entry);
      return send.call(this, text, (ok) => {
        entry.acked = performance.now();
        entry.ok = ok;
        if (done) done(ok);
      });
    };
    return true;
  })()`);
}

// Answers the page's clock and the trial's just before the key went down.
async function pressA(host) {
  await dismissWelcome(host);
  const { Input } = host.client;
  const key = { key: "a", code: "KeyA", text: "a", windowsVirtualKeyCode: 65, nativeVirtualKeyCode: 65 };
  const page = await host.evaluate("performance.now()");
  const local = Date.now();
  await Input.dispatchKeyEvent({ type: "keyDown", ...key });
  await Input.dispatchKeyEvent({ type: "keyUp", ...key });
  return { page, local };
}

function sameRecord(a, b) {
  return JSON.stringify(sortKeys(a)) === JSON.stringify(sortKeys(b));
}

function sortKeys(v) {
  if (Array.isArray(v)) return v.map(sortKeys);
  if (v === null || typeof v !== "object") return v;
  return Object.fromEntries(
    Object.keys(v)
      .sort()
      .map((k) => [k, sortKeys(v[k])]),
  );
}

test(
  `a settings change survives kill -9 once its save is acknowledged (${trials} trials)`,
  { skip: !hostBuilt },
  async () => {
    const dataDir = tempDir();
    const counts = {
      acknowledged: 0,
      unacknowledged: 0,
      unsent: 0,
      unchanged: 0,
      lost: 0,
      torn: 0,
      mixed: 0,
      stray: 0,
    };
    const delays = [];
    const ackTimes = [];
    const started = Date.now();
    try {
      let host = await startHost({ dataDir });
      let { record } = await pageRecord(host);
      await watchSaves(host);
      for (let i = 0; i < trials; i++) {
        // The "a" key flips automatic mastering, one field of the record.
        const expected = !(record.autoMaster === true);
        const { page: pressed, local } = await pressA(host);
        const delay = EARLIEST_KILL_MS + Math.floor(Math.random() * (LATEST_KILL_MS - EARLIEST_KILL_MS));
        delays.push(delay);
        await sleep(Math.max(0, local + delay - Date.now()));
        // Read just before the kill: a save acknowledged in between counts as
        // unacknowledged, which only makes the check more lenient.
        const saves = await host.evaluate("globalThis.__saves.splice(0)");
        host.child.kill("SIGKILL");
        await host.exited;
        const handed = saves.map((s) => JSON.parse(s.text));
        const acked = saves.filter((s) => s.ok === true);
        const mustHave = acked.length ? JSON.parse(acked[acked.length - 1].text) : null;
        if (!saves.length) counts.unsent++;
        else if (mustHave && mustHave.autoMaster === expected) {
          counts.acknowledged++;
          ackTimes.push(acked[acked.length - 1].acked - pressed);
        } else counts.unacknowledged++;

        host = await startHost({ dataDir });
        const after = await pageRecord(host);
        await watchSaves(host);
        const strays = readdirSync(dataDir).filter((n) => temporaryName.test(n));
        const copy = path.join(dataDir, "study-record.json");
        const hostHad = existsSync(copy) ? JSON.parse(readFileSync(copy, "utf8")).autoMaster : "none";
        const what = `trial ${i}, kill after ${delay} ms, ${saves.length} save(s) handed over, ${acked.length} acknowledged${
          saves.length
            ? ` (first sent ${Math.round(saves[0].sent - pressed)} ms after the key` +
              (acked.length ? `, acknowledged ${Math.round(acked[0].acked - pressed)} ms)` : ")")
            : ""
        }, host copy autoMaster ${hostHad}, page loads ${after.record.autoMaster}, expected ${expected}`;
        // The change missing after the restart, acknowledged or not (the earlier criterion).
        if (after.record.autoMaster !== expected) {
          counts.unchanged++;
          if (!mustHave) console.log(`not kept, never acknowledged: ${what}`);
        }
        if (after.torn) {
          counts.torn++;
          console.log(`torn: ${what}`);
        }
        if (mustHave && !sameRecord(after.record, mustHave)) {
          counts.lost++;
          console.log(`lost: ${what}`);
        } else if (!sameRecord(after.record, record) && !handed.some((h) => sameRecord(after.record, h))) {
          counts.mixed++;
          console.log(`mixed: ${what}: ${JSON.stringify(after.record)}`);
        }
        if (strays.length) {
          counts.stray += strays.length;
          console.log(`stray: ${what}: ${strays.join(", ")}`);
        }
        record = after.record;
        // A copy the host could not read would have been renamed aside.
        if (readdirSync(dataDir).some((n) => n.startsWith("study-record.unreadable-"))) counts.torn++;
      }
      await host.stop();
      const copy = path.join(dataDir, "study-record.json");
      if (existsSync(copy)) JSON.parse(readFileSync(copy, "utf8"));
    } finally {
      removeDir(dataDir);
    }
    ackTimes.sort((a, b) => a - b);
    console.log(
      `study record crash trials: ${trials} in ${Math.round((Date.now() - started) / 1000)} s, ` +
        `kill after ${Math.min(...delays)}-${Math.max(...delays)} ms: ${counts.acknowledged} acknowledged before the kill, ` +
        `${counts.unacknowledged} not yet, ${counts.unsent} not handed over; ` +
        `${counts.unchanged} restarted without the change; ` +
        `lost ${counts.lost}, torn ${counts.torn}, mixed ${counts.mixed}, stray ${counts.stray}` +
        (ackTimes.length
          ? `; acknowledged ${Math.round(ackTimes[0])}-${Math.round(ackTimes[ackTimes.length - 1])} ms after the key ` +
            `(median ${Math.round(ackTimes[ackTimes.length >> 1])})`
          : ""),
    );
    assert.deepEqual(
      { lost: counts.lost, torn: counts.torn, mixed: counts.mixed, stray: counts.stray },
      { lost: 0, torn: 0, mixed: 0, stray: 0 },
    );
  },
);
