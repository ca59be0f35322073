// The warm light behind the session view: counts the day's active reading
// while shown, and draws its four layers at the opacity the level buys.
import css from "./AmbientDecor.module.css";
import { useEffect, useRef, useState } from "react";
import type { StoreCore } from "../../model/record/storeCore";
import {
  decorLevel,
  layerOpacities,
  startDecorClock,
  type DecorClock,
  type DecorClockDeps,
  type DecorMode,
} from "../../model/study/decor";
import { useMotionAllowed } from "../motion";
import { SWELL_FLOOR, SWELL_PEAK, startBreath } from "./breath";
import { useStore } from "../hooks";
import { createReadable, type Readable } from "../../model/readable";

interface AmbientDecorProps {
  store: Pick<StoreCore, "get" | "update">;
  mode: DecorMode;
  /** Where input counts as activity; the window by default. */
  input?: DecorClockDeps["input"];
}

// Before the clock starts (the first frame), nothing is lit.
const noClock: Readable<number> = createReadable(0);

export function AmbientDecor({ store, mode, input }: AmbientDecorProps) {
  const [clock, setClock] = useState<DecorClock | null>(null);
  useEffect(() => {
    // Each appearance runs the day check; each disappearance stores what is left.
    const c = startDecorClock({ store, input: input ?? window });
    setClock(c);
    return () => c.stop();
  }, [store, input]);
  const source = clock ?? noClock;
  const minutes = useStore(source);
  const level = decorLevel(minutes);
  const o = layerOpacities(level, mode);
  const swell = useRef<HTMLDivElement>(null);
  // An unlit glow is not worth a frame.
  const glowLevel = o.glow;
  const moving = useMotionAllowed() && glowLevel > 0;
  useEffect(() => {
    const el = swell.current;
    if (!moving || !el) return;
    // Written straight to the layer: a step changes one opacity, nothing React draws.
    return startBreath((b) => {
      el.style.opacity = b === null ? "" : Math.max(SWELL_FLOOR, glowLevel * SWELL_PEAK * b).toFixed(4);
    });
  }, [moving, glowLevel]);
  return (
    <div className={css.decor} data-part="decor" aria-hidden="true" data-level={level} data-mode={mode}>
      <div className={css.decorGlow} data-decor="glow" style={{ opacity: o.glow }} />
      <div ref={swell} className={css.decorSwell} data-decor="swell">
        <div className={css.decorSwellLight} />
      </div>
      <div className={css.decorCorners} data-decor="corners" style={{ opacity: o.corners }} />
      <div className={css.decorFrame} data-decor="frame" style={{ opacity: o.frame }} />
      <div className={css.decorHorizon} data-decor="horizon" style={{ opacity: o.horizon }} />
    </div>
  );
}
