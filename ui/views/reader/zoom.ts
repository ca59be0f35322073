// Reader sizes and zoom: the step, the toolbar's zoom group, Ctrl+wheel and
// the scroll correction that keeps the point under the pointer in place.
import { RANGES } from "../../model/record/studyRecord";
import type { SizeTier } from "./sizeTier";

const ZOOM_MIN = RANGES.readerZoom.min;
const ZOOM_MAX = RANGES.readerZoom.max;
const ZOOM_STEP = 0.1;

const round2 = (x: number) => Math.round(x * 100) / 100;

function clampZoom(z: number): number {
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, z));
}

export function stepZoom(z: number, direction: 1 | -1): number {
  return clampZoom(round2(z + direction * ZOOM_STEP));
}

interface ZoomControl {
  title: string;
  disabled: boolean;
}

interface ZoomGroup {
  out: ZoomControl;
  value: string;
  in: ZoomControl;
  reset: ZoomControl;
}

export function zoomGroup(z: number): ZoomGroup {
  return {
    out: { title: "Réduire le texte (Ctrl + molette)", disabled: z <= ZOOM_MIN },
    value: `${Math.round(z * 100)}%`,
    in: { title: "Agrandir le texte (Ctrl + molette)", disabled: z >= ZOOM_MAX },
    reset: { title: "Réinitialiser le zoom", disabled: z === 1 },
  };
}

/** The zoom after a wheel event, or null when the event is not a zoom (not consumed). */
export function wheelZoom(z: number, ctrlKey: boolean, deltaY: number): number | null {
  if (!ctrlKey || deltaY === 0) return null;
  return stepZoom(z, deltaY < 0 ? 1 : -1);
}

export interface ZoomAnchor {
  /** Scroll offset before the step. */
  scrollTop: number;
  /** Content height before the step. */
  contentHeight: number;
  /** Pointer offset from the list's top. */
  pointerY: number;
}

/** The scroll offset that keeps the anchored point under the pointer; null to leave it. */
export function anchoredScrollTop(a: ZoomAnchor, newContentHeight: number): number | null {
  if (!(newContentHeight > 0) || newContentHeight === a.contentHeight || !(a.contentHeight > 0)) return null;
  return Math.max(0, ((a.scrollTop + a.pointerY) / a.contentHeight) * newContentHeight - a.pointerY);
}

interface ReaderSizes {
  arabicPx: number;
  glossPx: number;
  translationPx: number;
  cellMaxWidthPx: number;
  arabicLineHeight: number;
}

export function readerSizes(z: number, tier: SizeTier, wordByWord: boolean): ReaderSizes {
  return {
    arabicPx: (tier === "compact" ? 24 : 28) * z,
    glossPx: 11.5 * z,
    translationPx: 13.5 * z,
    cellMaxWidthPx: 112 * Math.max(1, z),
    arabicLineHeight: wordByWord ? 1.4 : 1.85,
  };
}
