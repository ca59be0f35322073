// The single-verse layout end to end in a real page: the real store, session
// controller, key map, verse player and stage, with generated MP3 files served
// on loopback, in Chromium and in Qt WebEngine.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { toneMp3 } from "../support/audio.mjs";
import { openHarness } from "./harness.mjs";

const wait = (ms) => new Promise((r) => setTimeout(r, ms));
const AUDIO_ERROR =
  "Audio indisponible pour ce verset — nouvel essai puis passage au suivant. Vérifie ta connexion ou télécharge le récitateur hors ligne.";

for (const engine of ["chromium", "qt"]) {
  describe(`single-verse layout in ${engine === "qt" ? "Qt WebEngine" : "Chromium"}`, () => {
    let h;
    before(async () => {
      const tone = toneMp3(0.6);
      h = await openHarness({
        engine,
        files: {
          "audio/a.mp3": tone,
          "audio/b.mp3": tone,
          "audio/broken.mp3": Buffer.from("no mp3 ".repeat(300)),
        },
      });
    });
    after(async () => h?.close());

    const state = () => h.evaluate(() => window.stageHarness.session.state());
    const press = (key, code) =>
      h.evaluate(
        ([key, code]) =>
          window.dispatchEvent(new window.KeyboardEvent("keydown", { key, code, bubbles: true })),
        [key, code],
      );
    async function until(check, ms = 8000) {
      const t0 = Date.now();
      for (;;) {
        const s = await state();
        if (check(s)) return s;
        if (Date.now() - t0 > ms) return s;
        await wait(50);
      }
    }

    it("Space plays verse 1, each verse twice, then the next; a failing file shows the banner, then skips", async () => {
      await h.evaluate((o) => window.stageHarness.session.start(o), {
        width: 620,
        height: 400,
        settings: {
          selection: { mode: "surah", surahNumber: 1, fromAyah: 1, toAyah: 4 },
          repeat: { mode: "ayah", count: 2, rangeCount: 1, pauseSeconds: 0 },
          coachmarkSeen: true,
        },
        sources: {
          "1:1": "audio/a.mp3",
          "1:2": "audio/b.mp3",
          "1:3": "audio/broken.mp3",
          "1:4": "audio/a.mp3",
        },
      });
      let s = await until((s) => s.text !== null);
      assert.equal(s.key, "1:1");
      assert.ok(s.text.includes("\u06DD\u0661"), "verse 1 with its seal");
      await press(" ", "Space");
      s = await state();
      assert.equal(s.playing, true);
      // 1:1 twice (0.6 s each), then 1:2.
      s = await until((s) => s.key === "1:2");
      assert.equal(s.key, "1:2");
      s = await until((s) => s.key === "1:3");
      assert.equal(s.key, "1:3");
      // The broken file: banner, a retry after 1.5 s, then a skip after 0.8 s to 1:4.
      s = await until((s) => s.banner !== null, 3000);
      assert.equal(s.banner, AUDIO_ERROR);
      s = await until((s) => s.key === "1:4", 6000);
      assert.equal(s.key, "1:4");
      s = await until((s) => s.banner === null, 2000);
      assert.equal(s.banner, null);
      // The last verse plays twice, then the passage ends and playing stops.
      s = await until((s) => !s.playing, 6000);
      assert.equal(s.playing, false);
      assert.equal(s.key, "1:4");
    });

    it("a playlist item opening on the verse just heard plays it again, then goes on", async () => {
      const items = [
        { id: "a", label: "", selection: { mode: "surah", surahNumber: 1, fromAyah: 1, toAyah: 2 } },
        { id: "b", label: "", selection: { mode: "surah", surahNumber: 1, fromAyah: 2, toAyah: 3 } },
      ];
      await h.evaluate((o) => window.stageHarness.session.start(o), {
        width: 620,
        height: 400,
        settings: {
          selection: items[0].selection,
          repeat: { mode: "ayah", count: 1, rangeCount: 1, pauseSeconds: 0 },
          playlists: [{ id: "p", name: "P", items }],
          activePlaylistId: "p",
          coachmarkSeen: true,
        },
        sources: { "1:1": "audio/a.mp3", "1:2": "audio/b.mp3", "1:3": "audio/a.mp3" },
      });
      await until((s) => s.text !== null);
      await press(" ", "Space");
      let s = await until((s) => s.selection.fromAyah === 2);
      assert.equal(s.key, "1:2");
      // 1:2 again as the second item's first verse: heard to its end, then 1:3.
      s = await until((s) => s.key === "1:3", 5000);
      assert.equal(s.key, "1:3");
      s = await until((s) => !s.playing, 5000);
      assert.equal(s.playing, false);
    });

    it("the arrows step through the passage while paused", async () => {
      await press("ArrowLeft", "ArrowLeft");
      await press("ArrowLeft", "ArrowLeft");
      const s = await until((s) => s.key === "1:2");
      assert.equal(s.key, "1:2");
      assert.equal(s.playing, false);
    });
  });
}
