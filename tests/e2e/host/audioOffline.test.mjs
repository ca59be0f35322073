// A first start without the network, in the real window: the audio hosts
// point at a loopback port nobody listens on. Nothing is reported before the
// user asks for playback; asked, the player retries, moves on, then stops and
// says so; its banner never covers the verse and can be closed, down to the
// minimalist minimum size.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { freePort } from "../support/browser.mjs";
import {
  startDesktop,
  startHost,
  tempDir,
  removeDir,
  xdotool,
  waitFor,
  sleep,
  hostBuilt,
  dismissWelcome,
} from "./harness.mjs";

const shots = path.join(path.dirname(fileURLToPath(import.meta.url)), "screenshots");
const RETRYING = "Audio indisponible pour ce verset — nouvel essai puis passage au suivant.";
const STOPPED = "Audio indisponible — lecture arrêtée après plusieurs échecs.";

// The banner, the Arabic text it must leave alone, and whether they overlap.
const LAYOUT = `(() => {
  const rect = (el) => { const r = el.getBoundingClientRect(); return { l: r.left, t: r.top, r: r.right, b: r.bottom }; };
  const banner = document.querySelector("[role=alert]");
  const verse = [...document.querySelectorAll('[lang="ar"]')].find((el) => el.getBoundingClientRect().height > 0);
  const b = banner && rect(banner);
  const v = verse && rect(verse);
  return {
    text: banner?.textContent ?? null,
    banner: b,
    verse: v,
    overlap: !!(b && v && b.l < v.r && v.l < b.r && b.t < v.b && v.t < b.b),
    inside: !b || (b.t >= 0 && b.b <= innerHeight && b.l >= 0 && b.r <= innerWidth),
    playing: !!document.querySelector('[title="Pause (Espace)"]'),
  };
})()`;

test(
  "offline first start: quiet until played, then retry, skip, stop; the banner leaves the verse visible",
  { skip: !hostBuilt },
  async () => {
    const desktop = await startDesktop();
    const dataDir = tempDir();
    const dead = `127.0.0.1:${await freePort()}`;
    let host;
    try {
      mkdirSync(shots, { recursive: true });
      host = await startHost({
        dataDir,
        env: {
          NURVELA_VERSE_AUDIO_HOST: dead,
          NURVELA_ALT_VERSE_AUDIO_HOST: dead,
          NURVELA_MIRROR_AUDIO_HOST: dead,
          NURVELA_WORD_AUDIO_HOST: dead,
          NURVELA_QURANENC_HOST: dead,
          NURVELA_RELAY_ORIGIN: `https://${dead}`,
        },
      });
      await waitFor("the session view", () =>
        host.evaluate(`!!document.querySelector("[data-session-view]")`),
      );
      // The first verse and the next were resolved (and failed) while paused: nothing said.
      await sleep(4000);
      assert.equal((await host.evaluate(LAYOUT)).text, null, "no banner before playback is asked");

      await dismissWelcome(host);
      xdotool("windowactivate", "--sync", host.windowId());
      await waitFor("the page's focus", () => host.evaluate("document.hasFocus()"));
      xdotool("key", "space");
      const first = await waitFor("the retrying banner", async () => {
        const l = await host.evaluate(LAYOUT);
        return l.text?.startsWith(RETRYING) ? l : null;
      });
      assert.equal(first.overlap, false, "the banner leaves the verse visible");
      assert.ok(first.inside, "the banner lies inside the window");
      // What it announces happens: after the retry and the skips the session
      // stops by itself and the banner says so.
      const stopped = await waitFor(
        "the stopped banner",
        async () => {
          const l = await host.evaluate(LAYOUT);
          return l.text?.startsWith(STOPPED) ? l : null;
        },
        { timeout: 20000 },
      );
      assert.equal(stopped.playing, false, "the session is paused, not playing silence");
      assert.equal(stopped.overlap, false);
      execFileSync("import", ["-window", host.windowId(), path.join(shots, "audio-offline-620.png")]);

      // Closed, it stays closed until something new goes wrong.
      await host.evaluate(`document.querySelector("[role=alert] button").click(), true`);
      await waitFor("the banner closed", async () => (await host.evaluate(LAYOUT)).text === null);

      // The minimalist minimum: played again, the banner still leaves the verse visible.
      xdotool("key", "d");
      await waitFor("the single-verse layout", () =>
        host.evaluate(`document.querySelector("[data-session-view]")?.dataset.layout === "single"`),
      );
      xdotool("windowsize", host.windowId(), 290, 120);
      await waitFor("the 290×120 window", () => {
        const g = host.geometry();
        return g.width === 290 && g.height === 120;
      });
      xdotool("key", "space");
      const small = await waitFor("the banner at 290×120", async () => {
        const l = await host.evaluate(LAYOUT);
        return l.text ? l : null;
      });
      await sleep(300);
      execFileSync("import", ["-window", host.windowId(), path.join(shots, "audio-offline-290x120.png")]);
      assert.equal(small.overlap, false, "the banner leaves the verse visible at 290×120");
      assert.ok(small.inside, "the banner fits the 290×120 window");
    } finally {
      await host?.stop();
      await desktop.stop();
      removeDir(dataDir);
    }
  },
);
