import { describe, expect, it } from "vitest";
import { versesForSelection } from "../model/quran/corpus";
import { deferred } from "../testing/deferred";
import { fakeCommands, type Handler } from "../testing/fakeCommands";
import { createDownloadRunner, type DownloadRunState } from "./downloadRun";

const HOSTS = { verse: "v.test", mirror: "m.test", word: "w.test" };
// 112:1–4 has 4 verses; its words have audio, so word tasks exist.
const VERSES = versesForSelection({ mode: "surah", surahNumber: 112, fromAyah: 1, toAyah: 4 });

function setup(handlers: { verse?: Handler; word?: Handler }, settings = { reciter: "r1", wordAudio: true }) {
  const { client, sent } = fakeCommands({
    cache_verse_audio: handlers.verse ?? (() => ({ path: "/v", cached: false, size_bytes: 1 })),
    cache_word_audio: handlers.word ?? (() => ({ path: "/w", cached: true, size_bytes: 1 })),
  });
  const current = { ...settings };
  const runner = createDownloadRunner({
    commands: client,
    audioHosts: async () => HOSTS,
    settings: () => current,
  });
  const seen: DownloadRunState[] = [];
  runner.subscribe(() => seen.push(runner.getState()));
  return { runner, sent, seen, current };
}

describe("download run", () => {
  it("fetches verse audio, then word audio, and sums both phases", async () => {
    let n = 0;
    const { runner, sent, seen } = setup({
      verse: () => {
        if (++n === 2) throw new Error("404");
        return { path: "/v", cached: false, size_bytes: 1 };
      },
    });
    await runner.start(VERSES, "Al-Ikhlas");
    const verseCalls = sent.filter(([c]) => c === "cache_verse_audio");
    const wordCalls = sent.filter(([c]) => c === "cache_word_audio");
    expect(verseCalls).toHaveLength(4);
    expect(verseCalls[0][1]).toMatchObject({ reciter: "r1", surah: 112, ayah: 1 });
    expect(wordCalls.length).toBeGreaterThan(4);
    // Every verse call comes before the first word call.
    expect(sent.findIndex(([c]) => c === "cache_word_audio")).toBe(4);
    const end = runner.getState();
    expect(end).toMatchObject({
      running: false,
      phase: null,
      summary: {
        total: 4 + wordCalls.length,
        downloaded: 3,
        cached: wordCalls.length,
        failed: 1,
        cancelled: false,
      },
      outcome: { kind: "failures", failed: 1 },
    });
    expect(seen.some((s) => s.phase === "words")).toBe(true);
  });

  it("reads the reciter and word-audio setting once, when the run starts", async () => {
    const gate = deferred<void>();
    const { runner, sent, current } = setup(
      {
        verse: async () => {
          await gate.promise;
          return { path: "/v", cached: true, size_bytes: 1 };
        },
      },
      { reciter: "r1", wordAudio: false },
    );
    const run = runner.start(VERSES, "x");
    await Promise.resolve();
    current.reciter = "r2";
    current.wordAudio = true;
    gate.resolve();
    await run;
    expect(sent.every(([c, a]) => c === "cache_verse_audio" && a.reciter === "r1")).toBe(true);
    expect(runner.getState().summary).toMatchObject({ total: 4, cached: 4 });
    expect(runner.getState().outcome).toBeNull();
  });

  it("on cancel lets requests in flight finish, skips the word phase and says so", async () => {
    const gates = VERSES.map(() => deferred<void>());
    let calls = 0;
    const { runner, sent } = setup({
      verse: async () => {
        await gates[calls++].promise;
        return { path: "/v", cached: false, size_bytes: 1 };
      },
    });
    const run = runner.start([...VERSES, ...VERSES], "Sourate 112");
    for (let i = 0; i < 5; i++) await Promise.resolve();
    expect(calls).toBe(4);
    // A second start while one runs does nothing.
    await runner.start(VERSES, "other");
    runner.cancel();
    for (const g of gates) g.resolve();
    await run;
    expect(sent.filter(([c]) => c === "cache_word_audio")).toHaveLength(0);
    expect(sent).toHaveLength(4);
    expect(runner.getState()).toMatchObject({
      running: false,
      summary: { total: 8, downloaded: 4, failed: 0, cancelled: true },
      outcome: { kind: "cancelled", label: "Sourate 112" },
    });
  });

  it("tells the count at most every 250 ms while files finish, and the end at once", async () => {
    const many = versesForSelection({ mode: "surah", surahNumber: 2, fromAyah: 1, toAyah: 286 });
    const { runner, seen } = setup({}, { reciter: "r1", wordAudio: false });
    await runner.start(many, "Sourate 2");
    // Start (0/286) and end; the cache answers at once, so no count in between.
    expect(seen.length).toBeLessThanOrEqual(3);
    expect(seen[seen.length - 1]).toMatchObject({ running: false, progress: { done: 286, total: 286 } });
    expect(seen[0]).toMatchObject({ running: true, progress: { done: 0, total: 286 } });
  });

  it("says the disk is full and skips the word phase", async () => {
    const { runner, sent } = setup({
      verse: ({ ayah }) => {
        if (ayah === 2)
          throw new Error("Ecriture audio temporaire impossible: disque plein [/d/r/112002.mp3.9-0.tmp]");
        return { path: "/v", cached: false, size_bytes: 1 };
      },
    });
    await runner.start(VERSES, "Al-Ikhlas");
    expect(sent.filter(([c]) => c === "cache_word_audio")).toHaveLength(0);
    expect(runner.getState()).toMatchObject({
      running: false,
      summary: { failed: 1, diskFull: true },
      outcome: { kind: "diskFull", failed: 1 },
    });
  });

  it("turns a failure outside the tasks into an error and ends the run", async () => {
    const { client } = fakeCommands({});
    const runner = createDownloadRunner({
      commands: client,
      audioHosts: () => Promise.reject(new Error("no hosts")),
      settings: () => ({ reciter: "r1", wordAudio: false }),
    });
    await runner.start(VERSES, "x");
    expect(runner.getState()).toMatchObject({ running: false, outcome: { kind: "error" } });
    // An empty list starts nothing.
    await runner.start([], "y");
    expect(runner.getState().outcome).toEqual({ kind: "error" });
  });
});
