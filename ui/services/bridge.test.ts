import { afterEach, beforeEach, describe, expect, it } from "vitest";
import {
  DEFAULT_AUDIO_HOSTS,
  audioHosts,
  insideShell,
  send,
  localFileUrl,
  resetBridgeForTests,
  shellWindow,
} from "./bridge";

type Sent = { slot: string; command: string; argsJson: string };

// A stand-in for the host side of the web channel, answering like the host:
// envelopes as JSON text, tasks through `start`, the rest through `call`.
function installFakeHost(answer: (command: string, argsJson: string) => string) {
  const sent: Sent[] = [];
  const windowCalls: unknown[][] = [];
  const nurvela = {
    taskCommands: [
      "sync_content",
      "fetch_quranenc",
      "cache_verse_audio",
      "cache_word_audio",
      "clear_offline_audio_cache",
    ],
    audioHosts: { verse: "127.0.0.1:8443", altVerse: "", mirror: "m.test", word: "w.test" },
    call: (command: string, argsJson: string, done: (s: string) => void) => {
      sent.push({ slot: "call", command, argsJson });
      done(answer(command, argsJson));
    },
    start: (command: string, argsJson: string, done: (s: string) => void) => {
      sent.push({ slot: "start", command, argsJson });
      setTimeout(() => done(answer(command, argsJson)), 1);
    },
  };
  const shell = new Proxy(
    {},
    {
      get:
        (_t, name: string) =>
        (...args: unknown[]) => {
          windowCalls.push([name, ...args.slice(0, -1)]);
          const done = args[args.length - 1] as (v: unknown) => void;
          const answers: Record<string, unknown> = {
            outerPosition: { x: -1280, y: 20 },
            outerSize: { width: 1240, height: 1240 },
            scaleFactor: 2,
            isMinimized: true,
            saveWindowState: true,
            restoreWindowState: true,
            startDragging: true,
          };
          done(answers[name]);
        },
    },
  );
  const g = globalThis as Record<string, unknown>;
  g.qt = { webChannelTransport: {} };
  g.QWebChannel = class {
    constructor(_transport: unknown, ready: (c: { objects: unknown }) => void) {
      setTimeout(() => ready({ objects: { nurvela, shellWindow: shell } }), 0);
    }
  };
  return { sent, windowCalls };
}

function removeHost() {
  const g = globalThis as Record<string, unknown>;
  delete g.qt;
  delete g.QWebChannel;
  resetBridgeForTests();
}

describe("outside the shell", () => {
  beforeEach(removeHost);

  it("skips every call: commands reject with a text, window operations answer defaults", async () => {
    expect(insideShell()).toBe(false);
    await expect(send("content_status")).rejects.toBeTypeOf("string");
    expect(await shellWindow.outerPosition()).toEqual({ x: 0, y: 0 });
    expect(await shellWindow.outerSize()).toEqual({ width: 0, height: 0 });
    expect(await shellWindow.scaleFactor()).toBe(1);
    expect(await shellWindow.isMinimized()).toBe(false);
    expect(await shellWindow.saveWindowState()).toBe(false);
    expect(await shellWindow.restoreWindowState()).toBe(false);
    await expect(shellWindow.hide()).resolves.toBeUndefined();
    await expect(shellWindow.setIgnoreCursorEvents(true)).resolves.toBeUndefined();
    expect(await audioHosts()).toEqual(DEFAULT_AUDIO_HOSTS);
  });
});

describe("inside the shell", () => {
  afterEach(removeHost);

  it("sends inline commands through call and tasks through start, with the arguments as JSON", async () => {
    const { sent } = installFakeHost(() => '{"ok":true,"value":{"ready":true,"syncedAt":5}}');
    expect(insideShell()).toBe(true);
    await send("content_status");
    await send("sync_content", { force: false });
    expect(sent).toEqual([
      { slot: "call", command: "content_status", argsJson: "{}" },
      { slot: "start", command: "sync_content", argsJson: '{"force":false}' },
    ]);
  });

  it("resolves with the value, member order kept, and rejects with the host's one text", async () => {
    installFakeHost((command) =>
      command === "cache_verse_audio"
        ? '{"ok":true,"value":{"path":"/a/001001.mp3","cached":true,"size_bytes":2048}}'
        : '{"ok":false,"error":"Sourate invalide."}',
    );
    const value = (await send("cache_verse_audio", {
      reciter: "r",
      surah: 1,
      ayah: 1,
      url: "u",
    })) as Record<string, unknown>;
    expect(Object.keys(value)).toEqual(["path", "cached", "size_bytes"]);
    expect(value.size_bytes).toBe(2048);
    await expect(send("read_content_sura", { sura: 0 })).rejects.toBe("Sourate invalide.");
  });

  it("publishes the configured audio hosts, falling back per host to the defaults", async () => {
    installFakeHost(() => "{}");
    expect(await audioHosts()).toEqual({
      verse: "127.0.0.1:8443",
      altVerse: DEFAULT_AUDIO_HOSTS.altVerse,
      mirror: "m.test",
      word: "w.test",
    });
  });

  it("passes window operations and their answers through", async () => {
    const { windowCalls } = installFakeHost(() => "{}");
    expect(await shellWindow.outerPosition()).toEqual({ x: -1280, y: 20 });
    expect(await shellWindow.scaleFactor()).toBe(2);
    expect(await shellWindow.isMinimized()).toBe(true);
    expect(await shellWindow.saveWindowState()).toBe(true);
    await shellWindow.setMinSize(430, 220);
    await shellWindow.setIgnoreCursorEvents(true);
    expect(windowCalls).toContainEqual(["saveWindowState", 7]);
    expect(windowCalls).toContainEqual(["setMinSize", 430, 220]);
    expect(windowCalls).toContainEqual(["setIgnoreCursorEvents", true]);
  });
});

describe("localFileUrl", () => {
  it("encodes the whole absolute path into one address of the local-file protocol", () => {
    expect(localFileUrl("/home/u/.local/share/com.kestrom.nurvela2/offline-audio/r/001001.mp3")).toBe(
      "nurvela-file://local/%2Fhome%2Fu%2F.local%2Fshare%2Fcom.kestrom.nurvela2%2Foffline-audio%2Fr%2F001001.mp3",
    );
    expect(localFileUrl("C:\\Users\\A B\\x#y?.mp3")).toBe(
      "nurvela-file://local/C%3A%5CUsers%5CA%20B%5Cx%23y%3F.mp3",
    );
    expect(decodeURIComponent(localFileUrl("/a/../b").slice("nurvela-file://local/".length))).toBe("/a/../b");
  });
});
