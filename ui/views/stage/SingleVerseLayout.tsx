// The single-verse layout: the verse stage fed from the store and the session
// controller, and the audio error banner. Keys are the window key map's business.
import css from "./SingleVerseLayout.module.css";
import type { ReactNode } from "react";
import { useMemo } from "react";
import type { App } from "../../app/createApp";
import { verseMarkState } from "../../model/study/marks";
import { AudioErrorBanner } from "../chrome/AudioErrorBanner";
import { BottomDock } from "../chrome/BottomDock";
import { DecorLayer } from "../decor/DecorLayer";
import type { StageMeasurer } from "./measurer";
import { fitProfile, scrollLeadOf, smartPageSyncOn } from "./stageProfile";
import { VerseStage } from "./VerseStage";
import { useSetting, useStore } from "../hooks";

interface SingleVerseLayoutProps {
  app: Pick<App, "store" | "controller" | "playback">;
  /** The "micro" size tier. */
  micro?: boolean;
  measurer?: StageMeasurer;
  /** Shown under the verse with the audio banner (the grade bar, the review-done notice). */
  dock?: ReactNode;
}

export function SingleVerseLayout({ app, micro, measurer, dock }: SingleVerseLayoutProps) {
  const { store, controller } = app;
  const state = useStore(controller);
  // The progress ticks ten times a second while playing: only the stage follows it.
  const error = useStore(app.playback, (p) => p.error);
  const stalled = useStore(app.playback, (p) => p.stalled);
  const tajweed = useSetting(store, "tajweedColors");
  const latinAyahNumbers = useSetting(store, "latinAyahNumbers");
  const wordAudio = useSetting(store, "wordAudio");
  const displayMode = useSetting(store, "displayMode");
  const minimalFocusMode = useSetting(store, "minimalFocusMode");
  const scrollTempo = useSetting(store, "scrollTempo");
  const scrollTempoStrength = useSetting(store, "scrollTempoStrength");
  const fragileVerses = useSetting(store, "fragileVerses");
  const masteredVerses = useSetting(store, "masteredVerses");

  const verse = state.currentVerse;
  const fit = useMemo(() => fitProfile({ displayMode, minimalFocusMode }), [displayMode, minimalFocusMode]);
  const marks = verse ? verseMarkState(verse.verseKey, { fragileVerses, masteredVerses }) : null;
  return (
    <SessionFrame font="ready">
      <DecorLayer app={app} />
      <div className={css.stageArea}>
        <VerseStage
          progress={app.playback}
          verse={verse}
          nextVerse={state.nextVerse}
          displayText={state.displayText}
          isPlaying={state.playing}
          scrollLead={scrollLeadOf({ scrollTempo, scrollTempoStrength })}
          smartPageSync={smartPageSyncOn({ displayMode, minimalFocusMode })}
          fit={fit}
          tajweed={tajweed}
          latinAyahNumbers={latinAyahNumbers}
          wordAudioEnabled={wordAudio}
          isFragile={marks?.state === "fragile"}
          isMastered={marks?.state === "mastered"}
          isScarred={!!marks?.scarred}
          onWordAudio={controller.onWordAudio}
          onReveal={controller.onReveal}
          micro={micro}
          measurer={measurer}
        />
      </div>
      <BottomDock>
        <AudioErrorBanner error={error} stalled={stalled} />
        {dock}
      </BottomDock>
    </SessionFrame>
  );
}

/** The session's painted frame; "pending" while the Quran font loads. */
export function SessionFrame(props: { font: "pending" | "ready"; children?: ReactNode }) {
  return (
    <div className={css.session} data-part="session" data-font={props.font}>
      {props.children}
    </div>
  );
}
