// The page's root view: the session view in its layout, once the Quran font
// is ready (until then only the empty background shows; the keys already work).
import { useEffect, useLayoutEffect, useRef } from "react";
import type { App } from "../app/createApp";
import type { StudyStore } from "../model/record/store";
import { currentAtlasTiles } from "./sheets/atlas/atlasModel";
import { currentReviewPanel } from "./sheets/review/reviewPanelModel";
import { SaveFailedNotice } from "./chrome/SaveFailedNotice";
import { SessionView } from "./reader/SessionView";
import { SessionFrame } from "./stage/SingleVerseLayout";
import { HelpSheet } from "./sheets/help/HelpSheet";
import { SheetLayer } from "./sheets/SheetLayer";
import type { StageMeasurer } from "./stage/measurer";
import { useQuranFontReady } from "./text/quranFont";
import { WelcomeCard } from "./welcome/WelcomeCard";

interface AppViewProps {
  app: App;
  /**
   * Called once, in the frame that first draws the session view (after its
   * commit, before that frame's paint).
   */
  onFirstScreen?: () => void;
  /** Test seams: the stage's text measurer and the document whose fonts are awaited. */
  measurer?: StageMeasurer;
  fontDocument?: Document;
}

type IdleWindow = {
  requestIdleCallback?: (cb: () => void, o?: { timeout: number }) => number;
  cancelIdleCallback?: (id: number) => void;
};

/**
 * Works out the atlas's figures (every verse's heat, the due list, the week
 * ahead) while the page is idle, at start and after each change of the
 * record, so opening the atlas mostly draws.
 */
function useIdleAtlasFigures(store: StudyStore) {
  useEffect(() => {
    const w = window as unknown as IdleWindow;
    let cancel: (() => void) | null = null;
    const warm = () => {
      const r = store.get();
      currentAtlasTiles(r, r.masteryProfile);
      currentReviewPanel(r);
    };
    const schedule = () => {
      cancel?.();
      if (w.requestIdleCallback && w.cancelIdleCallback) {
        const id = w.requestIdleCallback(warm, { timeout: 5000 });
        cancel = () => w.cancelIdleCallback!(id);
      } else {
        const id = setTimeout(warm, 1000);
        cancel = () => clearTimeout(id);
      }
    };
    schedule();
    const unsubscribe = store.subscribe(schedule);
    return () => {
      unsubscribe();
      cancel?.();
    };
  }, [store]);
}

/** Calls `onFirstScreen` once, in the first frame after the view is committed with the font ready. */
function useFirstScreen(ready: boolean, onFirstScreen: (() => void) | undefined) {
  const told = useRef(false);
  useLayoutEffect(() => {
    if (!ready || told.current || !onFirstScreen) return;
    told.current = true;
    requestAnimationFrame(() => onFirstScreen());
  }, [ready, onFirstScreen]);
}

export function AppView({ app, onFirstScreen, measurer, fontDocument }: AppViewProps) {
  const fontReady = useQuranFontReady(fontDocument);
  useIdleAtlasFigures(app.store);
  useFirstScreen(fontReady, onFirstScreen);
  if (!fontReady) return <SessionFrame font="pending" />;
  // The session view picks the layout from the display mode and the window's size tier.
  return (
    <>
      <SessionView app={app} measurer={measurer} />
      <SheetLayer app={app} />
      <HelpSheet app={app} />
      <WelcomeCard app={app} />
      <SaveFailedNotice saveFailed={app.store.saveFailed} />
    </>
  );
}
