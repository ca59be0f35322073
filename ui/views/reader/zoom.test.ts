import { describe, expect, it } from "vitest";
import { anchoredScrollTop, readerSizes, stepZoom, wheelZoom, zoomGroup } from "./zoom";

describe("zoom step", () => {
  it.each<[number, 1 | -1, number]>([
    [1, 1, 1.1],
    [1, -1, 0.9],
    [0.8, -1, 0.75],
    [0.75, -1, 0.75],
    [1.95, 1, 2],
    [2, 1, 2],
    // Results are whole hundredths, without float drift.
    [1.2, 1, 1.3],
    [1.33, 1, 1.43],
  ])("%f %i → %f", (z, d, next) => {
    expect(stepZoom(z, d)).toBe(next);
  });

  it("wheel: away from the user zooms in, toward zooms out, no Ctrl or no delta is not a zoom", () => {
    expect(wheelZoom(1, true, -3)).toBe(1.1);
    expect(wheelZoom(1, true, 120)).toBe(0.9);
    expect(wheelZoom(1, false, -3)).toBeNull();
    expect(wheelZoom(1, true, 0)).toBeNull();
    expect(wheelZoom(0.75, true, 100)).toBe(0.75);
  });
});

describe("zoom group", () => {
  it.each<[number, boolean, string, boolean, boolean]>([
    [0.75, true, "75%", false, false],
    [1, false, "100%", false, true],
    [1.1, false, "110%", false, false],
    [2, false, "200%", true, false],
  ])("at %f", (z, outDisabled, value, inDisabled, resetDisabled) => {
    const g = zoomGroup(z);
    expect(g.out).toEqual({ title: "Réduire le texte (Ctrl + molette)", disabled: outDisabled });
    expect(g.value).toBe(value);
    expect(g.in).toEqual({ title: "Agrandir le texte (Ctrl + molette)", disabled: inDisabled });
    expect(g.reset).toEqual({ title: "Réinitialiser le zoom", disabled: resetDisabled });
  });
});

describe("zoom anchor", () => {
  it.each<[string, number, number, number, number, number | null]>([
    ["content doubles", 100, 1000, 50, 2000, 250],
    ["content halves", 400, 2000, 100, 1000, 150],
    ["near the top clamps at 0", 0, 1000, 10, 500, 0],
    ["unchanged height leaves the scroll", 100, 1000, 50, 1000, null],
    ["no content yet", 100, 1000, 50, 0, null],
  ])("%s", (_, s, hc, y, hn, expected) => {
    expect(anchoredScrollTop({ scrollTop: s, contentHeight: hc, pointerY: y }, hn)).toBe(expected);
  });

  it("keeps the content point under the pointer at the same fraction", () => {
    const a = { scrollTop: 730, contentHeight: 5200, pointerY: 212 };
    const hn = 5900;
    const after = anchoredScrollTop(a, hn)!;
    expect((after + a.pointerY) / hn).toBeCloseTo((a.scrollTop + a.pointerY) / a.contentHeight, 12);
  });
});

describe("reader sizes", () => {
  it.each([
    [1, "normal", true, 28, 11.5, 13.5, 112, 1.4],
    [1, "compact", false, 24, 11.5, 13.5, 112, 1.85],
    [2, "large", true, 56, 23, 27, 224, 1.4],
    [0.75, "normal", false, 21, 8.625, 10.125, 112, 1.85],
  ] as const)("zoom %f, %s, word by word %s", (z, tier, wbw, ar, gl, tr, cell, lh) => {
    expect(readerSizes(z, tier, wbw)).toEqual({
      arabicPx: ar,
      glossPx: gl,
      translationPx: tr,
      cellMaxWidthPx: cell,
      arabicLineHeight: lh,
    });
  });
});
