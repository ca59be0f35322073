// The single-verse layout wired to the session controller: the verse player
// and word player, the verse stage and the audio error banner. Shows nothing
// but the background until the Quran font is ready. Keys are the window key
// map's business.
import "./session.css";
import { useLayoutEffect, useMemo, useSyncExternalStore } from "react";
import { useStore } from "zustand";
import { verseMarkState } from "../../model/study/marks";
import type { SessionController } from "../../model/session/controller";
import type { StudyStore } from "../../model/record/store";
import { AudioErrorBanner } from "../chrome/AudioErrorBanner";
import { useVersePlayer, useWordPlayer } from "./useVersePlayer";
import type { VersePlayerDeps } from "../../audio/versePlayer";
import type { WordPlayerDeps } from "../../audio/wordPlayer";
import { useQuranFontReady } from "../text/quranFont";
import type { StageMeasurer } from "./measurer";
import { fitProfile, scrollLeadOf, smartPageSyncOn, type PlaybackBridge } from "./stageProfile";
import { VerseStage } from "./VerseStage";

export interface SessionStageProps {
  store: StudyStore;
  controller: SessionController;
  /** The port the controller was created with. */
  playback: PlaybackBridge;
  /** The "micro" size tier. */
  micro?: boolean;
  verseDeps?: VersePlayerDeps;
  wordDeps?: WordPlayerDeps;
  measurer?: StageMeasurer;
  fontDocument?: Document;
}

export interface SessionPlaybackOptions {
  store: StudyStore;
  controller: SessionController;
  /** The port the controller was created with. */
  playback: PlaybackBridge;
  verseDeps?: VersePlayerDeps;
  wordDeps?: WordPlayerDeps;
}

/**
 * The session's verse and word players, plugged into the controller's port.
 * Mount it once per session view (either layout reads its progress and error).
 */
export function useSessionPlayback(o: SessionPlaybackOptions): { progress: number; error: boolean } {
  const { store, controller, playback } = o;
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const reciter = useStore(store.api, (s) => s.reciter);
  const playbackRate = useStore(store.api, (s) => s.playbackRate);
  const player = useVersePlayer(
    {
      verse: state.currentVerse,
      nextVerse: state.nextVerse,
      reciterId: reciter,
      playbackRate,
      playing: state.playing,
      onEnded: controller.onEnded,
    },
    o.verseDeps,
  );
  // The controller has already checked the setting and stopped the session when it asks for a word.
  const playWord = useWordPlayer(
    { wordAudio: true, hasCurrentVerse: true, stopPlaying: () => undefined },
    o.wordDeps,
  );
  const { replay } = player;
  useLayoutEffect(() => playback.attach(replay, playWord), [playback, replay, playWord]);
  return { progress: player.progress, error: player.error };
}

export interface SingleVerseLayoutProps {
  store: StudyStore;
  controller: SessionController;
  progress: number;
  error: boolean;
  /** The "micro" size tier. */
  micro?: boolean;
  measurer?: StageMeasurer;
}

/** The verse stage fed from the store and the controller, and the audio error banner. */
export function SingleVerseLayout(props: SingleVerseLayoutProps) {
  const { store, controller } = props;
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const tajweed = useStore(store.api, (s) => s.tajweedColors);
  const latinAyahNumbers = useStore(store.api, (s) => s.latinAyahNumbers);
  const wordAudio = useStore(store.api, (s) => s.wordAudio);
  const displayMode = useStore(store.api, (s) => s.displayMode);
  const minimalFocusMode = useStore(store.api, (s) => s.minimalFocusMode);
  const scrollTempo = useStore(store.api, (s) => s.scrollTempo);
  const scrollTempoStrength = useStore(store.api, (s) => s.scrollTempoStrength);
  const fragileVerses = useStore(store.api, (s) => s.fragileVerses);
  const masteredVerses = useStore(store.api, (s) => s.masteredVerses);

  const verse = state.currentVerse;
  const fit = useMemo(() => fitProfile({ displayMode, minimalFocusMode }), [displayMode, minimalFocusMode]);
  const marks = verse ? verseMarkState(verse.verseKey, { fragileVerses, masteredVerses }) : null;
  return (
    <div className="nv-session" data-font="ready">
      <VerseStage
        verse={verse}
        displayText={state.displayText}
        isPlaying={state.playing}
        progress={props.progress}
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
        micro={props.micro}
        measurer={props.measurer}
      />
      <AudioErrorBanner error={props.error} />
    </div>
  );
}

/** Players, font gate and single-verse layout in one: what the page mounts for the minimalist mode. */
export function SessionStage(props: SessionStageProps) {
  const fontReady = useQuranFontReady(props.fontDocument);
  const { progress, error } = useSessionPlayback(props);
  if (!fontReady) return <div className="nv-session" data-font="pending" />;
  return (
    <SingleVerseLayout
      store={props.store}
      controller={props.controller}
      progress={progress}
      error={error}
      micro={props.micro}
      measurer={props.measurer}
    />
  );
}
