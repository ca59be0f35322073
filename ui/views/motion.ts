// Whether endless animations may run: only while the page is shown (the host
// marks it hidden when the window is hidden, minimised or fully covered) and
// the user has not asked for reduced motion.
import { useSyncExternalStore } from "react";

const REDUCED = "(prefers-reduced-motion: reduce)";

interface MotionSource {
  document?: Pick<Document, "visibilityState" | "addEventListener" | "removeEventListener"> | null;
  matchMedia?:
    ((query: string) => Pick<MediaQueryList, "matches" | "addEventListener" | "removeEventListener">) | null;
}

// One query list per query (read at every render of a subscriber), made again
// only if the page's matchMedia itself is replaced.
let made: { from: Window["matchMedia"]; lists: Map<string, MediaQueryList> } | null = null;
function queryList(q: string): MediaQueryList {
  if (made?.from !== window.matchMedia) made = { from: window.matchMedia, lists: new Map() };
  let list = made.lists.get(q);
  if (!list) made.lists.set(q, (list = window.matchMedia(q)));
  return list;
}
const pageSource = (): MotionSource => ({
  document: typeof document === "undefined" ? null : document,
  matchMedia: typeof window === "undefined" || !window.matchMedia ? null : queryList,
});

export function motionAllowed(source: MotionSource = pageSource()): boolean {
  if (source.document?.visibilityState === "hidden") return false;
  return !(source.matchMedia?.(REDUCED).matches ?? false);
}

function subscribeMotion(listener: () => void, source: MotionSource = pageSource()): () => void {
  const doc = source.document;
  const media = source.matchMedia?.(REDUCED) ?? null;
  doc?.addEventListener("visibilitychange", listener);
  media?.addEventListener("change", listener);
  return () => {
    doc?.removeEventListener("visibilitychange", listener);
    media?.removeEventListener("change", listener);
  };
}

/** How a programmatic scroll moves: smoothly, unless the user asked for reduced motion. */
export function scrollBehavior(source: MotionSource = pageSource()): ScrollBehavior {
  return source.matchMedia?.(REDUCED).matches ? "auto" : "smooth";
}

const serverSnapshot = () => false;

/** True while endless animations may run. */
export function useMotionAllowed(): boolean {
  return useSyncExternalStore(subscribeMotion, () => motionAllowed(), serverSnapshot);
}
