// What the bars' buttons do, gathered once per session view.
import type { StudyStore } from "../../model/record/store";
import type { SessionController } from "../../model/session/controller";
import type { WindowSync } from "../../app/windowSync";
import type { BarButtonId } from "./barModel";

export type ChromeActions = Record<BarButtonId, () => void> & {
  startDrag(): void;
  toggleMaximize(): void;
};

export function chromeActions(
  store: StudyStore,
  controller: SessionController,
  win: WindowSync,
): ChromeActions {
  return {
    passage: () => controller.onOpenPassage(),
    focus: () => store.update({ minimalFocusMode: !store.get().minimalFocusMode }),
    tafsir: () => controller.onToggleTafsir(),
    lock: () => controller.onToggleLock(),
    pin: () => store.update({ alwaysOnTop: !store.get().alwaysOnTop }),
    ghost: () => win.toggleGhost(),
    settings: () => controller.onOpenSettings(),
    minimize: () => win.minimizeWindow(),
    maximize: () => win.toggleMaximizeWindow(),
    view: () => controller.onCycleDisplay(),
    close: () => win.closeWindow(),
    startDrag: () => win.startDragging(),
    toggleMaximize: () => win.toggleMaximizeWindow(),
  };
}
