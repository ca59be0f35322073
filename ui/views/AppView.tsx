// The page's root view: the layout of the display mode, once the Quran font
// is ready (until then only the empty background shows; the keys already work).
import type { App } from "../app/createApp";
import { useSetting } from "./hooks";
import { MainScreen } from "./reader/MainScreen";
import { SheetLayer } from "./sheets/SheetLayer";
import { GradeBar } from "./sheets/review/GradeBar";
import type { StageMeasurer } from "./stage/measurer";
import { SingleVerseLayout } from "./stage/SingleVerseLayout";
import { useQuranFontReady } from "./text/quranFont";

export interface AppViewProps {
  app: App;
  /** Test seams: the stage's text measurer and the document whose fonts are awaited. */
  measurer?: StageMeasurer;
  fontDocument?: Document;
}

export function AppView({ app, measurer, fontDocument }: AppViewProps) {
  const fontReady = useQuranFontReady(fontDocument);
  const displayMode = useSetting(app.store, "displayMode");
  if (!fontReady) return <div className="nv-session" data-font="pending" />;
  return (
    <>
      {displayMode === "minimalist" ? (
        <SingleVerseLayout app={app} measurer={measurer} />
      ) : (
        <MainScreen app={app} />
      )}
      <GradeBar app={app} />
      <SheetLayer app={app} />
    </>
  );
}
