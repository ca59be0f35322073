import { describe, expect, it } from "vitest";
import { fitProfile, smartPageSyncOn } from "../stage/stageProfile";
import { chooseLayout, tafsirShown, viewMarkers, type LayoutKind } from "./layoutChoice";
import { nextTier, type SizeTier } from "./sizeTier";

describe("layout choice", () => {
  it.each<["normal" | "minimalist", SizeTier, boolean, LayoutKind]>([
    ["minimalist", "large", false, "single"],
    ["minimalist", "micro", true, "single"],
    ["normal", "micro", true, "single"],
    ["normal", "micro", false, "full"],
    ["normal", "compact", true, "full"],
    ["normal", "large", true, "full"],
  ])("%s, %s, inside shell %s: %s", (mode, tier, inside, layout) => {
    expect(chooseLayout(mode, tier, inside)).toBe(layout);
  });

  it("a 500×400 window uses the single-verse layout only inside the shell", () => {
    const tier = nextTier(null, 500, 400);
    expect(chooseLayout("normal", tier, true)).toBe("single");
    expect(chooseLayout("normal", tier, false)).toBe("full");
  });

  it("shows the tafsir only in the full layout", () => {
    expect(tafsirShown(true, "full")).toBe(true);
    expect(tafsirShown(true, "single")).toBe(false);
    expect(tafsirShown(false, "full")).toBe(false);
  });

  it.each([
    ["minimalist", true, 40, 22, true],
    ["minimalist", false, 30, 18, false],
    ["normal", false, 22, 14, false],
    ["normal", true, 22, 14, false],
  ] as const)("fit profile for %s (focus %s)", (displayMode, minimalFocusMode, readable, floor, smart) => {
    expect(fitProfile({ displayMode, minimalFocusMode })).toEqual({
      readableMinPx: readable,
      floorPx: floor,
    });
    expect(smartPageSyncOn({ displayMode, minimalFocusMode })).toBe(smart);
  });

  it("marks only the states that hold", () => {
    expect(
      viewMarkers({ layout: "full", tier: "compact", idle: false, locked: true, tafsir: false }),
    ).toEqual({
      "data-layout": "full",
      "data-tier": "compact",
      "data-idle": undefined,
      "data-locked": "true",
      "data-tafsir": undefined,
    });
  });
});
