// The session view in a real browser with the real Quran font: the list
// follows the recitation line by line, Ctrl+wheel zooms around the pointer,
// and the lock makes the view ignore the pointer. Screenshots of both
// layouts go to screenshots/.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { fileURLToPath } from "node:url";
import path from "node:path";
import { openHarness } from "./harness.mjs";

const shots = path.join(path.dirname(fileURLToPath(import.meta.url)), "screenshots");
const ayah = (key) => Number(key.split(":")[1]);
const BAQARA = { mode: "surah", surahNumber: 2, fromAyah: 1, toAyah: 286 };

for (const engine of ["chromium", "qt"]) {
  describe(`session view in ${engine === "qt" ? "Qt WebEngine" : "Chromium"}`, () => {
    let h;
    const ev = (fn, arg) => h.evaluate(fn, arg);
    const start = (o) =>
      ev(async (o) => {
        await window.viewHarness.start(o);
        await window.viewHarness.frames(3);
        await window.viewHarness.filled();
      }, o);

    before(async () => {
      h = await openHarness({ engine, html: "view.html", global: "viewHarness", width: 900, height: 640 });
      await mkdir(shots, { recursive: true });
    });
    after(async () => {
      await h?.close();
    });

    it("follows 2:282 line by line while it is recited, never backwards, never for line 0", async () => {
      await start({
        settings: { selection: BAQARA, autoScroll: true, scrollTempo: "sync", scrollLineStep: 1 },
        content: true,
      });
      const placed = await ev(async () => {
        const H = window.viewHarness;
        H.select("2:282");
        await H.frames(2);
        const list = H.list();
        const row = list.querySelector('[data-verse-key="2:282"]');
        return row.getBoundingClientRect().top - list.getBoundingClientRect().top;
      });
      // Scrolled to the row at once, 8 px below the list's top edge.
      assert.ok(Math.abs(placed - 8) <= 1, `row placed at ${placed}`);

      const run = await ev(async () => {
        const H = window.viewHarness;
        const list = H.list();
        const calls = [];
        const original = list.scrollTo.bind(list);
        list.scrollTo = (o) => {
          calls.push({ top: o.top, progress: H.state().playing ? current : -1 });
          original({ top: o.top, behavior: "instant" });
        };
        let current = 0;
        H.play();
        await H.frames(2);
        // The smooth scroll to the verse when playing starts is not the follower's.
        calls.length = 0;
        const cells = [...list.querySelectorAll('[data-verse-key="2:282"] [data-cell]')];
        const n = cells.length;
        const lineTops = new Set(
          cells.map((c) => Math.round(c.getBoundingClientRect().top + list.scrollTop)),
        );
        for (let i = 0; i <= 100; i++) {
          current = i / 100;
          H.setProgress(current);
          await H.frames(1);
        }
        // Where word M = floor(P·n) sits in scroll coordinates at each scroll.
        const listTop = list.getBoundingClientRect().top;
        const checks = calls.map((c) => {
          const m = Math.min(n - 1, Math.floor(c.progress * n));
          const r = cells[m].getBoundingClientRect();
          return {
            top: c.top,
            wordTop: r.top - listTop + list.scrollTop,
            wordBottom: r.bottom - listTop + list.scrollTop,
          };
        });
        list.scrollTo = original;
        return { n, lines: lineTops.size, checks, height: list.clientHeight };
      });
      assert.ok(run.n > 100, `2:282 has ${run.n} word cells`);
      assert.ok(run.lines > 5, `laid out on ${run.lines} lines`);
      assert.ok(run.checks.length >= 5, `scrolled ${run.checks.length} times`);
      assert.ok(run.checks.length < run.lines, "line 0 never scrolls");
      for (let i = 0; i < run.checks.length; i++) {
        const c = run.checks[i];
        if (i > 0) assert.ok(c.top > run.checks[i - 1].top, "only forward");
        // The word being recited is in view, its line just under the top margin (10–44 px).
        assert.ok(c.wordTop >= c.top && c.wordBottom <= c.top + run.height, `word in view at scroll ${i}`);
        assert.ok(c.wordTop - c.top <= 80, `word near the top at scroll ${i}: ${c.wordTop - c.top}`);
      }

      // The next verse: its row placed at once; its first line never scrolls, a later one does.
      const next = await ev(async () => {
        const H = window.viewHarness;
        const list = H.list();
        const calls = [];
        const original = list.scrollTo.bind(list);
        list.scrollTo = (o) => calls.push(o.top);
        H.select("2:283");
        await H.frames(2);
        const row = list.querySelector('[data-verse-key="2:283"]');
        const placedAt = row.getBoundingClientRect().top - list.getBoundingClientRect().top;
        H.setProgress(0);
        H.setProgress(0.02);
        const early = calls.length;
        H.setProgress(0.95);
        list.scrollTo = original;
        return { placedAt, early, after: calls.length };
      });
      assert.ok(Math.abs(next.placedAt - 8) <= 1);
      assert.equal(next.early, 0, "the first line scrolled");
      assert.equal(next.after, 1, "the follower did not resume in the new verse");
    });

    it("opens a passage on a far verse with that verse at the top, once every row is drawn", async () => {
      await start({
        settings: { selection: BAQARA, currentVerseKey: "2:250", autoScroll: true },
        content: true,
      });
      const at = await ev(async () => {
        const H = window.viewHarness;
        await H.filled();
        await H.frames(1);
        const list = H.list();
        const row = list.querySelector('[data-verse-key="2:250"]');
        return {
          top: row.getBoundingClientRect().top - list.getBoundingClientRect().top,
          pending: list.querySelectorAll("[data-pending]").length,
        };
      });
      assert.equal(at.pending, 0);
      assert.ok(Math.abs(at.top - 8) <= 2, `row at ${at.top}`);
    });

    it("does not follow a plain-text row, nor anything with auto-scroll off", async () => {
      await start({ settings: { selection: BAQARA, autoScroll: false }, content: true });
      const off = await ev(async () => {
        const H = window.viewHarness;
        H.select("2:282");
        await H.frames(2);
        H.play();
        for (let i = 0; i <= 20; i++) H.setProgress(i / 20);
        await H.frames(2);
        return H.scrollTop();
      });
      assert.equal(off, 0);
      await start({ settings: { selection: BAQARA, autoScroll: true } });
      const plain = await ev(async () => {
        const H = window.viewHarness;
        H.select("2:282");
        await H.frames(2);
        const at = H.scrollTop();
        H.play();
        await H.frames(2);
        for (let i = 0; i <= 20; i++) H.setProgress(i / 20);
        await H.frames(30);
        return { at, now: H.scrollTop(), cells: H.list().querySelectorAll("[data-cell]").length };
      });
      assert.equal(plain.cells, 0);
      assert.ok(plain.at > 0);
      assert.equal(plain.now, plain.at);
    });

    it("Ctrl+wheel zooms one step per event and keeps the point under the pointer", async () => {
      await start({ settings: { selection: BAQARA, readerZoom: 1 }, content: true });
      const wheel = (deltaY, y) =>
        ev(
          async ({ deltaY, y }) => {
            const H = window.viewHarness;
            const list = H.list();
            const r = list.getBoundingClientRect();
            const x = r.left + r.width / 2;
            const before = { s: list.scrollTop, hc: list.scrollHeight, zoom: H.settings().readerZoom };
            const rowAt = () =>
              document.elementFromPoint(x, y)?.closest("[data-verse-key]")?.dataset.verseKey;
            const keyBefore = rowAt();
            const e = new window.WheelEvent("wheel", {
              deltaY,
              ctrlKey: true,
              clientX: x,
              clientY: y,
              bubbles: true,
              cancelable: true,
            });
            list.dispatchEvent(e);
            await H.frames(3);
            return {
              prevented: e.defaultPrevented,
              before,
              after: { s: list.scrollTop, hn: list.scrollHeight, zoom: H.settings().readerZoom },
              y: y - r.top,
              keyBefore,
              keyAfter: rowAt(),
            };
          },
          { deltaY, y },
        );
      await ev(() => window.viewHarness.setScrollTop(3000));
      const zin = await wheel(-100, 400);
      assert.equal(zin.prevented, true);
      assert.equal(zin.after.zoom, 1.1);
      assert.ok(zin.after.hn > zin.before.hc);
      const fracBefore = (zin.before.s + zin.y) / zin.before.hc;
      const fracAfter = (zin.after.s + zin.y) / zin.after.hn;
      assert.ok(
        Math.abs(fracBefore - fracAfter) * zin.after.hn <= 1.5,
        `anchor moved by ${(fracAfter - fracBefore) * zin.after.hn}px`,
      );
      // Rows do not all grow by the same factor (the gutter does not zoom): the row under the pointer stays or is a neighbour.
      assert.ok(Math.abs(ayah(zin.keyAfter) - ayah(zin.keyBefore)) <= 1);

      const zout = await wheel(100, 300);
      assert.equal(zout.after.zoom, 1);
      assert.ok(Math.abs(ayah(zout.keyAfter) - ayah(zout.keyBefore)) <= 1);

      await ev(() => window.viewHarness.update({ readerZoom: 0.75 }));
      await ev(() => window.viewHarness.frames(2));
      const floor = await wheel(100, 300);
      assert.equal(floor.prevented, true);
      assert.equal(floor.after.zoom, 0.75);
      assert.equal(floor.after.s, floor.before.s, "reading position unchanged");
    });

    it("a right-to-left override in remote text cannot reorder what follows it", async () => {
      const RLO = "\u202E";
      await start({
        settings: { selection: { mode: "surah", surahNumber: 2, fromAyah: 1, toAyah: 7 }, tafsirOpen: true },
        content: true,
        tafsir: { resourceName: `Mukhtasar${RLO}`, text: `Explication${RLO} du verset`, error: false },
      });
      const order = await ev(async () => {
        const H = window.viewHarness;
        for (let i = 0; i < 60 && !document.querySelector("[data-part=tafsir-text]"); i++) await H.frames(1);
        const title = document.querySelector("[data-part=tafsir-title]");
        // The verse key after the remote name, character by character, left to right.
        const walker = document.createTreeWalker(title, window.NodeFilter.SHOW_TEXT);
        let node = null;
        while (walker.nextNode()) if (walker.currentNode.data.includes("2:1")) node = walker.currentNode;
        if (!node) return null;
        const at = node.data.indexOf("2:1");
        const x = (i) => {
          const r = document.createRange();
          r.setStart(node, i);
          r.setEnd(node, i + 1);
          return r.getBoundingClientRect().left;
        };
        // Every remote text of the reader is drawn as an isolate of its own.
        const remote = [
          ...document.querySelectorAll(
            "[data-part=gloss], [data-part=translation], [data-part=credit], [data-part=tafsir-text]",
          ),
        ];
        const isolated = remote.filter((el) => window.getComputedStyle(el).unicodeBidi === "isolate").length;
        return { two: x(at), one: x(at + 2), remote: remote.length, isolated };
      });
      assert.ok(order, "the tafsir title shows the verse key");
      assert.ok(order.two < order.one, `"2:1" drawn in order (2 at ${order.two}, 1 at ${order.one})`);
      // Seven translation lines, the credit line and the tafsir (glosses need the host's content).
      assert.ok(order.remote >= 9, `${order.remote} remote texts`);
      assert.equal(order.isolated, order.remote);
    });

    it("locked: the pointer is ignored, only the always keys act, Ctrl+L unlocks", async () => {
      await start({ settings: { selection: BAQARA }, content: true });
      if (engine === "chromium") {
        const page = h.page;
        await page.keyboard.press("Control+l");
        await ev(() => window.viewHarness.frames(2));
        assert.equal(await ev(() => window.viewHarness.settings().locked), true);
        await page.screenshot({ path: path.join(shots, "view-locked.png") });
        // The ayah number: the rest of the row holds word cells, which play words instead.
        const row = await page.locator('[data-verse-key="2:3"] [data-part=ayah-number]').boundingBox();
        await page.mouse.click(row.x + row.width / 2, row.y + row.height / 2);
        const next = await page.locator("[data-part=footer] [data-button=next]").boundingBox();
        await page.mouse.click(next.x + next.width / 2, next.y + next.height / 2);
        const flame = await page.locator('[data-verse-key="2:2"] [data-mark=flame]').boundingBox();
        await page.mouse.click(flame.x + 4, flame.y + 4);
        await page.keyboard.press("Space");
        await page.keyboard.press("ArrowRight");
        let s = await ev(() => ({
          ...window.viewHarness.state(),
          fragile: window.viewHarness.settings().fragileVerses,
        }));
        assert.equal(s.currentVerse.verseKey, "2:1");
        assert.equal(s.playing, false);
        assert.deepEqual(s.fragile, {});
        await page.keyboard.press("?");
        assert.equal(await ev(() => window.viewHarness.state().helpOpen), true);
        await page.waitForTimeout(500);
        const dim = await ev(
          () => window.getComputedStyle(document.querySelector("[data-part=footer]")).opacity,
        );
        assert.equal(dim, "0.55");
        await page.keyboard.press("Control+l");
        await ev(() => window.viewHarness.frames(2));
        assert.equal(await ev(() => window.viewHarness.settings().locked), false);
        // Space was not consumed while locked, so the list may have scrolled: measure again.
        const again = await page.locator('[data-verse-key="2:3"] [data-part=ayah-number]');
        await again.scrollIntoViewIfNeeded();
        const box = await again.boundingBox();
        await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
        s = await ev(() => window.viewHarness.state());
        assert.equal(s.currentVerse.verseKey, "2:3");
      } else {
        // Qt WebEngine: the pointer rules are the same style sheet; check it applies.
        const r = await ev(async () => {
          const H = window.viewHarness;
          // No calm chrome here: after 5 s without a pointer the idle fade would
          // also take the bar's pointer (a slow machine gets there before the check).
          H.update({ locked: true, calmChrome: false });
          const style = (sel) => window.getComputedStyle(document.querySelector(sel));
          // Past the chrome's opacity transition (slow under a software renderer).
          for (let i = 0; i < 60 && style("[data-part=footer]").opacity !== "0.55"; i++) {
            await new Promise((r) => setTimeout(r, 50));
          }
          return {
            row: style("[data-verse-key]").pointerEvents,
            footer: [style("[data-part=footer]").pointerEvents, style("[data-part=footer]").opacity],
            lock: style("[data-button=lock]").pointerEvents,
            settings: style("[data-button=settings]").pointerEvents,
          };
        });
        assert.deepEqual(r, { row: "none", footer: ["none", "0.55"], lock: "auto", settings: "none" });
      }
    });

    if (engine === "chromium") {
      it("screenshots: full layout at normal and compact tiers, minimalist with its overlay chrome", async () => {
        const page = h.page;
        const settings = {
          selection: BAQARA,
          ambientDecor: true,
          ayahsToday: 12,
          lettersToday: 4321,
          tajweedColors: true,
          glossLang: "fr",
        };
        for (const [w, hgt, name] of [
          [900, 640, "view-normal"],
          [640, 430, "view-compact"],
        ]) {
          await page.setViewportSize({ width: w, height: hgt });
          await start({ settings, content: true });
          await ev(() => window.viewHarness.setProgress(0.3, true));
          await ev(() => window.viewHarness.frames(3));
          const tier = await page.getAttribute("[data-session-view]", "data-tier");
          assert.equal(tier, name === "view-normal" ? "normal" : "compact");
          await page.screenshot({ path: path.join(shots, `${name}.png`) });
        }
        await page.setViewportSize({ width: 620, height: 420 });
        await start({ settings: { ...settings, displayMode: "minimalist" } });
        await page.mouse.move(300, 200);
        await page.waitForTimeout(400);
        assert.equal(await page.getAttribute("[data-part=overlay-bar]", "data-shown"), "true");
        await page.screenshot({ path: path.join(shots, "view-minimalist-overlay.png") });
        // Locked, the transport pill goes entirely; it never stays dimmed over the verse.
        await ev(() => window.viewHarness.update({ locked: true }));
        await page.mouse.move(300, 200);
        await page.waitForTimeout(400);
        const pill = await ev(() => {
          const el = document.querySelector("[data-part=overlay-transport]");
          return { shown: el.hasAttribute("data-shown"), opacity: window.getComputedStyle(el).opacity };
        });
        assert.deepEqual(pill, { shown: false, opacity: "0" });
        await page.screenshot({ path: path.join(shots, "view-minimalist-locked.png") });
        await ev(() => window.viewHarness.update({ locked: false }));
        // Down to 290 px the bar keeps a drag area and all its buttons inside the
        // window; the shell's five extra buttons are stood in for by copies.
        for (const w of [290, 318, 340]) {
          await page.setViewportSize({ width: w, height: 120 });
          await page.mouse.move(100, 60);
          await page.mouse.move(120, 70);
          await page.waitForTimeout(300);
          const bar = await ev(() => {
            const box = document.querySelector("[data-part=overlay-bar] [data-button]").parentElement;
            const copies = [];
            while (box.children.length < 10)
              copies.push(box.appendChild(box.lastElementChild.cloneNode(true)));
            const title = document
              .querySelector("[data-part=overlay-bar] [data-part=title]")
              .getBoundingClientRect();
            const lastRight = box.lastElementChild.getBoundingClientRect().right;
            for (const c of copies) c.remove();
            return { titleWidth: title.width, lastRight };
          });
          assert.ok(bar.titleWidth >= 24 && bar.lastRight <= w, `${w} px: ${JSON.stringify(bar)}`);
        }
        await page.setViewportSize({ width: 900, height: 640 });
      });
    }
  });
}
