// The page's root view: the session view in its layout, once the Quran font
// is ready (until then only the empty background shows; the keys already work).
import type { App } from "../app/createApp";
import { SessionView } from "./reader/SessionView";
import { HelpSheet } from "./sheets/help/HelpSheet";
import { SheetLayer } from "./sheets/SheetLayer";
import { GradeBar } from "./sheets/review/GradeBar";
import type { StageMeasurer } from "./stage/measurer";
import { useQuranFontReady } from "./text/quranFont";
import { WelcomeCard } from "./welcome/WelcomeCard";

export interface AppViewProps {
  app: App;
  /** Test seams: the stage's text measurer and the document whose fonts are awaited. */
  measurer?: StageMeasurer;
  fontDocument?: Document;
}

export function AppView({ app, measurer, fontDocument }: AppViewProps) {
  const fontReady = useQuranFontReady(fontDocument);
  if (!fontReady) return <div className="nv-session" data-font="pending" />;
  // The session view picks the layout from the display mode and the window's size tier.
  return (
    <>
      <SessionView app={app} measurer={measurer} />
      <GradeBar app={app} />
      <SheetLayer app={app} />
      <HelpSheet app={app} />
      <WelcomeCard app={app} />
    </>
  );
}
