// The verse stage in Debian's Chromium with the real Quran font: fitting,
// paging, what may never break across lines, and clicks on words.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { fileURLToPath } from "node:url";
import path from "node:path";
import { openHarness } from "./harness.mjs";

const shots = path.join(path.dirname(fileURLToPath(import.meta.url)), "screenshots");
let h;

const show = (o) => h.evaluate((o) => window.stageHarness.show(o), o);
const state = () => h.evaluate(() => window.stageHarness.state());
const clickDot = (i) => h.evaluate((i) => window.stageHarness.clickDot(i), i);

/** Where every pause mark, word and the seal sit, by line (lines are 2 em apart). */
function lineCheck() {
  return h.evaluate(() => {
    const text = document.querySelector("[data-part=verse-text]");
    const fontPx = parseFloat(text.style.fontSize);
    const bottom = (el) => el.getBoundingClientRect().bottom;
    const bad = [];
    for (const mark of text.querySelectorAll("[data-part=pause]")) {
      let prev = mark.previousElementSibling;
      while (prev && !prev.getAttribute("data-part") === "word") prev = prev.previousElementSibling;
      if (prev && Math.abs(bottom(mark) - bottom(prev)) > fontPx) bad.push(`mark ${mark.textContent}`);
    }
    const group = text.querySelector("[data-part=seal-group]");
    if (group) {
      const [word, seal] = [group.querySelector("[data-part=word]"), group.querySelector("[data-part=seal]")];
      const wr = word.getBoundingClientRect();
      const sr = seal.getBoundingClientRect();
      if (sr.top > wr.bottom || sr.bottom < wr.top) bad.push("seal on another line");
    }
    return bad;
  });
}

function assertInsideFrame(s, label) {
  assert.ok(
    s.textHeight <= s.frame.height + 0.5,
    `${label}: text ${s.textHeight} taller than frame ${s.frame.height}`,
  );
  assert.ok(
    s.textTop >= s.frame.top - 0.5 && s.textBottom <= s.frame.bottom + 0.5,
    `${label}: text outside frame`,
  );
  assert.ok(s.inkLeft >= s.frame.left - 1 && s.inkRight <= s.frame.right + 1, `${label}: ink outside frame`);
}

// Current Chromium, and Qt WebEngine: the host's own engine (Chromium 102).
for (const engine of ["chromium", "qt"]) {
  describe(`verse stage in ${engine === "qt" ? "Qt WebEngine" : "Chromium"}`, () => {
    before(async () => {
      h = await openHarness({ engine });
      await mkdir(shots, { recursive: true });
    });
    after(async () => {
      await h?.close();
      h = null;
    });

    const screenshot = async (name, clip) => {
      await h.screenshot(path.join(shots, engine === "qt" ? `qt-${name}` : name), clip);
    };

    it("draws with the Quran font, loaded before measuring", async () => {
      if (engine === "qt") assert.match(h.version, /Chrome\/102\./);
      assert.equal(await h.evaluate(() => window.stageHarness.isFontLoaded()), true);
      await show({ key: "1:1", width: 620, height: 620, tajweed: true });
      const s = await state();
      assert.match(s.fontFamily, /^"Amiri Quran"/);
      assert.equal(s.layout, "single");
      assert.equal(s.seal, "\u06DD\u0661");
      assert.ok(s.tajweedSpans > 0);
      assertInsideFrame(s, "1:1");
      await screenshot("1-1-tajweed.png", { x: 0, y: 0, width: 620, height: 620 });
    });

    it("pages 2:282, the longest verse, in a small frame; every page fits and the pages cover the verse", async () => {
      await show({ key: "2:282", width: 340, height: 260, tajweed: true });
      const first = await state();
      assert.equal(first.layout, "paged");
      assert.ok(first.pages > 2, `only ${first.pages} pages`);
      assert.ok(first.fontPx >= 18 && first.fontPx <= 36);
      const seen = [];
      for (let i = 0; i < first.pages; i++) {
        await clickDot(i);
        const s = await state();
        assert.equal(s.currentPage, i);
        assertInsideFrame(s, `page ${i + 1}`);
        assert.deepEqual(await lineCheck(), [], `page ${i + 1}`);
        assert.equal(s.seal, i === first.pages - 1 ? "\u06DD\u0662\u0668\u0662" : null);
        seen.push(...s.tokens);
      }
      assert.equal(seen.length, 144);
      await clickDot(1);
      await screenshot("2-282-paged.png", { x: 0, y: 0, width: 340, height: 260 });
    });

    it("fits 2:282 on one page in a large frame", async () => {
      await show({ key: "2:282", width: 1280, height: 800, tajweed: true });
      const s = await state();
      assert.equal(s.layout, "single");
      assert.equal(s.pages, 0);
      assert.equal(s.tokens.length, 144);
      assert.ok(s.fontPx >= 30, `font ${s.fontPx}`);
      assertInsideFrame(s, "2:282 large");
      assert.deepEqual(await lineCheck(), []);
    });

    it("never pages a one-token verse, even in a tiny frame", async () => {
      for (const key of ["55:64", "42:2"]) {
        for (const [width, height] of [
          [120, 60],
          [200, 120],
          [620, 620],
        ]) {
          await show({ key, width, height });
          const s = await state();
          assert.equal(s.layout, "single", `${key} ${width}×${height}`);
          assert.equal(s.pages, 0);
        }
      }
    });

    it("agrees with what is drawn: with tajweed colours, no fitted verse overflows its frame", async () => {
      const keys = [
        "1:1",
        "1:7",
        "2:255",
        "2:286",
        "3:7",
        "4:12",
        "9:1",
        "18:45",
        "24:35",
        "36:40",
        "55:13",
        "73:20",
        "96:1",
        "112:1",
        "114:6",
      ];
      const frames = [
        [300, 140],
        [500, 300],
        [620, 620],
        [900, 420],
      ];
      for (const key of keys) {
        for (const [width, height] of frames) {
          await show({ key, width, height, tajweed: true, playing: true, progress: 0.99 });
          const s = await state();
          assertInsideFrame(s, `${key} ${width}×${height}`);
          assert.deepEqual(await lineCheck(), [], `${key} ${width}×${height}`);
          const { measured, drawn } = await h.evaluate(
            (key) => window.stageHarness.measureShown(key, true, false),
            key,
          );
          assert.ok(
            Math.abs(measured - drawn) < 0.5,
            `${key} ${width}×${height}: measured ${measured}, drawn ${drawn}`,
          );
        }
      }
    });

    it("balances lines: the box narrows to the shortest width that keeps the line count", async () => {
      await show({ key: "2:255", width: 620, height: 620 });
      const s = await state();
      assert.ok(s.lineTops.length >= 2);
      assert.ok(s.boxWidth < s.frame.width, `box ${s.boxWidth} vs frame ${s.frame.width}`);
      const lines = await h.evaluate(() => {
        const byLine = new Map();
        for (const w of document.querySelectorAll("[data-part=verse-text] [data-part=word]")) {
          const r = w.getBoundingClientRect();
          const k = Math.round(r.bottom / 10);
          const cur = byLine.get(k) ?? { left: Infinity, right: -Infinity };
          byLine.set(k, { left: Math.min(cur.left, r.left), right: Math.max(cur.right, r.right) });
        }
        return [...byLine.values()].map((l) => l.right - l.left);
      });
      // Balanced: no line is left far shorter than the others.
      assert.ok(Math.min(...lines) >= 0.5 * Math.max(...lines), JSON.stringify(lines));
    });

    it("follows the recitation page by page while playing", async () => {
      await show({ key: "2:282", width: 340, height: 260, playing: true, progress: 0 });
      const n = (await state()).pages;
      await show({ key: "2:282", width: 340, height: 260, playing: true, progress: 0.5 });
      assert.equal((await state()).currentPage, Math.floor(0.5 * n));
      await show({ key: "2:282", width: 340, height: 260, playing: false, progress: 0.95 });
      assert.equal((await state()).currentPage, Math.floor(0.5 * n));
    });

    it("plays a clicked word by its reference; the basmala of 2:1 belongs to 1:1", async (t) => {
      if (!h.page) return t.skip("real pointer and keyboard input through Playwright only");
      await show({ key: "2:1", width: 620, height: 620 });
      const words = await h.page.locator("[data-part=word][role=button]").all();
      assert.equal(words.length, 5);
      await words[1].click();
      await words[4].focus();
      await h.page.keyboard.press("Enter");
      const got = await h.evaluate(() => window.stageHarness.words.splice(0));
      assert.deepEqual(got, [
        { surah: 1, ayah: 1, position: 2 },
        { surah: 2, ayah: 1, position: 1 },
      ]);
    });

    it("shows the Latin badge seal and keeps it on its word's line", async () => {
      await show({ key: "2:255", width: 1000, height: 700, latin: true });
      const s = await state();
      assert.equal(s.seal, "255");
      assert.deepEqual(await lineCheck(), []);
    });

    it("raised no page errors", () => {
      assert.deepEqual(h.errors, []);
    });
  });
}
