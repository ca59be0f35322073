import { describe, expect, it } from "vitest";
import { backdropColour } from "./backdrop";

describe("backdrop colour", () => {
  it.each([
    ["#0a0a13", 1, "rgba(10, 10, 19, 1)"],
    ["#FFFFFF", 0.3, "rgba(255, 255, 255, 0.3)"],
    ["102030", 0.1, "rgba(16, 32, 48, 0.1)"],
    ["#0a0a13", 7, "rgba(10, 10, 19, 1)"],
    ["not a colour", 0.5, "rgba(10, 10, 19, 0.5)"],
  ])("%s at %f", (hex, opacity, css) => {
    expect(backdropColour(hex, opacity)).toBe(css);
  });
});
