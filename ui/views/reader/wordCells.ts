// Tajweed segments of one word of a verse's word-by-word entry.
import { classifyTajweed, mergeSegments, type TajweedSegment } from "../text/tajweed";
import type { ContentWord } from "./verseContent";

export function wordSegments(words: readonly ContentWord[], i: number): TajweedSegment[] {
  const next = words[i + 1]?.ar[0] ?? null;
  return mergeSegments(classifyTajweed(words[i].ar, i === words.length - 1, next));
}
