// The session view's rearmost layer: the ambient decor while the setting is on,
// in the strength of the current display.
import type { App } from "../../app/createApp";
import { decorMode } from "../../model/study/decor";
import { useSetting } from "../hooks";
import { AmbientDecor } from "./AmbientDecor";

export function DecorLayer({ app }: { app: Pick<App, "store"> }) {
  const on = useSetting(app.store, "ambientDecor");
  const displayMode = useSetting(app.store, "displayMode");
  const focus = useSetting(app.store, "minimalFocusMode");
  return on ? <AmbientDecor store={app.store} mode={decorMode(displayMode, focus)} /> : null;
}
