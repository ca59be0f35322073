import { describe, expect, it } from "vitest";
import { verseByKey, versesForSelection } from "../model/quran/corpus";
import { deferred, type Deferred } from "../testing/deferred";
import { fakeCommands } from "../testing/fakeCommands";
import { HostCommandError, type AudioCacheResult } from "./commands";
import {
  coverageState,
  downloadWordAudio,
  isDiskFull,
  runDownloadTasks,
  verseCacheKey,
  verseCoverage,
  wordCacheKey,
  wordCoverage,
  type Progress,
} from "./offlineDownloads";

const HOSTS = { verse: "v.test", altVerse: "a.test", mirror: "m.test", word: "w.test" };
const ok = (cached: boolean): AudioCacheResult => ({ path: "/x.mp3", cached, size_bytes: 1 });

describe("download runner", () => {
  it("keeps exactly four requests in flight and counts every outcome", async () => {
    const pending: Deferred<AudioCacheResult>[] = [];
    let inFlight = 0;
    let most = 0;
    const tasks = Array.from({ length: 10 }, () => async () => {
      inFlight++;
      most = Math.max(most, inFlight);
      const d = deferred<AudioCacheResult>();
      pending.push(d);
      try {
        return await d.promise;
      } finally {
        inFlight--;
      }
    });
    const progress: Progress[] = [];
    const run = runDownloadTasks(tasks, (p) => progress.push(p), { cancelled: false });
    for (let i = 0; i < 10; i++) {
      await Promise.resolve();
      await Promise.resolve();
      const d = pending[i];
      if (i < 2) d.reject(new Error("404"));
      else d.resolve(ok(i % 2 === 0));
    }
    const summary = await run;
    expect(most).toBe(4);
    expect(summary).toEqual({
      total: 10,
      cached: 4,
      downloaded: 4,
      failed: 2,
      cancelled: false,
      diskFull: false,
    });
    expect(progress[0]).toEqual({ done: 0, total: 10 });
    expect(progress.at(-1)).toEqual({ done: 10, total: 10 });
  });

  it("stops taking tasks on cancel and lets the ones in flight finish", async () => {
    const token = { cancelled: false };
    const started: number[] = [];
    const gates: Deferred<AudioCacheResult>[] = [];
    const tasks = Array.from({ length: 20 }, (_, i) => () => {
      started.push(i);
      const d = deferred<AudioCacheResult>();
      gates.push(d);
      return d.promise;
    });
    const run = runDownloadTasks(tasks, () => undefined, token);
    await Promise.resolve();
    token.cancelled = true;
    for (const g of gates) g.resolve(ok(false));
    const summary = await run;
    expect(started).toEqual([0, 1, 2, 3]);
    expect(summary).toMatchObject({ total: 20, downloaded: 4, cancelled: true });
  });

  it("stops taking tasks once the host says the disk is full", async () => {
    const started: number[] = [];
    const tasks = Array.from({ length: 12 }, (_, i) => async () => {
      started.push(i);
      await Promise.resolve();
      if (i === 0) {
        throw new HostCommandError(
          "cache_verse_audio",
          "Ecriture audio temporaire impossible: disque plein [/d/offline-audio/r/001002.mp3.7-1.tmp]",
        );
      }
      return ok(false);
    });
    const summary = await runDownloadTasks(tasks, () => undefined, { cancelled: false });
    // The four first ones were in flight; none starts after the failure.
    expect(started).toEqual([0, 1, 2, 3]);
    expect(summary).toEqual({
      total: 12,
      cached: 0,
      downloaded: 3,
      failed: 1,
      cancelled: false,
      diskFull: true,
    });
  });

  it("tells a full disk from other failures only by the host's cause", () => {
    expect(
      isDiskFull(
        new HostCommandError("cache_word_audio", "Ecriture audio temporaire impossible: disque plein [x]"),
      ),
    ).toBe(true);
    expect(
      isDiskFull(new HostCommandError("cache_word_audio", "Audio distant indisponible: HTTP status 404")),
    ).toBe(false);
    expect(isDiskFull(new Error("disque plein"))).toBe(false);
  });

  it("reports 0/0 once with no task", async () => {
    const progress: Progress[] = [];
    expect(await runDownloadTasks([], (p) => progress.push(p), { cancelled: false })).toMatchObject({
      total: 0,
    });
    expect(progress).toEqual([{ done: 0, total: 0 }]);
  });
});

describe("coverage", () => {
  it.each<[string, Progress, string]>([
    ["nothing", { done: 0, total: 7 }, "is-none"],
    ["an empty scope", { done: 0, total: 0 }, "is-none"],
    ["some", { done: 3, total: 7 }, "is-partial"],
    ["all", { done: 7, total: 7 }, "is-full"],
  ])("%s", (_, c, state) => expect(coverageState(c)).toBe(state));

  it("counts verse files by padded key", () => {
    expect(verseCacheKey(2, 5)).toBe("002005");
    expect(wordCacheKey(2, 5, 12)).toBe("002_005_012");
    const verses = versesForSelection({ mode: "surah", surahNumber: 112, fromAyah: 1, toAyah: 4 });
    expect(verseCoverage(verses, new Set(["112001", "112003"]))).toEqual({ done: 2, total: 4 });
  });

  it("needs every word file of a verse, the basmala's as 1:1 except in surah 9", () => {
    const first = verseByKey("112:1")!; // basmala + 4 own words
    const own = ["112_001_001", "112_001_002", "112_001_003", "112_001_004"];
    const basmala = ["001_001_001", "001_001_002", "001_001_003", "001_001_004"];
    expect(wordCoverage([first], new Set(own)).done).toBe(0);
    expect(wordCoverage([first], new Set([...own, ...basmala])).done).toBe(1);
    const tawba = verseByKey("9:1")!;
    const keys = new Set(Array.from({ length: 30 }, (_, i) => wordCacheKey(9, 1, i + 1)));
    expect(wordCoverage([tawba], keys).done).toBe(1);
  });

  it("asks one caching command per word, with the word host's address", async () => {
    const { client, sent } = fakeCommands({ cache_word_audio: () => ok(false) });
    const summary = await downloadWordAudio(client, HOSTS, [verseByKey("112:1")!], () => undefined, {
      cancelled: false,
    });
    expect(summary.total).toBe(8);
    expect(sent[0]).toEqual([
      "cache_word_audio",
      { surah: 1, ayah: 1, word: 1, url: "https://w.test/wbw/001_001_001.mp3" },
    ]);
  });
});
