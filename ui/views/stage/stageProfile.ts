// The single-verse layout's choices that need no React: the fit profile,
// the smart page sync and the scroll lead.
import type { Settings } from "../../model/record/studyRecord";
import type { FitProfile } from "./fitter";

export function fitProfile(s: Pick<Settings, "displayMode" | "minimalFocusMode">): FitProfile {
  if (s.displayMode === "minimalist") {
    return s.minimalFocusMode ? { readableMinPx: 40, floorPx: 22 } : { readableMinPx: 30, floorPx: 18 };
  }
  return { readableMinPx: 22, floorPx: 14 };
}

export function smartPageSyncOn(s: Pick<Settings, "displayMode" | "minimalFocusMode">): boolean {
  return s.displayMode === "minimalist" && s.minimalFocusMode;
}

export function scrollLeadOf(s: Pick<Settings, "scrollTempo" | "scrollTempoStrength">): number {
  const sign = s.scrollTempo === "ahead" ? 1 : s.scrollTempo === "behind" ? -1 : 0;
  return sign * s.scrollTempoStrength;
}
