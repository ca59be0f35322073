// The strip under the verse where the audio banner, the grade bar and the
// review-done notice appear. It is part of the layout, not drawn over it: the
// verse gives up the room they need and is never covered. Empty, it takes none.
import type { ReactNode } from "react";
import css from "./BottomDock.module.css";

export function BottomDock({ children }: { children?: ReactNode }) {
  return (
    <div className={css.bottomDock} data-part="bottom-dock">
      {children}
    </div>
  );
}
