// Which layout shows the session, whether the tafsir band is shown, and the
// data-* markers that themes and other views style on.
import type { Settings } from "../../model/record/studyRecord";
import type { SizeTier } from "./sizeTier";

export type LayoutKind = "single" | "full";

export function chooseLayout(
  displayMode: Settings["displayMode"],
  tier: SizeTier,
  insideShell: boolean,
): LayoutKind {
  if (displayMode === "minimalist") return "single";
  // A plain web page keeps the full layout in a tiny viewport: it cannot be a desk overlay.
  return tier === "micro" && insideShell ? "single" : "full";
}

export function tafsirShown(tafsirOpen: boolean, layout: LayoutKind): boolean {
  return tafsirOpen && layout === "full";
}

interface ViewMarkerInput {
  layout: LayoutKind;
  tier: SizeTier;
  idle: boolean;
  locked: boolean;
  tafsir: boolean;
}

/** Attributes for the session view's root element. */
export function viewMarkers(v: ViewMarkerInput): Record<string, string | undefined> {
  return {
    "data-layout": v.layout,
    "data-tier": v.tier,
    "data-idle": v.idle ? "true" : undefined,
    "data-locked": v.locked ? "true" : undefined,
    "data-tafsir": v.tafsir ? "true" : undefined,
  };
}
