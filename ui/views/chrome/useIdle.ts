// The calm-chrome idle flag, fed by input anywhere in the window.
import { useEffect, useRef, useState } from "react";
import { createIdleDetector, type IdleDetector } from "./idleDetector";

const INPUTS = ["pointermove", "pointerdown", "keydown", "wheel"] as const;

export function useIdle(enabled: boolean, suspended: boolean): boolean {
  const [idle, setIdle] = useState(false);
  const detector = useRef<IdleDetector | null>(null);
  const wanted = useRef({ enabled, suspended });
  wanted.current = { enabled, suspended };
  useEffect(() => {
    const d = createIdleDetector(setIdle);
    detector.current = d;
    d.configure(wanted.current.enabled, wanted.current.suspended);
    const wake = () => d.activity();
    for (const t of INPUTS) window.addEventListener(t, wake, { capture: true, passive: true });
    return () => {
      for (const t of INPUTS) window.removeEventListener(t, wake, { capture: true });
      d.dispose();
      detector.current = null;
    };
  }, []);
  useEffect(() => {
    detector.current?.configure(enabled, suspended);
  }, [enabled, suspended]);
  return idle && enabled && !suspended;
}
