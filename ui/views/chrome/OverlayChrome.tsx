// The single-verse layout's chrome: a top bar and a transport pill drawn over
// the stage, revealed while the pointer is over the window.
import css from "./OverlayChrome.module.css";
import { useEffect, useState } from "react";
import { overlayBarButtons, overlayVisibility, type BarInput } from "./barModel";
import { BarButtons } from "./BarButtons";
import type { ChromeActions } from "./chromeActions";
import { TransportButtons } from "./TransportButtons";
import { dragRegionHandlers } from "./useDragRegion";
import { positionCounter } from "../reader/footerModel";

function usePointerInside(): boolean {
  const [inside, setInside] = useState(false);
  useEffect(() => {
    const enter = () => setInside(true);
    const leave = (e: MouseEvent) => {
      if (!e.relatedTarget) setInside(false);
    };
    document.documentElement.addEventListener("mouseenter", enter);
    document.addEventListener("mousemove", enter);
    document.documentElement.addEventListener("mouseleave", leave);
    document.addEventListener("mouseout", leave);
    return () => {
      document.documentElement.removeEventListener("mouseenter", enter);
      document.removeEventListener("mousemove", enter);
      document.documentElement.removeEventListener("mouseleave", leave);
      document.removeEventListener("mouseout", leave);
    };
  }, []);
  return inside;
}

export function OverlayChrome(props: {
  title: string;
  bar: BarInput;
  actions: ChromeActions;
  index: number;
  total: number;
  playing: boolean;
  /** The verse player reports a failure: the counter carries the "!" mark. */
  error: boolean;
  onPrev(): void;
  onTogglePlay(): void;
  onNext(): void;
}) {
  const { bar, actions } = props;
  const visible = overlayVisibility(usePointerInside(), bar.locked);
  const drag = dragRegionHandlers(actions, bar.locked);
  const counter = positionCounter(props.index, props.total, props.error);
  return (
    <>
      <header className={css.overlayBar} data-part="overlay-bar" data-shown={visible.topBar || undefined}>
        <span
          className={css.overlayTitle}
          data-part="title"
          title={props.title}
          data-drag={!bar.locked || undefined}
          {...drag}
        >
          {props.title}
        </span>
        <BarButtons
          buttons={overlayBarButtons(bar)}
          actions={actions}
          displayMode={bar.displayMode}
          locked={bar.locked}
        />
      </header>
      <div
        className={css.overlayTransport}
        data-part="overlay-transport"
        data-shown={visible.transport || undefined}
      >
        <TransportButtons
          index={props.index}
          total={props.total}
          playing={props.playing}
          onPrev={props.onPrev}
          onTogglePlay={props.onTogglePlay}
          onNext={props.onNext}
        />
        <span className={css.overlayCounter} data-part="counter" title={counter.title}>
          {counter.text}
          {counter.errorMark && <span className={css.overlayErrorMark}>!</span>}
        </span>
      </div>
    </>
  );
}
