// The verse player on a real audio element with generated MP3 files, in
// Debian's Chromium and in Qt WebEngine (the host's web view): decoding,
// progress, rate without restart, and the retry-then-skip rule on a bad file.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { toneMp3 } from "../support/audio.mjs";
import { openHarness } from "./harness.mjs";

const wait = (ms) => new Promise((r) => setTimeout(r, ms));

for (const engine of ["chromium", "qt"]) {
  describe(`verse player in ${engine === "qt" ? "Qt WebEngine" : "Chromium"}`, () => {
    let h;
    before(async () => {
      const tone = toneMp3(3);
      h = await openHarness({
        engine,
        files: {
          "audio/001001.mp3": tone,
          "audio/001002.mp3": tone,
          "audio/broken.mp3": Buffer.from("this is not an mp3 file ".repeat(200)),
        },
      });
    });
    after(async () => {
      await h?.evaluate(() => window.stageHarness.audio.dispose());
      await h?.close();
    });

    const audio = (name, arg) => h.evaluate(([n, a]) => window.stageHarness.audio[n](a), [name, arg]);

    it("decodes MP3, reports progress several times a second and ends once", async () => {
      assert.notEqual(await audio("canPlayMp3"), "");
      await audio("start", { "1:1": "audio/001001.mp3", "1:2": "audio/001002.mp3" });
      await audio("update", { verse: "1:1", next: "1:2", playing: true });
      await wait(1500);
      let r = await audio("report");
      assert.equal(r.output.paused, false, "playing");
      assert.equal(r.output.preservesPitch, true);
      const during = r.states.filter((s) => s.progress > 0 && s.progress < 1);
      // Over a second and a half: several updates, strictly growing. The
      // engine's time updates come about four times a second, fewer on a busy
      // machine, so this asks for a little under that.
      assert.ok(during.length >= 4, `only ${during.length} progress updates`);
      for (let i = 1; i < during.length; i++) assert.ok(during[i].progress > during[i - 1].progress);
      // Speed change: same source, position kept.
      const before = r.output.currentTime;
      await audio("update", { rate: 1.5 });
      await wait(100);
      r = await audio("report");
      assert.equal(r.output.rate, 1.5);
      assert.ok(r.output.currentTime >= before, `restarted: ${r.output.currentTime} < ${before}`);
      for (let i = 0; i < 40 && r.ended.length === 0; i++) {
        await wait(100);
        r = await audio("report");
      }
      assert.equal(r.ended.length, 1);
      assert.equal(r.states[r.states.length - 1].progress, 1);
      assert.equal(
        r.states.some((s) => s.error),
        false,
      );
    });

    it("pauses and resumes where it stood", async () => {
      await audio("start", { "1:2": "audio/001002.mp3" });
      await audio("update", { verse: "1:2", playing: true });
      await wait(700);
      await audio("update", { playing: false });
      await wait(100);
      const paused = (await audio("report")).output;
      assert.equal(paused.paused, true);
      await audio("update", { playing: true });
      await wait(200);
      const resumed = (await audio("report")).output;
      assert.equal(resumed.paused, false);
      assert.ok(
        resumed.currentTime >= paused.currentTime && paused.currentTime > 0.3,
        JSON.stringify({ paused, resumed }),
      );
    });

    it("retries a bad file after 1.5 s, then skips it after 0.8 s", async () => {
      await audio("start", { "1:1": "audio/broken.mp3" });
      await audio("update", { verse: "1:1", playing: true });
      let r = await audio("report");
      for (let i = 0; i < 60 && r.ended.length === 0; i++) {
        await wait(100);
        r = await audio("report");
      }
      assert.equal(r.ended.length, 1, "skipped");
      const firstError = r.states.find((s) => s.error);
      assert.ok(firstError, "error shown");
      // One retry (1500 ms) and one skip (800 ms) after the first failure.
      const elapsed = r.ended[0] - firstError.t;
      assert.ok(elapsed >= 2250 && elapsed < 4000, `skipped after ${elapsed} ms`);
      assert.equal(r.errors, 2);
      assert.equal(r.states[r.states.length - 1].error, true);
    });
  });
}
