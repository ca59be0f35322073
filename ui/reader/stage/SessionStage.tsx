// The single-verse layout wired to the session controller: the verse player
// and word player, the verse stage, the audio error banner and the transport
// keys. Shows nothing but the background until the Quran font is ready.
import "./session.css";
import { useEffect, useLayoutEffect, useMemo, useSyncExternalStore } from "react";
import { useStore } from "zustand";
import type { SessionController } from "../../model/session";
import type { StudyStore } from "../../model/store";
import { AudioErrorBanner } from "../playback/AudioErrorBanner";
import { useVersePlayer, useWordPlayer } from "../playback/useVersePlayer";
import type { VersePlayerDeps } from "../playback/versePlayer";
import type { WordPlayerDeps } from "../playback/wordPlayer";
import { useQuranFontReady } from "../text/quranFont";
import type { StageMeasurer } from "./measurer";
import {
  badgeState,
  fitProfile,
  handleTransportKey,
  scrollLeadOf,
  smartPageSyncOn,
  type PlaybackBridge,
} from "./sessionStage";
import { VerseStage } from "./VerseStage";

export interface SessionStageProps {
  store: StudyStore;
  controller: SessionController;
  /** The port the controller was created with. */
  playback: PlaybackBridge;
  /** The "micro" size tier. */
  micro?: boolean;
  /** Listen to Space, ←, → and H on the window (off when a full key map is installed). */
  transportKeys?: boolean;
  verseDeps?: VersePlayerDeps;
  wordDeps?: WordPlayerDeps;
  measurer?: StageMeasurer;
  fontDocument?: Document;
}

export function SessionStage(props: SessionStageProps) {
  const fontReady = useQuranFontReady(props.fontDocument);
  const { store, controller } = props;
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const reciter = useStore(store.api, (s) => s.reciter);
  const playbackRate = useStore(store.api, (s) => s.playbackRate);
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
  const player = useVersePlayer(
    {
      verse,
      nextVerse: state.nextVerse,
      reciterId: reciter,
      playbackRate,
      playing: state.playing,
      onEnded: controller.onEnded,
    },
    props.verseDeps,
  );
  // The controller has already stopped the session when it asks for a word.
  const playWord = useWordPlayer(
    { wordAudio: true, hasCurrentVerse: true, stopPlaying: () => undefined },
    props.wordDeps,
  );
  const { replay } = player;
  useLayoutEffect(() => props.playback.attach(replay, playWord), [props.playback, replay, playWord]);

  const transportKeys = props.transportKeys ?? true;
  useEffect(() => {
    if (!transportKeys) return;
    const onKey = (e: KeyboardEvent) => {
      if (handleTransportKey(e, controller)) e.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [controller, transportKeys]);

  const fit = useMemo(() => fitProfile({ displayMode, minimalFocusMode }), [displayMode, minimalFocusMode]);
  const badges = verse
    ? badgeState({ fragileVerses, masteredVerses }, verse.verseKey)
    : { isFragile: false, isMastered: false, isScarred: false };

  if (!fontReady) return <div className="nv-session" data-font="pending" />;
  return (
    <div className="nv-session" data-font="ready">
      <VerseStage
        verse={verse}
        displayText={state.displayText}
        isPlaying={state.playing}
        progress={player.progress}
        scrollLead={scrollLeadOf({ scrollTempo, scrollTempoStrength })}
        smartPageSync={smartPageSyncOn({ displayMode, minimalFocusMode })}
        fit={fit}
        tajweed={tajweed}
        latinAyahNumbers={latinAyahNumbers}
        wordAudioEnabled={wordAudio}
        {...badges}
        onWordAudio={controller.onWordAudio}
        onReveal={controller.onReveal}
        micro={props.micro}
        measurer={props.measurer}
      />
      <AudioErrorBanner error={player.error} />
    </div>
  );
}
