// How the interlinear list looks in Debian's Chromium, with the real Quran
// font, in every theme: the Arabic ink stays clear of the glosses under it,
// the hovered row reads weaker than the current verse and loses its look
// while the cursor is hidden. Screenshots go to screenshots/.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { fileURLToPath } from "node:url";
import path from "node:path";
import { openHarness } from "./harness.mjs";

const shots = path.join(path.dirname(fileURLToPath(import.meta.url)), "screenshots");
const THEMES = ["galaxy", "rawda", "parchemin", "contrast"];
const BAQARA = { mode: "surah", surahNumber: 2, fromAyah: 1, toAyah: 286 };
/** Past the calm chrome's idle delay (5 s). */
const IDLE_WAIT_MS = 9000;

/** WCAG contrast ratio of two opaque colours given as [r, g, b] in 0–255. */
function contrast(a, b) {
  const lum = (c) => {
    const [r, g, bl] = c.map((v) => {
      const s = v / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

/** "rgb(…)" or "rgba(…)" → [r, g, b, a]. */
function parse(colour) {
  const m = /rgba?\(([^)]+)\)/.exec(colour);
  if (!m) throw new Error(`not a colour: ${colour}`);
  const [r, g, b, a = 1] = m[1].split(",").map(Number);
  return [r, g, b, a];
}

/** A translucent colour painted over an opaque one. */
function over(top, base) {
  const [r, g, b, a] = parse(top);
  return [0, 1, 2].map((i) => [r, g, b][i] * a + base[i] * (1 - a));
}

describe("interlinear list looks in Chromium", () => {
  let h;
  const ev = (fn, arg) => h.evaluate(fn, arg);
  const start = (o) =>
    ev(async (o) => {
      await window.viewHarness.start(o);
      await window.viewHarness.frames(3);
      await window.viewHarness.filled();
    }, o);

  before(async () => {
    h = await openHarness({
      engine: "chromium",
      html: "view.html",
      global: "viewHarness",
      width: 900,
      height: 640,
    });
    await mkdir(shots, { recursive: true });
  });
  after(async () => {
    await h?.close();
  });

  it("puts the current verse below the sticky surah heading: on opening, on a move, and while following", async () => {
    // Juz 1 spans two surahs, so each has its heading.
    await start({
      settings: { selection: { mode: "juz", juzNumber: 1 }, currentVerseKey: "2:120", autoScroll: true },
      content: true,
    });
    const gap = (key) =>
      ev((key) => {
        const list = window.viewHarness.list();
        const row = list.querySelector(`[data-verse-key="${key}"]`);
        const head = row.closest("[data-part=surah-group]").querySelector("[data-part=surah-head]");
        const h = head.getBoundingClientRect();
        return {
          gap: row.getBoundingClientRect().top - h.bottom,
          head: h.height,
          stuck: h.top - list.getBoundingClientRect().top,
        };
      }, key);
    const opened = await gap("2:120");
    assert.ok(opened.head > 10 && Math.abs(opened.stuck) <= 1, `heading ${JSON.stringify(opened)}`);
    assert.ok(opened.gap >= 0 && opened.gap <= 12, `2:120 opened ${opened.gap} px below the heading`);
    await ev(async () => {
      window.viewHarness.select("2:136");
      await window.viewHarness.frames(2);
    });
    const moved = await gap("2:136");
    assert.ok(moved.gap >= 0 && moved.gap <= 12, `2:136 placed ${moved.gap} px below the heading`);

    // While a long verse is recited, the line scrolled to stays below the heading.
    const lines = await ev(async () => {
      const H = window.viewHarness;
      H.select("2:102");
      await H.frames(2);
      const list = H.list();
      const original = list.scrollTo.bind(list);
      const tops = [];
      list.scrollTo = (o) => {
        original({ top: o.top, behavior: "instant" });
        tops.push(o.top);
      };
      H.play();
      await H.frames(2);
      const cells = [...list.querySelectorAll('[data-verse-key="2:102"] [data-cell]')];
      const head = list
        .querySelector('[data-verse-key="2:102"]')
        .closest("[data-part=surah-group]")
        .querySelector("[data-part=surah-head]");
      const gaps = [];
      for (let i = 0; i <= 50; i++) {
        const before = tops.length;
        H.setProgress(i / 50);
        await H.frames(1);
        if (tops.length === before) continue;
        // The word being recited against the heading's bottom.
        const m = Math.min(cells.length - 1, Math.floor((i / 50) * cells.length));
        gaps.push(cells[m].getBoundingClientRect().top - head.getBoundingClientRect().bottom);
      }
      list.scrollTo = original;
      H.play();
      return gaps;
    });
    assert.ok(lines.length >= 2, `followed ${lines.length} times`);
    for (const g of lines) assert.ok(g >= 0, `a recited line ${-g} px under the heading`);
    assert.deepEqual(h.errors, []);
  });

  it("draws no Arabic ink over a gloss, its own below it or the line's above it, at every zoom", async () => {
    for (const readerZoom of [0.75, 1, 1.5, 2]) {
      await start({
        settings: { selection: BAQARA, currentVerseKey: "2:255", readerWordByWord: true, readerZoom },
        content: true,
        wordByWordStored: true,
      });
      const worst = await ev(async () => {
        const list = window.viewHarness.list();
        // The glosses come once the host has said the content is stored.
        for (let i = 0; i < 100 && !list.querySelector("[data-part=gloss]"); i++)
          await window.viewHarness.frames(1);
        const canvas = document.createElement("canvas").getContext("2d");
        const out = { below: { px: -Infinity }, above: { px: -Infinity }, cells: 0 };
        // The rows drawn around the current verse: hundreds of words, with deep descenders and kasras.
        for (const line of list.querySelectorAll('[role="listitem"] [lang="ar"]')) {
          const cells = [...line.querySelectorAll("[data-cell]")].map((cell) => {
            const ar = cell.querySelector("[data-part=word-arabic]");
            const style = window.getComputedStyle(ar);
            canvas.font = `${style.fontSize} ${style.fontFamily}`;
            canvas.direction = "rtl";
            const m = canvas.measureText(ar.textContent);
            // A zero-height inline block sits on the text's baseline.
            const probe = document.createElement("span");
            probe.style.cssText = "display:inline-block;width:0;height:0;vertical-align:baseline";
            ar.append(probe);
            const baseline = probe.getBoundingClientRect().bottom;
            probe.remove();
            const box = ar.getBoundingClientRect();
            return {
              word: ar.textContent,
              left: box.left,
              right: box.right,
              inkTop: baseline - m.actualBoundingBoxAscent,
              inkBottom: baseline + m.actualBoundingBoxDescent,
              gloss: cell.querySelector("[data-part=gloss]").getBoundingClientRect(),
            };
          });
          out.cells += cells.length;
          for (const c of cells) {
            const below = c.inkBottom - c.gloss.top;
            if (below > out.below.px) out.below = { px: below, word: c.word };
            // The glosses of the line above that lie across this word.
            for (const o of cells) {
              if (o.gloss.bottom > c.inkTop + 40 || o.gloss.right <= c.left || o.gloss.left >= c.right)
                continue;
              if (o.gloss.top >= c.gloss.top) continue;
              const above = o.gloss.bottom - c.inkTop;
              if (above > out.above.px) out.above = { px: above, word: c.word };
            }
          }
        }
        return out;
      });
      assert.ok(worst.cells > 200, `${worst.cells} word cells measured`);
      assert.ok(
        worst.below.px <= 0,
        `at zoom ${readerZoom}, "${worst.below.word}" reaches ${worst.below.px} px into its gloss`,
      );
      assert.ok(
        worst.above.px <= 0,
        `at zoom ${readerZoom}, "${worst.above.word}" reaches ${worst.above.px} px into the gloss above it`,
      );
    }
    assert.deepEqual(h.errors, []);
  });

  it("marks the hovered row more softly than the current verse, in every theme", async () => {
    for (const theme of THEMES) {
      await start({ settings: { selection: BAQARA, currentVerseKey: "2:3", theme }, content: true });
      const box = await ev(() => {
        const r = document.querySelector('[data-verse-key="2:4"]').getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      });
      await h.page.mouse.move(box.x, box.y);
      const look = await ev(() => {
        const bg = (key) =>
          window.getComputedStyle(document.querySelector(`[data-verse-key="${key}"]`)).backgroundColor;
        return {
          view: window.getComputedStyle(document.querySelector("[data-session-view]")).backgroundColor,
          hovered: bg("2:4"),
          current: bg("2:3"),
          plain: bg("2:5"),
          hover: document.querySelector('[data-verse-key="2:4"]').matches(":hover"),
        };
      });
      assert.ok(look.hover, `${theme}: the row is under the pointer`);
      const base = parse(look.view).slice(0, 3);
      const hovered = contrast(over(look.hovered, base), base);
      const current = contrast(over(look.current, base), base);
      assert.equal(contrast(over(look.plain, base), base), 1, `${theme}: a plain row is unmarked`);
      assert.ok(hovered > 1.02, `${theme}: the hover shows (${hovered.toFixed(3)}:1)`);
      assert.ok(
        hovered < current,
        `${theme}: hover ${hovered.toFixed(3)}:1 is not softer than the current verse ${current.toFixed(3)}:1`,
      );
      await h.screenshot(path.join(shots, `list-hover-${theme}.png`), {
        x: 0,
        y: 0,
        width: 900,
        height: 640,
      });
    }
    assert.deepEqual(h.errors, []);
  });

  it("drops the hover look while the idle cursor is hidden, and brings it back with the pointer", async () => {
    await start({ settings: { selection: BAQARA, currentVerseKey: "2:3", calmChrome: true }, content: true });
    const box = await ev(() => {
      const r = document.querySelector('[data-verse-key="2:4"]').getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    await h.page.mouse.move(box.x, box.y);
    const row = () =>
      ev(() => window.getComputedStyle(document.querySelector('[data-verse-key="2:4"]')).backgroundColor);
    const awake = await row();
    assert.notEqual(parse(awake)[3], 0, "hovered while the pointer moves");
    await ev(
      (ms) =>
        new Promise((resolve, reject) => {
          const deadline = performance.now() + ms;
          const check = () => {
            if (document.querySelector("[data-session-view][data-idle]")) resolve();
            else if (performance.now() > deadline) reject(new Error("never idle"));
            else setTimeout(check, 100);
          };
          check();
        }),
      IDLE_WAIT_MS,
    );
    assert.equal(parse(await row())[3], 0, "no hover look under the hidden cursor");
    await h.page.mouse.move(box.x + 5, box.y);
    await ev(() => window.viewHarness.frames(2));
    assert.equal(await row(), awake, "the look returns with the pointer");
    assert.deepEqual(h.errors, []);
  });

  it("glides to the verse when playback starts, and jumps there when the user asks for reduced motion", async () => {
    const run = async () => {
      await start({
        settings: { selection: BAQARA, currentVerseKey: "2:40", autoScroll: true },
        content: true,
      });
      return ev(async () => {
        const H = window.viewHarness;
        const list = H.list();
        const target = list.scrollTop;
        list.scrollTop = target + 3000;
        await H.frames(1);
        H.play();
        const tops = [];
        // Frame by frame until it arrives, and a few frames more.
        for (let i = 0, still = 0; i < 400 && still < 5; i++) {
          await H.frames(1);
          tops.push(Math.round(list.scrollTop));
          if (tops.at(-1) === Math.round(target)) still++;
        }
        H.play();
        return { target: Math.round(target), tops };
      });
    };
    const glide = await run();
    assert.equal(glide.tops.at(-1), glide.target, `smooth: ${JSON.stringify(glide)}`);
    assert.ok(new Set(glide.tops).size > 2, `passed through positions: ${JSON.stringify(glide.tops)}`);
    await h.page.emulateMedia({ reducedMotion: "reduce" });
    try {
      const jump = await run();
      assert.ok(
        jump.tops.every((y) => y === jump.target),
        `reduced motion: ${JSON.stringify(jump)}`,
      );
    } finally {
      await h.page.emulateMedia({ reducedMotion: null });
    }
    assert.deepEqual(h.errors, []);
  });

  for (const [width, height] of [
    [900, 640],
    [340, 330],
  ]) {
    it(`screenshots of the word-by-word list at ${width}×${height} in every theme`, async () => {
      await h.page.setViewportSize({ width, height });
      for (const theme of THEMES) {
        await start({
          settings: { selection: BAQARA, currentVerseKey: "2:255", readerWordByWord: true, theme },
          content: true,
          wordByWordStored: true,
        });
        await h.screenshot(path.join(shots, `list-words-${theme}-${width}x${height}.png`), {
          x: 0,
          y: 0,
          width,
          height,
        });
      }
      await h.page.setViewportSize({ width: 900, height: 640 });
      assert.deepEqual(h.errors, []);
    });
  }
});
