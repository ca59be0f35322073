// The stage's frame: its box minus 8 px on every side, in whole pixels,
// re-read after size changes at most once per displayed frame.
import { useLayoutEffect, useState, type RefObject } from "react";
import type { Frame } from "./fitter";

const FRAME_MARGIN_PX = 8;

function frameOf(width: number, height: number): Frame {
  return {
    width: Math.max(0, Math.floor(width - 2 * FRAME_MARGIN_PX)),
    height: Math.max(0, Math.floor(height - 2 * FRAME_MARGIN_PX)),
  };
}

export function useFrameSize(ref: RefObject<HTMLElement | null>): Frame | null {
  const [frame, setFrame] = useState<Frame | null>(null);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const read = () => {
      const r = el.getBoundingClientRect();
      const next = frameOf(r.width, r.height);
      setFrame((prev) => (prev && prev.width === next.width && prev.height === next.height ? prev : next));
    };
    read();
    if (typeof ResizeObserver === "undefined") return;
    let raf = 0;
    const ro = new ResizeObserver(() => {
      if (raf) return;
      raf = requestAnimationFrame(() => {
        raf = 0;
        read();
      });
    });
    ro.observe(el);
    return () => {
      ro.disconnect();
      if (raf) cancelAnimationFrame(raf);
    };
  }, [ref]);
  return frame;
}
