// A row of bar buttons from the bar model: real buttons named by their titles.
import css from "./BarButtons.module.css";
import type { Settings } from "../../model/record/studyRecord";
import { barButtonIcon, type BarButton } from "./barModel";
import type { ChromeActions } from "./chromeActions";
import { Icon } from "../components/Icon";

export function BarButtons(props: {
  buttons: BarButton[];
  actions: ChromeActions;
  displayMode: Settings["displayMode"];
  locked: boolean;
}) {
  return (
    <div className={css.barButtons}>
      {props.buttons.map((b) => (
        <button
          key={b.id}
          type="button"
          className={css.barButton}
          data-button={b.id}
          title={b.title}
          aria-label={b.label ?? b.title}
          aria-pressed={b.pressed === undefined ? undefined : b.pressed}
          data-on={b.pressed || undefined}
          data-while-locked={b.whileLocked || undefined}
          onClick={props.actions[b.id]}
          onDoubleClick={(e) => e.stopPropagation()}
          onMouseDown={(e) => e.stopPropagation()}
        >
          <Icon name={barButtonIcon(b.id, props.displayMode, props.locked)} />
        </button>
      ))}
    </div>
  );
}
