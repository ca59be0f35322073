import { describe, expect, it } from "vitest";
import { contrast, css, hex, luminance, mix, over } from "./colour";

describe("colour arithmetic", () => {
  it.each([
    // Reference figures of the WCAG 2 formula.
    ["#ffffff", "#000000", 21],
    ["#777777", "#ffffff", 4.48],
    ["#767676", "#ffffff", 4.54],
    ["#0000ff", "#ffffff", 8.59],
    ["#ff0000", "#ffffff", 4.0],
    ["#123456", "#123456", 1],
  ])("contrast of %s on %s is %f", (a, b, ratio) => {
    expect(contrast(hex(a), hex(b))).toBeCloseTo(ratio, 2);
    expect(contrast(hex(b), hex(a))).toBeCloseTo(ratio, 2);
  });

  it("uses the linear segment of sRGB for dark channels", () => {
    // 10/255 lies below the 0.04045 knee: 0.0392 / 12.92.
    expect(luminance(hex("#0a0a0a"))).toBeCloseTo(10 / 255 / 12.92, 6);
    expect(luminance(hex("#ffffff"))).toBeCloseTo(1, 6);
  });

  it("refuses translucent colours for contrast", () => {
    expect(() => contrast(hex("#ffffff", 0.5), hex("#000000"))).toThrow();
  });

  it.each([
    // p of a with b, premultiplied like color-mix(in srgb, …)
    [hex("#ff0000"), 0.5, hex("#0000ff"), "rgb 127.5,0,127.5 a1", { r: 127.5, g: 0, b: 127.5, a: 1 }],
    [
      hex("#ff0000"),
      0.5,
      hex("#0000ff", 0),
      "transparent side lends no colour",
      { r: 255, g: 0, b: 0, a: 0.5 },
    ],
    [
      hex("#8d7bf7"),
      0.45,
      hex("#ffffff", 0.08),
      "accent 45 % with a translucent white stroke",
      {
        r: (141 * 0.45 + 255 * 0.08 * 0.55) / 0.494,
        g: (123 * 0.45 + 255 * 0.044) / 0.494,
        b: (247 * 0.45 + 255 * 0.044) / 0.494,
        a: 0.494,
      },
    ],
  ])("mix %#: %s", (a, p, b, _label, want) => {
    const got = mix(a, p, b);
    for (const k of ["r", "g", "b", "a"] as const) expect(got[k]).toBeCloseTo(want[k], 6);
  });

  it("composites a translucent colour over an opaque surface", () => {
    expect(over(hex("#ffffff", 0.25), hex("#000000"))).toEqual({ r: 63.75, g: 63.75, b: 63.75, a: 1 });
    expect(() => over(hex("#ffffff"), hex("#000000", 0.5))).toThrow();
  });

  it("writes opaque colours as hex and translucent ones as rgba()", () => {
    expect(css(hex("#0a0a13"))).toBe("#0a0a13");
    expect(css(hex("#8d7bf7", 0.16))).toBe("rgba(141, 123, 247, 0.16)");
    expect(css(mix(hex("#ff0000"), 0.5, hex("#0000ff")))).toBe("#800080");
  });

  it("rejects malformed input", () => {
    expect(() => hex("#fff")).toThrow();
    expect(() => hex("#ffffff", 1.2)).toThrow();
  });
});
