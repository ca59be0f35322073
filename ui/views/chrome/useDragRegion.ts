// Pointer handlers that make an element a window drag region: pressing and
// moving the pointer moves the window, a double click toggles maximise. Off
// while locked. The system move starts only once the pointer has moved: begun
// on the press itself, it takes the pointer and the double click never comes.
import type { MouseEvent } from "react";
import type { ChromeActions } from "./chromeActions";

/** How far the pointer moves, pressed, before the window follows it. */
const DRAG_THRESHOLD_PX = 4;

let press: { x: number; y: number } | null = null;

const onButton = (e: MouseEvent) => (e.target as HTMLElement).closest("button") !== null;

export function dragRegionHandlers(actions: ChromeActions, locked: boolean) {
  if (locked) return {};
  const drag = () => {
    press = null;
    actions.startDrag();
  };
  return {
    onMouseDown(e: MouseEvent) {
      press = e.button === 0 && e.detail <= 1 && !onButton(e) ? { x: e.screenX, y: e.screenY } : null;
    },
    onMouseMove(e: MouseEvent) {
      if (press === null) return;
      if ((e.buttons & 1) === 0) press = null;
      else if (Math.hypot(e.screenX - press.x, e.screenY - press.y) >= DRAG_THRESHOLD_PX) drag();
    },
    onMouseLeave(e: MouseEvent) {
      // A quick pull out of the strip still moves the window.
      if (press !== null && (e.buttons & 1) !== 0) drag();
      else press = null;
    },
    onMouseUp() {
      press = null;
    },
    onDoubleClick(e: MouseEvent) {
      press = null;
      if (onButton(e)) return;
      actions.toggleMaximize();
    },
  };
}
