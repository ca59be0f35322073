import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Verse } from "../model/quran/corpus";
import { verseAudioUrl, verseFileName, wordAudioUrl } from "./audioUrls";
import { DEFAULT_RECITER_ID, RECITERS, isValidReciterId, reciterEntry } from "./reciters";
import { resolveVerseSource, resolveWordSource, type SourceRequest } from "./resolveSource";
import type { AudioShell } from "./audioShell";
import type { Invoke } from "../services/commands";
import { FakeAudio } from "../testing/fakeAudio";
import { deferred } from "../testing/deferred";
import {
  CURRENT_LANE,
  NEXT_LANE,
  RETRY_DELAY_MS,
  SKIP_DELAY_MS,
  VersePlayer,
  type VersePlayerInputs,
  type VersePlayerState,
} from "./versePlayer";
import { WordPlayer } from "./wordPlayer";

const verse = (surahNumber: number, ayahNumber: number): Verse => ({
  surahNumber,
  ayahNumber,
  verseKey: `${surahNumber}:${ayahNumber}`,
  text: "x",
  juzNumber: 1,
});

const HOSTS = { verse: "v.test:8443", mirror: "m.test", word: "w.test" };

describe("reciter catalogue and addresses", () => {
  it("lists twelve reciters in selector order with their address forms, qf-7 first and default", () => {
    expect(RECITERS.map((r) => r.id)).toEqual([
      "qf-7",
      "qf-6",
      "qf-12",
      "qf-3",
      "qf-1",
      "qf-2",
      "qf-10",
      "qf-9",
      "qf-8",
      "qf-4",
      "qf-5",
      "qf-11",
    ]);
    const mirrors = RECITERS.filter((r) => r.path.startsWith("mirrors:")).map((r) => r.id);
    expect(mirrors).toEqual(["qf-6", "qf-12", "qf-11"]);
    expect(DEFAULT_RECITER_ID).toBe("qf-7");
    expect(new Set(RECITERS.map((r) => r.name)).size).toBe(12);
  });

  it.each([
    ["qf-7", true],
    ["qf-11", true],
    ["qf-13", false],
    ["", false],
    [7, false],
  ])("isValidReciterId(%j) = %s", (id, ok) => {
    expect(isValidReciterId(id)).toBe(ok);
  });

  it.each([
    [2, 255, "002255.mp3"],
    [1, 1, "001001.mp3"],
    [114, 6, "114006.mp3"],
  ])("file name of %i:%i", (s, a, name) => {
    expect(verseFileName(s, a)).toBe(name);
  });

  it.each([
    ["qf-7", 2, 255, "https://v.test:8443/Alafasy/mp3/002255.mp3"],
    ["qf-2", 1, 1, "https://v.test:8443/AbdulBaset/Murattal/mp3/001001.mp3"],
    ["qf-6", 1, 1, "https://m.test/everyayah/Husary_128kbps/001001.mp3"],
    ["qf-11", 114, 6, "https://m.test/everyayah/Mohammad_al_Tablaway_128kbps/114006.mp3"],
    ["nobody", 2, 255, "https://v.test:8443/Alafasy/mp3/002255.mp3"],
  ])("verse address of %s for %i:%i", (id, s, a, url) => {
    expect(verseAudioUrl(id, s, a, HOSTS)).toBe(url);
  });

  it("falls back to the first entry for an unknown id, everywhere", () => {
    expect(reciterEntry("qf-99")).toBe(RECITERS[0]);
    expect(verseAudioUrl("qf-99", 3, 7)).toBe(verseAudioUrl("qf-7", 3, 7));
  });

  it("composes word addresses under /wbw/ with three-digit parts", () => {
    expect(wordAudioUrl(1, 1, 1, HOSTS)).toBe("https://w.test/wbw/001_001_001.mp3");
    expect(wordAudioUrl(2, 282, 12, HOSTS)).toBe("https://w.test/wbw/002_282_012.mp3");
  });
});

function fakeShell(inside: boolean, answer: (cmd: string, args: object) => Promise<unknown>) {
  const calls: [string, object][] = [];
  const shell: AudioShell = {
    insideShell: () => inside,
    invoke: ((cmd: string, args: object) => (calls.push([cmd, args]), answer(cmd, args))) as Invoke,
    localFileUrl: (p) => `nurvela-file://local${p}`,
    audioHosts: async () => HOSTS,
  };
  return { shell, calls };
}

describe("source resolution", () => {
  it("outside the shell plays remote addresses and sends no command", async () => {
    const { shell, calls } = fakeShell(false, () => Promise.reject(new Error("no")));
    expect(await resolveVerseSource("qf-6", verse(1, 1), shell)).toBe(
      "https://m.test/everyayah/Husary_128kbps/001001.mp3",
    );
    expect(await resolveWordSource(1, 1, 2, shell)).toBe("https://w.test/wbw/001_001_002.mp3");
    expect(calls).toEqual([]);
  });

  it("inside the shell caches through the host and plays the local copy", async () => {
    const { shell, calls } = fakeShell(true, async (cmd) =>
      cmd === "cache_verse_audio"
        ? { path: "/data/offline-audio/qf-7/002255.mp3", cached: true, size_bytes: 10 }
        : { path: "/data/offline-audio/word-by-word/002/002_255_003.mp3", cached: false, size_bytes: 5 },
    );
    expect(await resolveVerseSource("qf-7", verse(2, 255), shell)).toBe(
      "nurvela-file://local/data/offline-audio/qf-7/002255.mp3",
    );
    expect(await resolveWordSource(2, 255, 3, shell)).toBe(
      "nurvela-file://local/data/offline-audio/word-by-word/002/002_255_003.mp3",
    );
    expect(calls).toEqual([
      [
        "cache_verse_audio",
        { reciter: "qf-7", surah: 2, ayah: 255, url: "https://v.test:8443/Alafasy/mp3/002255.mp3" },
      ],
      ["cache_word_audio", { surah: 2, ayah: 255, word: 3, url: "https://w.test/wbw/002_255_003.mp3" }],
    ]);
  });

  it("passes a lane and a refresh to the host only when asked", async () => {
    const { shell, calls } = fakeShell(true, async () => ({ path: "/p.mp3", cached: false, size_bytes: 10 }));
    await resolveVerseSource("qf-7", verse(2, 255), shell, { lane: "verse", refresh: true });
    await resolveWordSource(2, 255, 3, shell, { lane: "word" });
    await resolveVerseSource("qf-7", verse(2, 255), shell, { refresh: false });
    expect(calls.map(([, args]) => args)).toEqual([
      expect.objectContaining({ ayah: 255, lane: "verse", refresh: true }),
      { surah: 2, ayah: 255, word: 3, url: "https://w.test/wbw/002_255_003.mp3", lane: "word" },
      { reciter: "qf-7", surah: 2, ayah: 255, url: "https://v.test:8443/Alafasy/mp3/002255.mp3" },
    ]);
  });

  it("fails when the host command fails or answers without a path", async () => {
    const failing = fakeShell(true, () => Promise.reject(new Error("Telechargement impossible: ")));
    await expect(resolveVerseSource("qf-7", verse(1, 1), failing.shell)).rejects.toThrow();
    const pathless = fakeShell(true, async () => ({ cached: true }));
    await expect(resolveWordSource(1, 1, 1, pathless.shell)).rejects.toThrow();
  });
});

// ---------------------------------------------------------------- verse player

const flush = async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
};

function setup(resolve?: (reciterId: string, v: Verse, request?: SourceRequest) => Promise<string>) {
  FakeAudio.created = [];
  const states: VersePlayerState[] = [];
  const resolves: string[] = [];
  const onEnded = vi.fn();
  const onStalled = vi.fn();
  const player = new VersePlayer(
    {
      resolve:
        resolve ??
        ((id, v) => (
          resolves.push(`${id} ${v.verseKey}`),
          Promise.resolve(`https://a/${id}/${v.verseKey}.mp3`)
        )),
      createAudio: () => new FakeAudio(),
    },
    (s) => states.push(s),
  );
  const base: VersePlayerInputs = {
    verse: verse(1, 1),
    startId: 1,
    nextVerse: verse(1, 2),
    reciterId: "qf-7",
    playbackRate: 1,
    playing: true,
    onEnded,
    onStalled,
  };
  const last = () => states[states.length - 1] ?? { progress: 0, error: false, stalled: false };
  return { player, states, last, onEnded, onStalled, base, resolves, audio: () => FakeAudio.created[0] };
}

describe("verse player", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("plays the current verse on one output, with pitch kept, and prefetches the next on a detached one", async () => {
    const t = setup();
    t.player.update(t.base);
    await flush();
    const out = t.audio();
    expect(out.src).toBe("https://a/qf-7/1:1.mp3");
    expect(out.preload).toBe("auto");
    expect(out.preservesPitch).toBe(true);
    expect(out.playCalls).toBe(1);
    const prefetch = FakeAudio.created[1];
    expect(prefetch.src).toBe("https://a/qf-7/1:2.mp3");
    expect(prefetch.playCalls).toBe(0);
    expect(prefetch.listenerCount()).toBe(0);

    t.player.update({ ...t.base, verse: verse(1, 2), nextVerse: verse(1, 3) });
    await flush();
    expect(out.src).toBe("https://a/qf-7/1:2.mp3");
    expect(prefetch.src).toBe("https://a/qf-7/1:3.mp3");

    // A long recitation keeps to these two outputs: one per verse ahead held
    // its decoder until the engine's next collection.
    for (let n = 3; n <= 40; n++) {
      t.player.update({ ...t.base, startId: n, verse: verse(1, n), nextVerse: verse(1, n + 1) });
      await flush();
    }
    expect(FakeAudio.created).toEqual([out, prefetch]);
    expect(out.listenerCount()).toBeGreaterThan(0);
    expect(out.src).toBe("https://a/qf-7/1:40.mp3");
    expect(prefetch.src).toBe("https://a/qf-7/1:41.mp3");
  });

  it("reports progress from the output and calls onEnded at the end with progress 1", async () => {
    const t = setup();
    t.player.update(t.base);
    await flush();
    const out = t.audio();
    out.duration = 0;
    out.fire("timeupdate");
    expect(t.last().progress).toBe(0);
    out.duration = 8;
    out.currentTime = 2;
    out.fire("timeupdate");
    expect(t.last().progress).toBe(0.25);
    out.fire("playing");
    out.currentTime = 4;
    vi.advanceTimersByTime(100);
    expect(t.last().progress).toBe(0.5);
    out.fire("ended");
    expect(t.last().progress).toBe(1);
    expect(t.onEnded).toHaveBeenCalledTimes(1);
  });

  it("changes rate and pauses without restarting: same source, same position", async () => {
    const t = setup();
    t.player.update(t.base);
    await flush();
    const out = t.audio();
    out.currentTime = 3;
    t.player.update({ ...t.base, playbackRate: 1.5 });
    await flush();
    expect(out.playbackRate).toBe(1.5);
    expect(out.currentTime).toBe(3);
    t.player.update({ ...t.base, playbackRate: 1.5, playing: false });
    await flush();
    expect(out.paused).toBe(true);
    t.player.update({ ...t.base, playbackRate: 1.5, playing: true });
    await flush();
    expect(out.paused).toBe(false);
    expect(out.currentTime).toBe(3);
    expect(out.src).toBe("https://a/qf-7/1:1.mp3");
    expect(out.loads).toBe(0);
  });

  it("retries once after 1500 ms, skips after 800 ms twice, then gives up and asks the session to pause", async () => {
    const t = setup();
    const second = { verse: verse(1, 2), nextVerse: verse(1, 3) };
    t.player.update(t.base);
    await flush();
    const out = t.audio();
    t.player.update({ ...t.base, playbackRate: 1.25 });
    await flush();

    out.fire("error");
    expect(t.last().error).toBe(true);
    expect(t.player.consecutiveErrors).toBe(1);
    vi.advanceTimersByTime(1499);
    expect(out.loads).toBe(0);
    const playsBefore = out.playCalls;
    vi.advanceTimersByTime(1);
    await flush(); // the retry asks the host again first
    expect(out.loads).toBe(1);
    expect(out.playbackRate).toBe(1.25);
    expect(out.playCalls).toBe(playsBefore + 1);
    expect(t.onEnded).not.toHaveBeenCalled();

    out.fire("error");
    vi.advanceTimersByTime(799);
    expect(t.onEnded).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(t.onEnded).toHaveBeenCalledTimes(1);

    // The session moves on; the count is not reset by a change of verse.
    t.player.update({ ...t.base, ...second, playbackRate: 1.25 });
    await flush();
    expect(t.last().error).toBe(false);
    out.fire("error");
    expect(t.player.consecutiveErrors).toBe(3);
    vi.advanceTimersByTime(800);
    expect(t.onEnded).toHaveBeenCalledTimes(2);

    expect(t.last().stalled).toBe(false);
    expect(t.onStalled).not.toHaveBeenCalled();
    out.fire("error");
    expect(t.player.consecutiveErrors).toBe(4);
    expect(t.onStalled).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(60_000);
    expect(t.onEnded).toHaveBeenCalledTimes(2);
    expect(out.loads).toBe(1);
    expect(t.last()).toMatchObject({ error: true, stalled: true });

    // The session pauses: the banner keeps saying playback stopped. Asked to
    // play again, the rule starts over: a retry first.
    t.player.update({ ...t.base, ...second, playbackRate: 1.25, playing: false });
    await flush();
    expect(t.last()).toMatchObject({ error: true, stalled: true });
    t.player.update({ ...t.base, ...second, playbackRate: 1.25 });
    await flush();
    expect(t.last().stalled).toBe(false);
    out.fire("error");
    expect(t.player.consecutiveErrors).toBe(1);
    vi.advanceTimersByTime(1500);
    await flush(); // the retry asks the host again first
    expect(out.loads).toBe(2);
    expect(t.onEnded).toHaveBeenCalledTimes(2);
  });

  it("reports nothing while paused: a source that fails before playback is asked stays quiet", async () => {
    const failing = setup(() => Promise.reject(new Error("offline")));
    failing.player.update({ ...failing.base, playing: false });
    await flush();
    vi.advanceTimersByTime(10_000);
    expect(failing.last().error).toBe(false);
    expect(failing.player.consecutiveErrors).toBe(0);

    const t = setup();
    t.player.update({ ...t.base, playing: false });
    await flush();
    const out = t.audio();
    out.fire("error"); // the preloading output could not load the file
    vi.advanceTimersByTime(10_000);
    expect(t.states.some((s) => s.error)).toBe(false);
    expect(t.player.consecutiveErrors).toBe(0);
    expect(out.loads).toBe(0);
    // Played, the failed file is loaded again, and a new failure now counts.
    const loads = out.sourceLoads;
    t.player.update(t.base);
    await flush();
    expect(out.sourceLoads).toBe(loads + 1);
    out.fire("error");
    expect(t.last().error).toBe(true);
    expect(t.player.consecutiveErrors).toBe(1);
  });

  it("a pause clears a retrying error: nothing is being retried any more", async () => {
    const t = setup();
    t.player.update(t.base);
    await flush();
    t.audio().fire("error");
    expect(t.last().error).toBe(true);
    t.player.update({ ...t.base, playing: false });
    await flush();
    expect(t.last().error).toBe(false);
  });

  it("asks each verse in its host lane, and on a failed file asks the host to fetch it again", async () => {
    const requests: [string, SourceRequest | undefined][] = [];
    let answer = "https://a/1:1.mp3";
    const t = setup((_id, v, request) => {
      requests.push([v.verseKey, request]);
      return Promise.resolve(v.verseKey === "1:1" ? answer : `https://a/${v.verseKey}.mp3`);
    });
    t.player.update(t.base);
    await flush();
    expect(requests).toEqual([
      ["1:1", { lane: CURRENT_LANE }],
      ["1:2", { lane: NEXT_LANE }],
    ]);
    const out = t.audio();
    out.fire("error");
    vi.advanceTimersByTime(RETRY_DELAY_MS);
    await flush();
    expect(requests[2]).toEqual(["1:1", { lane: CURRENT_LANE, refresh: true }]);
    expect(out.loads).toBe(1);
    // A host that answers another address for the fetched copy: that one plays.
    out.fire("playing");
    out.fire("error");
    answer = "https://a/1:1-again.mp3";
    vi.advanceTimersByTime(RETRY_DELAY_MS);
    await flush();
    expect(out.src).toBe("https://a/1:1-again.mp3");
    expect(out.playCalls).toBeGreaterThan(1);
  });

  it("counts a retry the host cannot answer as the next failure, so the verse is skipped", async () => {
    let calls = 0;
    const t = setup(() =>
      ++calls === 1 ? Promise.resolve("https://a/x.mp3") : Promise.reject(new Error("offline")),
    );
    t.player.update({ ...t.base, nextVerse: null });
    await flush();
    t.audio().fire("error");
    vi.advanceTimersByTime(RETRY_DELAY_MS);
    await flush();
    expect(t.player.consecutiveErrors).toBe(2);
    vi.advanceTimersByTime(SKIP_DELAY_MS);
    expect(t.onEnded).toHaveBeenCalledTimes(1);
  });

  it("resets the error count only when playback actually runs", async () => {
    const t = setup();
    t.player.update(t.base);
    await flush();
    const out = t.audio();
    out.fire("error");
    vi.advanceTimersByTime(1500);
    out.fire("playing");
    expect(t.player.consecutiveErrors).toBe(0);
    expect(t.last().error).toBe(false);
    out.fire("error");
    expect(t.player.consecutiveErrors).toBe(1);
    vi.advanceTimersByTime(800);
    expect(t.onEnded).not.toHaveBeenCalled(); // a first failure again retries, it does not skip
  });

  it("cancels a pending retry or skip when paused, so the session is neither restarted nor advanced", async () => {
    const t = setup();
    t.player.update(t.base);
    await flush();
    const out = t.audio();
    out.fire("error");
    vi.advanceTimersByTime(1500);
    out.fire("error"); // skip scheduled
    t.player.update({ ...t.base, playing: false });
    await flush();
    vi.advanceTimersByTime(5000);
    expect(t.onEnded).not.toHaveBeenCalled();
    // Resuming loads the failed file again rather than calling play() on a dead source.
    const before = out.playCalls;
    const loads = out.sourceLoads;
    t.player.update({ ...t.base, playing: true });
    await flush();
    expect(out.sourceLoads).toBe(loads + 1);
    expect(out.src).toBe("https://a/qf-7/1:1.mp3");
    expect(out.playCalls).toBe(before + 1);
  });

  it("drops stale resolutions: only the latest request touches the output", async () => {
    const pending = new Map<string, ReturnType<typeof deferred<string>>>();
    const t = setup((_id, v) => {
      const d = deferred<string>();
      pending.set(v.verseKey, d);
      return d.promise;
    });
    t.player.update({ ...t.base, nextVerse: null });
    t.player.update({ ...t.base, verse: verse(1, 2), nextVerse: null });
    pending.get("1:2")!.resolve("https://a/1:2.mp3");
    await flush();
    pending.get("1:1")!.resolve("https://a/1:1.mp3");
    await flush();
    expect(t.audio().src).toBe("https://a/1:2.mp3");
    // A stale failure does not raise the error either.
    t.player.update({ ...t.base, verse: verse(1, 3), nextVerse: null });
    const stale = pending.get("1:3")!;
    t.player.update({ ...t.base, verse: verse(1, 4), nextVerse: null });
    stale.reject(new Error("late"));
    pending.get("1:4")!.resolve("https://a/1:4.mp3");
    await flush();
    expect(t.last().error).toBe(false);
    expect(t.audio().src).toBe("https://a/1:4.mp3");
  });

  it("drops a stale prefetch and ignores prefetch failures", async () => {
    const pending = new Map<string, ReturnType<typeof deferred<string>>>();
    const t = setup((_id, v) => {
      const d = deferred<string>();
      pending.set(v.verseKey, d);
      return d.promise;
    });
    t.player.update({ ...t.base, verse: null, nextVerse: verse(1, 2) });
    t.player.update({ ...t.base, verse: null, nextVerse: verse(1, 3) });
    pending.get("1:2")!.resolve("https://a/1:2.mp3");
    pending.get("1:3")!.reject(new Error("offline"));
    await flush();
    expect(FakeAudio.created).toEqual([]);
    expect(t.states).toEqual([]);
  });

  it("a failed resolution while playing retries the resolution, then skips, then gives up", async () => {
    let asked = 0;
    const t = setup(() => {
      asked++;
      return Promise.reject(new Error("host down"));
    });
    t.player.update({ ...t.base, nextVerse: null });
    await flush();
    expect(t.last().error).toBe(true);
    expect(asked).toBe(1);
    vi.advanceTimersByTime(1500);
    await flush();
    expect(asked).toBe(2);
    expect(t.onEnded).not.toHaveBeenCalled();
    vi.advanceTimersByTime(800);
    expect(t.onEnded).toHaveBeenCalledTimes(1);
    // The session moves on to the next verse, which fails as well.
    t.player.update({ ...t.base, verse: verse(1, 2), nextVerse: null });
    await flush();
    vi.advanceTimersByTime(800);
    expect(t.onEnded).toHaveBeenCalledTimes(2);
    t.player.update({ ...t.base, verse: verse(1, 3), nextVerse: null });
    await flush();
    expect(t.onStalled).toHaveBeenCalledTimes(1);
    expect(t.last()).toMatchObject({ error: true, stalled: true });
    vi.advanceTimersByTime(10_000);
    expect(t.onEnded).toHaveBeenCalledTimes(2);
  });

  it("a refused play sets the error without counting; an interrupted one is not a refusal", async () => {
    const t = setup();
    t.player.update({ ...t.base, playing: false });
    await flush();
    const out = t.audio();
    out.playOutcome = "AbortError";
    t.player.update({ ...t.base });
    await flush();
    expect(t.last().error).toBe(false);
    out.playOutcome = "NotAllowedError";
    t.player.update({ ...t.base, playbackRate: 2 });
    await flush();
    expect(t.last().error).toBe(true);
    expect(t.player.consecutiveErrors).toBe(0);
  });

  it("holds no source without a verse and replays from the start", async () => {
    const t = setup();
    t.player.update(t.base);
    await flush();
    const out = t.audio();
    out.currentTime = 5;
    const plays = out.playCalls;
    t.player.update({ ...t.base, startId: 2 });
    await flush();
    expect(out.currentTime).toBe(0);
    expect(out.playCalls).toBe(plays + 1);
    expect(out.sourceLoads).toBe(1);
    t.player.update({ ...t.base, verse: null, nextVerse: null });
    await flush();
    expect(out.src).toBe("");
    expect(out.paused).toBe(true);
  });

  it("a replay of a failed file loads it again, so a repeated broken verse is still skipped", async () => {
    const t = setup();
    t.player.update(t.base);
    await flush();
    const out = t.audio();
    out.fire("error");
    vi.advanceTimersByTime(1500);
    out.fire("error");
    vi.advanceTimersByTime(800); // skip: the session repeats the verse
    expect(t.onEnded).toHaveBeenCalledTimes(1);
    const loads = out.sourceLoads;
    t.player.update({ ...t.base, startId: 2 });
    await flush();
    expect(out.sourceLoads).toBe(loads + 1);
    out.fire("error");
    vi.advanceTimersByTime(800);
    expect(t.onEnded).toHaveBeenCalledTimes(2);
    // A healthy output is only rewound.
    out.fire("playing");
    out.currentTime = 3;
    t.player.update({ ...t.base, startId: 3 });
    await flush();
    expect(out.sourceLoads).toBe(loads + 1);
    expect(out.currentTime).toBe(0);
  });

  it("starts the same verse object again on a new start, and only then", async () => {
    const t = setup();
    t.player.update(t.base);
    await flush();
    const out = t.audio();
    out.currentTime = 4;
    // Another passage whose first verse is the verse just heard: same object, new start.
    t.player.update({ ...t.base, nextVerse: verse(1, 3), startId: 2 });
    await flush();
    expect(out.currentTime).toBe(0);
    expect(out.playCalls).toBe(2);
    out.currentTime = 2;
    t.player.update({ ...t.base, nextVerse: verse(1, 3), startId: 2, playing: false });
    t.player.update({ ...t.base, nextVerse: verse(1, 3), startId: 2, playing: true });
    await flush();
    expect(out.currentTime).toBe(2);
  });

  it.each<[string, (t: ReturnType<typeof setup>, startId: number) => void]>([
    [
      "the next verse",
      (t, startId) => t.player.update({ ...t.base, verse: verse(1, 2 + startId), nextVerse: null, startId }),
    ],
    ["the same verse started again", (t, startId) => t.player.update({ ...t.base, startId })],
  ])("drops a pending retry or skip of a failed verse when %s starts", async (_, move) => {
    const t = setup();
    t.player.update(t.base);
    await flush();
    const out = t.audio();
    out.fire("error"); // retry pending
    move(t, 2);
    await flush();
    const loads = out.loads;
    vi.advanceTimersByTime(1500);
    expect(out.loads).toBe(loads);
    out.fire("error");
    out.fire("error"); // second failure in a row: skip pending
    move(t, 3);
    vi.advanceTimersByTime(800);
    expect(t.onEnded).not.toHaveBeenCalled();
  });

  it("sets the rate again after every load, since loading resets it", async () => {
    const t = setup();
    t.player.update({ ...t.base, playbackRate: 1.25 });
    await flush();
    const out = t.audio();
    expect(out.playbackRate).toBe(1.25);
    out.fire("error");
    vi.advanceTimersByTime(1500); // the retry loads the file again
    await flush();
    expect(out.loads).toBe(1);
    expect(out.playbackRate).toBe(1.25);
    out.fire("error");
    vi.advanceTimersByTime(800);
    // the session starts the failed verse again: a new source load
    t.player.update({ ...t.base, playbackRate: 1.25, startId: 2 });
    await flush();
    expect(out.sourceLoads).toBe(2);
    expect(out.playbackRate).toBe(1.25);
  });

  it("reads the latest onEnded when a timer fires, and tears down cleanly", async () => {
    const t = setup();
    t.player.update(t.base);
    await flush();
    const out = t.audio();
    out.fire("error");
    vi.advanceTimersByTime(1500);
    out.fire("error");
    const newer = vi.fn();
    t.player.update({ ...t.base, onEnded: newer });
    vi.advanceTimersByTime(800);
    expect(newer).toHaveBeenCalledTimes(1);
    expect(t.onEnded).not.toHaveBeenCalled();

    out.fire("error"); // third: skip scheduled
    t.player.dispose();
    vi.advanceTimersByTime(5000);
    expect(newer).toHaveBeenCalledTimes(1);
    expect(out.listenerCount()).toBe(0);
    expect(out.paused).toBe(true);
    // Both outputs let go of their files.
    expect(FakeAudio.created.map((a) => a.src)).toEqual(["", ""]);
  });
});

describe("word player", () => {
  it("pauses the word output, then plays the resolved word from the start", async () => {
    FakeAudio.created = [];
    const resolve = vi.fn((ref: { surah: number; ayah: number; position: number }) =>
      Promise.resolve(`https://w/${ref.surah}_${ref.ayah}_${ref.position}.mp3`),
    );
    const wp = new WordPlayer({ resolve, createAudio: () => new FakeAudio() });
    wp.playWord({ surah: 1, ayah: 1, position: 2 });
    await flush();
    const out = FakeAudio.created[0];
    expect(out.src).toBe("https://w/1_1_2.mp3");
    expect(out.playCalls).toBe(1);
    wp.dispose();
    expect(out.paused).toBe(true);
  });

  it("fails silently and lets the latest click win", async () => {
    FakeAudio.created = [];
    const answers = [deferred<string>(), deferred<string>(), deferred<string>()];
    let i = 0;
    const wp = new WordPlayer({ resolve: () => answers[i++].promise, createAudio: () => new FakeAudio() });
    wp.playWord({ surah: 1, ayah: 1, position: 1 });
    wp.playWord({ surah: 1, ayah: 1, position: 2 });
    answers[1].resolve("https://w/2.mp3");
    answers[0].resolve("https://w/1.mp3");
    await flush();
    expect(FakeAudio.created[0].src).toBe("https://w/2.mp3");
    wp.playWord({ surah: 1, ayah: 1, position: 3 });
    answers[2].reject(new Error("offline"));
    await flush();
    expect(FakeAudio.created[0].src).toBe("https://w/2.mp3");
  });
});
