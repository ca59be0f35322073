// Pointer handlers that make an element a window drag region: a left press
// moves the window, a double click toggles maximise. Off while locked.
import type { MouseEvent } from "react";
import type { ChromeActions } from "./chromeActions";

export function dragRegionHandlers(actions: ChromeActions, locked: boolean) {
  if (locked) return {};
  return {
    onMouseDown(e: MouseEvent) {
      if (e.button !== 0 || e.detail > 1) return;
      if ((e.target as HTMLElement).closest("button")) return;
      actions.startDrag();
    },
    onDoubleClick(e: MouseEvent) {
      if ((e.target as HTMLElement).closest("button")) return;
      actions.toggleMaximize();
    },
  };
}
