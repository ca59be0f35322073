// The full layout's window bar: brand, title and drag area on the left, the
// window's buttons on the right.
import { cx } from "../components/classNames";
import calm from "./calmChrome.module.css";
import css from "./WindowBar.module.css";
import type { Settings } from "../../model/record/studyRecord";
import { BRAND_GLYPH, windowBarButtons, type BarInput } from "./barModel";
import { BarButtons } from "./BarButtons";
import type { ChromeActions } from "./chromeActions";
import { dragRegionHandlers } from "./useDragRegion";

export function WindowBar(props: { title: string; bar: BarInput; actions: ChromeActions }) {
  const { bar, actions } = props;
  const drag = dragRegionHandlers(actions, bar.locked);
  return (
    <header
      className={cx(css.windowBar, calm.chrome)}
      data-part="window-bar"
      data-drag={!bar.locked || undefined}
      {...drag}
    >
      <div className={css.barLeft}>
        <span className={css.brand} aria-hidden="true">
          {BRAND_GLYPH}
        </span>
        <span className={css.windowTitle} data-part="title" title={props.title}>
          {props.title}
        </span>
      </div>
      <BarButtons
        buttons={windowBarButtons(bar)}
        actions={actions}
        displayMode={bar.displayMode as Settings["displayMode"]}
        locked={bar.locked}
      />
    </header>
  );
}
