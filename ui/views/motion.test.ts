import { describe, expect, it } from "vitest";
import { motionAllowed, scrollBehavior } from "./motion";

/** A page whose media query answers `reduce` and whose document is `visibility`. */
function source(reduce: boolean, visibility: DocumentVisibilityState = "visible") {
  const media = { matches: reduce, addEventListener() {}, removeEventListener() {} };
  return {
    document: { visibilityState: visibility, addEventListener() {}, removeEventListener() {} },
    matchMedia: (query: string) => {
      expect(query).toBe("(prefers-reduced-motion: reduce)");
      return media;
    },
  };
}

describe("motion", () => {
  it.each([
    [false, "smooth"],
    [true, "auto"],
  ] as const)("reduced motion %s: programmatic scrolls are %s", (reduce, behavior) => {
    expect(scrollBehavior(source(reduce))).toBe(behavior);
  });

  it("a hidden page stops animations but still scrolls smoothly when shown again", () => {
    expect(motionAllowed(source(false, "hidden"))).toBe(false);
    expect(scrollBehavior(source(false, "hidden"))).toBe("smooth");
    expect(motionAllowed(source(true))).toBe(false);
    expect(motionAllowed(source(false))).toBe(true);
  });
});
