import { describe, expect, it } from "vitest";
import { FakeMeasurer } from "../../testing/fakeMeasurer";
import { FitCache, type FitInputs } from "./fitCache";
import { fitVerse } from "./fitter";

const base: FitInputs = {
  tokens: ["بسم", "الله", "الرحمن", "الرحيم"],
  seal: { text: "\u06DD\u0661", latin: false },
  frame: { width: 400, height: 300 },
  fit: { readableMinPx: 30, floorPx: 18 },
  tajweed: false,
  fontState: "ready",
};

describe("FitCache", () => {
  it.each<[string, Partial<FitInputs>]>([
    ["the text shown", { tokens: ["بسم", "الله", "الرحمن"] }],
    ["one word of the text", { tokens: ["بسم", "الله", "الرحمن", "الرحيمِ"] }],
    ["the seal text", { seal: { text: "\u06DD\u0662", latin: false } }],
    ["the seal script", { seal: { text: "\u06DD\u0661", latin: true } }],
    ["no seal", { seal: null }],
    ["the frame width", { frame: { width: 401, height: 300 } }],
    ["the frame height", { frame: { width: 400, height: 299 } }],
    ["the readable size", { fit: { readableMinPx: 40, floorPx: 18 } }],
    ["the floor size", { fit: { readableMinPx: 30, floorPx: 22 } }],
    ["tajweed", { tajweed: true }],
    ["the font's readiness", { fontState: "loading" }],
  ])("refits when %s changes, then reuses", (_, change) => {
    const m = new FakeMeasurer((t) => t.length / 4);
    const cache = new FitCache();
    cache.get(base, m);
    const first = m.calls.length;
    expect(first).toBeGreaterThan(0);
    const changed = { ...base, ...change };
    const layout = cache.get(changed, m);
    expect(m.calls.length).toBeGreaterThan(first);
    expect(cache.fits).toBe(2);
    expect(layout).toEqual(
      fitVerse(
        changed.tokens,
        changed.seal,
        changed.frame,
        changed.fit,
        new FakeMeasurer((t) => t.length / 4),
        changed.tajweed,
      ),
    );
    // Equal inputs in fresh objects read the stored results without measuring.
    const calls = m.calls.length;
    expect(cache.get({ ...base, tokens: [...base.tokens], frame: { ...base.frame } }, m)).toBe(
      cache.peek(base),
    );
    expect(cache.get({ ...changed }, m)).toBe(layout);
    expect(m.calls.length).toBe(calls);
    expect(cache.fits).toBe(2);
  });

  it("forgets the least recently used fit when full", () => {
    const m = new FakeMeasurer((t) => t.length / 4);
    const cache = new FitCache(2);
    const at = (width: number) => ({ ...base, frame: { width, height: 300 } });
    cache.get(at(300), m);
    cache.get(at(310), m);
    cache.get(at(300), m); // used again: 310 is now the oldest
    cache.get(at(320), m);
    expect(cache.size).toBe(2);
    expect(cache.peek(at(300))).toBeDefined();
    expect(cache.peek(at(310))).toBeUndefined();
    expect(cache.fits).toBe(3);
  });
});
