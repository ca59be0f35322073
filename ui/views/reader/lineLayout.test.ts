import { describe, expect, it } from "vitest";
import { buildLineLayout, createLineLayoutCache, lineLayoutKey, type CellBox } from "./lineLayout";

const cell = (index: number, top: number, height = 40): CellBox => ({
  index,
  top,
  bottom: top + height,
  height,
});

describe("line layout", () => {
  it("groups cells by top within the tolerance, in any measured order", () => {
    // Right-to-left rows measure in any order; baselines differ by a few pixels.
    const cells = [cell(2, 103), cell(0, 100), cell(1, 98, 46), cell(3, 160), cell(4, 161), cell(5, 220)];
    const layout = buildLineLayout(cells);
    expect(layout.lines).toEqual([
      { top: 98, bottom: 144, height: 46, wordIndexes: [1, 0, 2] },
      { top: 160, bottom: 201, height: 40, wordIndexes: [3, 4] },
      { top: 220, bottom: 260, height: 40, wordIndexes: [5] },
    ]);
    expect(layout.wordLineIndexes).toEqual([0, 0, 0, 1, 1, 2]);
    expect(layout.lineGap).toBe(62);
  });

  it.each<[string, CellBox[], number]>([
    // 0.12 × 200 = 24 caps at 18: a cell 18 px lower joins, 19 px lower starts a line.
    ["tolerance capped at 18", [cell(0, 0, 200), cell(1, 18, 200), cell(2, 37, 200)], 2],
    // 0.12 × 20 = 2.4 floors at 4.
    ["tolerance floored at 4", [cell(0, 0, 20), cell(1, 4, 20), cell(2, 9, 20)], 2],
    ["one cell", [cell(0, 10)], 1],
    ["no cells", [], 0],
  ])("%s", (_, cells, lineCount) => {
    expect(buildLineLayout(cells).lines).toHaveLength(lineCount);
  });

  it.each<[string, number[], number]>([
    ["median of gaps: element at floor(count ÷ 2) of the sorted gaps", [0, 50, 110, 150, 250], 60],
    ["even count takes the upper middle", [0, 40, 100], 60],
    ["one line: its height", [0], 40],
  ])("%s", (_, tops, gap) => {
    expect(buildLineLayout(tops.map((t, i) => cell(i, t))).lineGap).toBe(gap);
  });

  it("no lines give a gap of 1", () => {
    expect(buildLineLayout([]).lineGap).toBe(1);
  });
});

describe("line layout cache", () => {
  it("measures only when the key changes", () => {
    const cache = createLineLayoutCache();
    let measured = 0;
    const measure = () => (measured++, [cell(0, 0), cell(1, 60)]);
    const key = { verseKey: "2:282", zoom: 1, wordByWord: true, translation: true, generation: 0 };
    const a = cache.get(lineLayoutKey(key), measure);
    expect(cache.get(lineLayoutKey(key), measure)).toBe(a);
    expect(measured).toBe(1);
    for (const change of [
      { verseKey: "2:283" },
      { zoom: 1.1 },
      { wordByWord: false },
      { translation: false },
      { generation: 1 },
    ]) {
      cache.get(lineLayoutKey({ ...key, ...change }), measure);
    }
    expect(measured).toBe(6);
    cache.clear();
    cache.get(lineLayoutKey(key), measure);
    expect(cache.builds).toBe(7);
  });
});
