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

const pageSource = (): MotionSource => ({
  document: typeof document === "undefined" ? null : document,
  matchMedia: typeof window === "undefined" || !window.matchMedia ? null : (q) => window.matchMedia(q),
});

function motionAllowed(source: MotionSource = pageSource()): boolean {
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

const serverSnapshot = () => false;

/** True while endless animations may run. */
export function useMotionAllowed(): boolean {
  return useSyncExternalStore(subscribeMotion, () => motionAllowed(), serverSnapshot);
}
