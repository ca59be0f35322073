// Draws the open sheets over the screen, bottom first, from the overlay store.
// Each kind of sheet registers its component in SHEETS; the downloads are
// drawn by the settings sheet they live in.
import type { ComponentType } from "react";
import type { App } from "../../app/createApp";
import type { SheetKind } from "../../model/session/overlays";
import type { SheetProps } from "./sheetProps";
import { SettingsSheet } from "./settings/SettingsSheet";
import { AtlasSheet } from "./atlas/AtlasSheet";
import { PassageSheet } from "./passage/PassageSheet";
import { SurahPicker } from "./surahPicker/SurahPicker";
import { useStore } from "../hooks";

const SHEETS: Partial<Record<SheetKind, ComponentType<SheetProps>>> = {
  settings: SettingsSheet,
  passage: PassageSheet,
  atlas: AtlasSheet,
  surahPicker: SurahPicker,
};

export function SheetLayer({ app }: { app: App }) {
  const { sheets } = useStore(app.overlays);
  return (
    <>
      {sheets.map((sheet) => {
        const View = SHEETS[sheet.kind];
        return View ? (
          <View
            key={sheet.kind}
            app={app}
            sheet={sheet}
            onClose={() => app.overlays.closeSheet(sheet.kind)}
          />
        ) : null;
      })}
    </>
  );
}
