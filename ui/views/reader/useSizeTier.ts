// The window's size tier as React state: first value at once, then at most
// one recomputation per frame however many resize events arrive.
import { useEffect, useState } from "react";
import { createTierTracker, nextTier, type SizeTier } from "./sizeTier";

const viewport = () => ({ width: window.innerWidth, height: window.innerHeight });

export function useSizeTier(): SizeTier {
  const [tier, setTier] = useState<SizeTier>(() => nextTier(null, window.innerWidth, window.innerHeight));
  useEffect(() => {
    const tracker = createTierTracker(viewport, setTier);
    setTier(tracker.tier);
    const onResize = () => tracker.resized();
    window.addEventListener("resize", onResize);
    return () => {
      window.removeEventListener("resize", onResize);
      tracker.dispose();
    };
  }, []);
  return tier;
}
