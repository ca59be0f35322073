// Sheets over sheets and the small texts inside them, on the page's own
// assembly in Debian's Chromium: a sheet opened over another dims it, a
// surah's drill grid opens at its top, the downloads show one close button,
// and the coverage pills, the picker's numbers and the backup messages reach
// 4.5:1 against what is really behind them, in every theme.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { fileURLToPath } from "node:url";
import path from "node:path";
import { openHarness } from "../reader/harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const shots = path.join(here, "screenshots");
const THEMES = ["galaxy", "rawda", "parchemin", "contrast"];

// Page code: the contrast of an element's text against the colours painted
// under it (its own background and its ancestors', composited down to the
// first opaque one), its colour faded by its own and its ancestors' opacity.
const CONTRAST_SOURCE = `(() => {
  const rgba = (s) => {
    const m = /rgba?\\(([^)]+)\\)/.exec(s);
    const [r, g, b, a = 1] = m[1].split(",").map(Number);
    return [r, g, b, a];
  };
  const over = (top, base) => [0, 1, 2].map((i) => top[i] * top[3] + base[i] * (1 - top[3]));
  const lum = (c) =>
    c
      .map((v) => v / 255)
      .map((s) => (s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4))
      .reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
  window.textContrast = (el) => {
    const layers = [];
    let opacity = 1;
    for (let e = el; e; e = e.parentElement) {
      const s = window.getComputedStyle(e);
      opacity *= Number(s.opacity);
      const bg = rgba(s.backgroundColor);
      if (bg[3] > 0) layers.push(bg);
      if (bg[3] === 1) break;
    }
    let base = [255, 255, 255];
    for (const l of layers.reverse()) base = over(l, base);
    const c = rgba(window.getComputedStyle(el).color);
    const text = over([c[0], c[1], c[2], c[3] * opacity], base);
    const [hi, lo] = [lum(text), lum(base)].sort((a, b) => b - a);
    return (hi + 0.05) / (lo + 0.05);
  };
  return true;
})()`;

describe("stacked sheets and their small texts in Chromium", () => {
  let h;
  let page;
  const settle = () =>
    page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 50))));
  const overlays = (fn, arg) =>
    page.evaluate(([fn, arg]) => window.appHarness.app.overlays[fn](arg), [fn, arg]);
  const closeAll = () => page.evaluate(() => window.appHarness.closeAll());
  const theme = (t) => page.evaluate((t) => window.appHarness.update({ theme: t }), t);

  before(async () => {
    h = await openHarness({
      width: 900,
      height: 640,
      config: path.join(here, "vite.config.mjs"),
      html: "app.html",
      global: "appHarness",
    });
    page = h.page;
    await page.emulateMedia({ reducedMotion: "reduce" });
    await page.evaluate(() => window.appHarness.app.overlays.dismissWelcome());
    await page.evaluate(CONTRAST_SOURCE);
    await mkdir(shots, { recursive: true });
  });
  after(async () => {
    await h?.close();
  });

  it("dims a sheet under the one opened over it, in every theme", async () => {
    for (const t of THEMES) {
      await closeAll();
      await theme(t);
      await overlays("openSheet", { kind: "passage" });
      await settle();
      // A point on the passage sheet's title.
      const probe = await page.evaluate(() => {
        const r = document
          .querySelector('[data-sheet="passage"] [data-part=sheet-title]')
          .getBoundingClientRect();
        return { x: Math.round(r.left + 4), y: Math.round(r.top + r.height / 2) };
      });
      // What lies at that point, top first: the first sheet or scrim met.
      const stack = () =>
        page.evaluate(
          ({ x, y }) =>
            document.elementsFromPoint(x, y).flatMap((el) => {
              if (el.dataset.part === "scrim") return ["scrim"];
              return el.dataset.sheet ? [el.dataset.sheet] : [];
            }),
          probe,
        );
      assert.deepEqual((await stack())[0], "passage", `${t}: the passage sheet alone`);
      const pixel = () => page.screenshot({ clip: { ...probe, width: 1, height: 1 } });
      const alone = await pixel();
      await overlays("openSheet", { kind: "atlas" });
      await settle();
      // With the atlas's panel hidden, the same point of the passage sheet is drawn dimmed.
      await page.evaluate(() => (document.querySelector('[data-sheet="atlas"]').style.visibility = "hidden"));
      const dimmed = await pixel();
      await page.evaluate(() => (document.querySelector('[data-sheet="atlas"]').style.visibility = ""));
      assert.notDeepEqual(dimmed, alone, `${t}: the passage sheet looks the same under the atlas`);
      await page.screenshot({ path: path.join(shots, `${t}-stacked-sheets.png`) });
      // Escape closes the atlas with the passage sheet it lives in.
      await page.keyboard.press("Escape");
      await settle();
      assert.deepEqual(
        await page.evaluate(() => window.appHarness.app.overlays.getState().sheets.map((s) => s.kind)),
        [],
      );
    }
    await closeAll();
    assert.deepEqual(h.errors, []);
  });

  it("draws a surah option's verse count after its Arabic name, as the text runs", async () => {
    await closeAll();
    await overlays("openSheet", { kind: "passage", tab: "surah" });
    await settle();
    const order = await page.evaluate(() => {
      const select = document.querySelector('[data-sheet="passage"] select[aria-label="Sourate"]');
      const text = select.options[0].text;
      // The option's text laid out as a line of the sheet is: left to right.
      const line = document.createElement("div");
      line.dir = "ltr";
      line.textContent = text;
      select.closest("[data-sheet]").append(line);
      const node = line.firstChild;
      const box = (from, to) => {
        const r = document.createRange();
        r.setStart(node, from);
        r.setEnd(node, to);
        return r.getBoundingClientRect();
      };
      const name = "الفاتحة";
      const at = text.indexOf(name);
      const count = text.indexOf("(7)");
      const out = { text, name: box(at, at + name.length), count: box(count, count + 3) };
      line.remove();
      return { text, nameRight: out.name.right, countLeft: out.count.left };
    });
    assert.match(order.text, /^1\. Al-Faatiha — .*الفاتحة.* \(7\)$/);
    assert.ok(order.countLeft >= order.nameRight, `"(7)" drawn before the name: ${JSON.stringify(order)}`);
    await closeAll();
    assert.deepEqual(h.errors, []);
  });

  it("opens a surah's drill grid at its top, wherever the atlas was scrolled to", async () => {
    await closeAll();
    await page.setViewportSize({ width: 900, height: 420 });
    await overlays("openSheet", { kind: "passage" });
    await overlays("openSheet", { kind: "atlas" });
    await settle();
    const body = page.locator('[data-sheet="atlas"] [data-part=sheet-body]');
    // Al-Baqara's tile scrolled up to the top: the grid of its 286 verses is taller than the sheet.
    const baqara = page.locator('[data-sheet="atlas"] [data-part=tile]').nth(1);
    await baqara.evaluate((t) => t.scrollIntoView({ block: "start" }));
    const scrolled = await body.evaluate((b) => b.scrollTop);
    assert.ok(scrolled > 100, `the atlas scrolls (${scrolled} px)`);
    await baqara.click();
    await page.locator('[data-sheet="atlas"] [data-part=drill]').waitFor();
    await settle();
    assert.ok(
      await body.evaluate((b) => b.scrollHeight > b.clientHeight + 200),
      "the drill grid is taller than the sheet",
    );
    assert.equal(await body.evaluate((b) => b.scrollTop), 0, "the drill grid starts scrolled");
    await page.locator('[data-sheet="atlas"] [data-part=back]').click();
    await page.locator('[data-sheet="atlas"] [data-part=atlas-grid]').waitFor();
    await settle();
    assert.equal(await body.evaluate((b) => b.scrollTop), scrolled, "the atlas comes back where it was left");
    await closeAll();
    await page.setViewportSize({ width: 900, height: 640 });
    assert.deepEqual(h.errors, []);
  });

  it("shows one close button for the downloads inside the settings at 1280×800", async () => {
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.evaluate(() => window.appHarness.openDownload());
    await settle();
    const reachable = await page.evaluate(() =>
      [...document.querySelectorAll("[data-part=sheet-close]")]
        .filter((b) => {
          const r = b.getBoundingClientRect();
          const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
          return r.width > 0 && b.contains(hit);
        })
        .map((b) => b.closest("[data-sheet]").dataset.sheet),
    );
    assert.deepEqual(reachable, ["download"]);
    await page.screenshot({ path: path.join(shots, "galaxy-download-1280x800.png") });
    await closeAll();
    await page.setViewportSize({ width: 900, height: 640 });
    assert.deepEqual(h.errors, []);
  });

  it("gives the coverage pills, the picker's numbers and the backup messages 4.5:1 in every theme", async () => {
    const low = [];
    const check = async (t, what, selector) => {
      const ratios = await page.evaluate(
        (s) => [...document.querySelectorAll(s)].map((el) => window.textContrast(el)),
        selector,
      );
      assert.ok(ratios.length > 0, `${t}: no ${what}`);
      const worst = Math.min(...ratios);
      if (worst < 4.5) low.push(`${t}: ${what} ${worst.toFixed(2)}:1`);
    };
    for (const t of THEMES) {
      await closeAll();
      await theme(t);

      // Every state of both kinds of pill, on the sheet as it is drawn.
      await page.evaluate(() => window.appHarness.openDownload());
      await settle();
      for (const kind of ["verse", "word"]) {
        for (const state of ["is-none", "is-partial", "is-full"]) {
          await page.evaluate(
            ([kind, state]) => {
              for (const p of document.querySelectorAll("[data-part=coverage-pill]")) {
                p.dataset.kind = kind;
                p.dataset.state = state;
              }
            },
            [kind, state],
          );
          await check(t, `${kind} pill ${state}`, "[data-part=coverage-pill]");
        }
      }
      await page.screenshot({ path: path.join(shots, `${t}-download-pills.png`) });

      // The picker's row numbers and counts: plain, ticked and under the pointer.
      await closeAll();
      await overlays("openSheet", { kind: "passage" });
      await overlays("openSheet", { kind: "surahPicker" });
      await settle();
      const rows = page.locator("[data-part=picker-row]");
      await rows.nth(1).locator('input[type="checkbox"]').check();
      await rows.nth(2).hover();
      const numbers = (li) => `[data-part=picker-rows] > li:nth-child(${li}) > span:not([lang]):not([role])`;
      await check(t, "picker numbers, plain", numbers(4));
      await check(t, "picker numbers, ticked", numbers(2));
      await check(t, "picker numbers, hovered", numbers(3));
      await page.screenshot({ path: path.join(shots, `${t}-surah-picker.png`) });

      // The backup messages: success and error alike, the error in the error colour.
      await closeAll();
      await page.evaluate(() => window.appHarness.openSettings());
      await page
        .getByTestId("backup-file")
        .setInputFiles({ name: "bad.json", mimeType: "application/json", buffer: Buffer.from("[1, 2, 3]") });
      const status = page.getByRole("dialog", { name: "Paramètres" }).getByRole("status");
      await status.getByText("Fichier invalide — rien n'a changé.").waitFor();
      await check(t, "invalid-file message", "[role=status]");
      const colours = await page.evaluate(() => ({
        message: window.getComputedStyle(document.querySelector("[role=status]")).color,
        danger: window.getComputedStyle(document.documentElement).getPropertyValue("--danger").trim(),
        muted: window.getComputedStyle(document.documentElement).getPropertyValue("--muted").trim(),
      }));
      const probe = await page.evaluate(
        ([danger, muted]) => {
          const el = document.createElement("span");
          document.body.append(el);
          el.style.color = danger;
          const d = window.getComputedStyle(el).color;
          el.style.color = muted;
          const m = window.getComputedStyle(el).color;
          el.remove();
          return { danger: d, muted: m };
        },
        [colours.danger, colours.muted],
      );
      assert.equal(
        colours.message,
        probe.danger,
        `${t}: the invalid-file message is not in the error colour`,
      );
      await status.scrollIntoViewIfNeeded();
      await page.screenshot({ path: path.join(shots, `${t}-backup-invalid.png`) });
    }
    await closeAll();
    assert.deepEqual(low, []);
    assert.deepEqual(h.errors, []);
  });
});
