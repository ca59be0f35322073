// The modal sheet in Debian's Chromium and in Qt WebEngine (the host's
// Chromium 102): it opens centred over the scrim, a click on the scrim closes
// it and gives the focus back, Escape closes it, below 360 × 340 it fills the
// window; one screenshot per theme.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { fileURLToPath } from "node:url";
import path from "node:path";
import { openHarness } from "../reader/harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const shots = path.join(here, "screenshots");
const THEMES = ["galaxy", "rawda", "parchemin", "contrast"];

for (const engine of ["chromium", "qt"]) {
  describe(`sheet in ${engine === "qt" ? "Qt WebEngine" : "Chromium"}`, () => {
    let h;
    const show = (o) => h.evaluate((o) => window.sheetHarness.show(o), o);
    const state = () => h.evaluate(() => window.sheetHarness.state());
    const settle = () => h.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 30))));

    /** A real mouse where Playwright drives one, synthetic events in Qt WebEngine. */
    const clickAt = async (x, y) => {
      if (h.page) await h.page.mouse.click(x, y);
      else await h.evaluate(([x, y]) => window.sheetHarness.syntheticClick(x, y), [x, y]);
      await settle();
    };

    before(async () => {
      h = await openHarness({
        engine,
        width: 720,
        height: 520,
        config: path.join(here, "vite.config.mjs"),
        html: "sheet.html",
        global: "sheetHarness",
      });
      await mkdir(shots, { recursive: true });
    });
    after(async () => {
      await h?.close();
    });

    it("opens centred from its opener, names its close button, and runs without errors", async () => {
      await show({ theme: "galaxy", open: false });
      await h.evaluate(() => window.sheetHarness.focusOpener());
      await h.evaluate(() => window.sheetHarness.openFromOpener());
      await settle();
      const s = await state();
      assert.equal(s.open, true);
      assert.equal(s.closeName, "Fermer (Échap)");
      assert.ok(s.sheet.width <= 520 && s.sheet.width > 300, `width ${s.sheet.width}`);
      const centre = s.sheet.x + s.sheet.width / 2;
      assert.ok(Math.abs(centre - s.viewport.width / 2) < 1, `centre ${centre}`);
      assert.equal(s.scrimColour, "rgba(10, 10, 19, 0.62)");
      assert.notEqual(s.active, "opener", "focus moved into the sheet");
      assert.deepEqual(h.errors, []);
    });

    it("closes on a click on the scrim and gives the focus back to the opener", async () => {
      await clickAt(8, 510);
      const s = await state();
      assert.equal(s.open, false);
      assert.equal(s.active, "opener");
    });

    it("closes on Escape", async () => {
      await h.evaluate(() => window.sheetHarness.openFromOpener());
      await settle();
      assert.equal((await state()).open, true);
      await h.evaluate(() => window.sheetHarness.pressEscape());
      await settle();
      assert.equal((await state()).open, false);
    });

    it("stays open on a click inside it", async () => {
      await show({ theme: "galaxy", open: true });
      await settle();
      const { sheet } = await state();
      await clickAt(sheet.x + 40, sheet.y + sheet.height / 2);
      assert.equal((await state()).open, true);
    });

    for (const theme of THEMES) {
      it(`draws in ${theme}`, async () => {
        await show({ theme, open: true, opacity: 1 });
        await settle();
        await h.screenshot(path.join(shots, `sheet-${engine}-${theme}.png`), {
          x: 0,
          y: 0,
          width: 720,
          height: 520,
        });
        assert.equal((await state()).open, true);
      });
    }

    for (const theme of ["galaxy", "parchemin"]) {
      it(`draws the level-4 ambient decor behind the content in ${theme}`, async () => {
        await show({ theme, open: false, decorMinutes: 61 });
        // The layers ease in over 2.6 s.
        await h.evaluate(() => new Promise((r) => setTimeout(r, 3000)));
        const decor = await h.evaluate(() => {
          const el = document.querySelector("[data-part=decor]");
          const glow = document.querySelector("[data-decor=glow]");
          const label = document.querySelector("[data-part=session] span");
          const r = label.getBoundingClientRect();
          return {
            level: el.dataset.level,
            glow: Number(window.getComputedStyle(glow).opacity),
            onTop: document.elementFromPoint(r.x + 2, r.y + r.height / 2) === label,
          };
        });
        assert.equal(decor.level, "4");
        assert.ok(Math.abs(decor.glow - 0.62) < 0.01, `glow ${decor.glow}`);
        assert.ok(decor.onTop, "content above the decor");
        await h.screenshot(path.join(shots, `decor-${engine}-${theme}.png`), {
          x: 0,
          y: 0,
          width: 720,
          height: 520,
        });
      });
    }

    if (engine === "chromium") {
      it("fills the window below 360 px of width or 340 px of height", async () => {
        await show({ theme: "parchemin", open: true });
        for (const [width, height, full] of [
          [359, 600, true],
          [600, 339, true],
          [360, 340, false],
          [720, 520, false],
        ]) {
          await h.page.setViewportSize({ width, height });
          await settle();
          const { sheet } = await state();
          const fills = sheet.x === 0 && sheet.y === 0 && sheet.width === width && sheet.height === height;
          assert.equal(fills, full, `${width}×${height}: ${JSON.stringify(sheet)}`);
        }
        await h.page.setViewportSize({ width: 340, height: 300 });
        await settle();
        await h.screenshot(path.join(shots, "sheet-chromium-small.png"), {
          x: 0,
          y: 0,
          width: 340,
          height: 300,
        });
      });
    }
  });
}
