// One full study loop in the real host window under Xvfb: choose a passage in
// the passage sheet, play it (audio from a loopback HTTPS server with a test
// CA), veil, reveal, grade with the key 3, and find the verse in the review
// panel's forecast in the mastery atlas.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { toneMp3 } from "../support/audio.mjs";
import { startLoopbackHttps } from "../support/loopbackHttps.mjs";
import * as harness from "../host/harness.mjs";

describe("study loop in the real host", { skip: !harness.hostBuilt && "host not built" }, () => {
  let host;
  let server;
  let work;
  const requests = [];

  before(async () => {
    work = mkdtempSync(path.join(tmpdir(), "nurvela-host-loop-"));
    const tone = toneMp3(0.5);
    server = await startLoopbackHttps(work, (req, res) => {
      requests.push(req.url);
      if (!/^\/Alafasy\/mp3\/001\d{3}\.mp3$/.test(req.url ?? "")) return res.writeHead(404).end();
      res.writeHead(200, { "content-type": "audio/mpeg", "content-length": tone.length });
      res.end(tone);
    });
    host = await harness.startHost({
      dataDir: path.join(work, "data"),
      env: server.env,
    });
  });

  after(async () => {
    await host?.stop();
    await server?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  const CODES = { " ": ["Space", 32], p: ["KeyP", 80], h: ["KeyH", 72], 3: ["Digit3", 51] };
  async function press(key) {
    const [code, vk] = CODES[key];
    for (const type of ["keyDown", "keyUp"]) {
      await host.client.Input.dispatchKeyEvent({
        type,
        key,
        code,
        windowsVirtualKeyCode: vk,
        text: type === "keyDown" ? key : undefined,
      });
    }
  }
  /** Clicks the button (or tab) whose text is exactly the given one, inside the open dialogs. */
  const click = (text) =>
    host.evaluate(`(() => {
      const el = [...document.querySelectorAll("[role=dialog] button")].find((b) => b.textContent.trim() === ${JSON.stringify(text)});
      if (!el) return false;
      // The events a press of the mouse makes: tabs switch on the press, buttons act on the click.
      for (const type of ["pointerdown", "mousedown", "pointerup", "mouseup"])
        el.dispatchEvent(new (type.startsWith("pointer") ? PointerEvent : MouseEvent)(type, { bubbles: true, cancelable: true, button: 0, isPrimary: true }));
      el.click();
      return true;
    })()`);

  it("choose a passage, play, veil, reveal, grade: the verse appears in the forecast", async () => {
    const record = {
      selection: { mode: "juz", juzNumber: 30 },
      repeat: { mode: "ayah", count: 1, rangeCount: 1, pauseSeconds: 0 },
      practice: { mode: "full", firstWordsCount: 3 },
      srsEnabled: true,
      displayMode: "minimalist",
      coachmarkSeen: true,
    };
    await harness.seedRecord(host, record);
    await harness.waitFor(
      "the screen",
      () => host.evaluate(`!!document.querySelector("[data-part=session]")`),
      {
        timeout: 30000,
      },
    );
    await press("p");
    await harness.waitFor("the passage sheet", () =>
      host.evaluate(`!!document.querySelector("[data-sheet=passage]")`),
    );
    assert.equal(await click("Sourate"), true);
    await host.evaluate(`(() => {
      const select = document.querySelector("[data-sheet=passage] select");
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, "1");
      select.dispatchEvent(new Event("change", { bubbles: true }));
      return true;
    })()`);
    assert.equal(await click("Réviser — 1. Al-Faatiha"), true);
    await harness.waitFor("the sheet closed", () =>
      host.evaluate(`!document.querySelector("[role=dialog]")`),
    );

    await press(" ");
    await harness.waitFor("001001.mp3 fetched", () => requests.includes("/Alafasy/mp3/001001.mp3"), {
      timeout: 20000,
    });
    await press(" ");
    // Veil by hand, then reveal: the grade bar is offered.
    await press("h");
    await press("h");
    const bar = await harness.waitFor("the grade bar", () =>
      host.evaluate(`document.querySelector("[data-part=grade-bar]")?.dataset.verseKey ?? null`),
    );
    const graded = bar;
    await press("3");
    await harness.waitFor("the grade bar gone", () =>
      host.evaluate(`!document.querySelector("[data-part=grade-bar]")`),
    );

    await press("p");
    await harness.waitFor("the passage sheet", () =>
      host.evaluate(`!!document.querySelector("[data-sheet=passage]")`),
    );
    assert.equal(await click("Révision"), true);
    assert.equal(await click("Atlas de maîtrise"), true);
    const panel = await harness.waitFor("the review panel", () =>
      host.evaluate(`(() => {
        const p = document.querySelector("[data-part=review]");
        if (!p) return null;
        return {
          subtitle: p.querySelector("[data-part=review-subtitle]").textContent,
          counts: [...p.querySelectorAll("[data-part=forecast-count]")].map((e) => e.textContent),
        };
      })()`),
    );
    assert.equal(graded, "1:1");
    assert.equal(panel.subtitle, "Rien d'échu. 1 verset suivi.");
    // A first "good" comes back in 2 days.
    assert.deepEqual(panel.counts, ["0", "0", "1", "0", "0", "0", "0"]);
  });
});
