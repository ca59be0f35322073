// The session view: picks the layout from the display mode and the size
// tier, paints the translucent backdrop, carries the view markers (layout,
// tier, idle, locked, tafsir) and mounts the chrome of either layout.
import css from "./SessionView.module.css";
import { useMemo } from "react";
import type { App } from "../../app/createApp";
import { shallow } from "zustand/shallow";
import type { BarInput } from "../chrome/barModel";
import { chromeActions } from "../chrome/chromeActions";
import { idleEnabled, idleSuspended } from "../chrome/idleDetector";
import { OverlayChrome } from "../chrome/OverlayChrome";
import { ReviewDoneNotice } from "../chrome/ReviewDoneNotice";
import { GradeBar } from "../sheets/review/GradeBar";
import { useIdle } from "../chrome/useIdle";
import type { StageMeasurer } from "../stage/measurer";
import { SingleVerseLayout } from "../stage/SingleVerseLayout";
import { chooseLayout, tafsirShown, viewMarkers } from "./layoutChoice";
import { ReaderLayout } from "./ReaderLayout";
import { useSizeTier } from "./useSizeTier";
import { TafsirPanel } from "./TafsirPanel";
import { usePassageContent } from "./usePassageContent";
import type { VerseContentMap } from "./verseContent";
import { useStore } from "../hooks";

interface SessionViewProps {
  app: Pick<
    App,
    "store" | "controller" | "overlays" | "playback" | "windowSync" | "content" | "translations"
  >;
  /** Test seams: content and credit given instead of asked of the service clients. */
  content?: VerseContentMap;
  credit?: string | null;
  measurer?: StageMeasurer;
}

export function SessionView(props: SessionViewProps) {
  const { app } = props;
  const { store, controller, windowSync } = app;
  const s = useStore(
    store.api,
    (x) => ({
      displayMode: x.displayMode,
      minimalFocusMode: x.minimalFocusMode,
      locked: x.locked,
      alwaysOnTop: x.alwaysOnTop,
      tafsirOpen: x.tafsirOpen,
      calmChrome: x.calmChrome,
      translationLang: x.translationLang,
    }),
    shallow,
  );
  const session = useStore(controller);
  const { content, credit } = usePassageContent(
    app,
    session.verses,
    session.wordByWordAvailable,
    s.translationLang,
    session.currentVerse?.verseKey ?? null,
  );
  const overlays = useStore(app.overlays);
  // Only what this view shows: the progress ticks ten times a second while playing.
  const playbackError = useStore(app.playback, (p) => p.error);
  const playbackStalled = useStore(app.playback, (p) => p.stalled);
  const ghost = useStore(windowSync, (w) => w.ghost);
  // In ghost mode the pointer entering the hot strip shows the bar at once.
  const hotStrip = useStore(windowSync, (w) => w.hotStrip);
  const tier = useSizeTier();
  const inside = windowSync.insideShell();
  const layout = chooseLayout(s.displayMode, tier, inside);
  const idle = useIdle(idleEnabled(s.calmChrome, s.displayMode), idleSuspended(overlays.sheets) || hotStrip);
  const actions = useMemo(
    () => chromeActions(store, controller, windowSync),
    [store, controller, windowSync],
  );
  const bar: BarInput = {
    insideShell: inside,
    locked: s.locked,
    alwaysOnTop: s.alwaysOnTop,
    ghost,
    tafsirOpen: s.tafsirOpen,
    displayMode: s.displayMode,
    minimalFocusMode: s.minimalFocusMode,
  };
  // Under the verse, in the layout's flow: grading and the end of a review never cover the verse.
  const dock = (
    <>
      <GradeBar app={app} />
      <ReviewDoneNotice overlays={app.overlays} />
    </>
  );
  const markers = viewMarkers({
    layout,
    tier,
    idle,
    locked: s.locked,
    tafsir: tafsirShown(s.tafsirOpen, layout),
  });
  return (
    <div className={css.view} data-session-view {...markers}>
      {layout === "full" ? (
        <ReaderLayout
          store={store}
          controller={controller}
          progress={app.playback}
          error={playbackError}
          stalled={playbackStalled}
          dock={dock}
          tier={tier}
          bar={bar}
          actions={actions}
          content={props.content ?? content}
          credit={props.credit === undefined ? credit : props.credit}
          tafsir={markers["data-tafsir"] ? <TafsirPanel app={app} /> : null}
        />
      ) : (
        <>
          <SingleVerseLayout app={app} micro={tier === "micro"} measurer={props.measurer} dock={dock} />
          <OverlayChrome
            title={session.passageLabel}
            bar={bar}
            actions={actions}
            index={session.effectiveIndex}
            total={session.n}
            playing={session.playing}
            error={playbackError}
            hotStrip={hotStrip}
            onPrev={controller.onPrev}
            onTogglePlay={controller.onTogglePlay}
            onNext={controller.onNext}
          />
        </>
      )}
    </div>
  );
}
