// What every sheet receives from the sheet layer.
import type { App } from "../../app/createApp";
import type { SheetState } from "../../model/session/overlays";

export interface SheetProps {
  app: App;
  sheet: SheetState;
  /** Closes this sheet (and what lies over it). */
  onClose(): void;
}
