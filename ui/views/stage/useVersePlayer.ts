// React face of the players: the session controller hands in its inputs and
// gets back progress, error, replay and playWord.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import type { Verse, WordRef } from "../../model/quran/corpus";
import { resolveVerseSource, resolveWordSource } from "../../audio/resolveSource";
import {
  VersePlayer,
  type VersePlayerDeps,
  type VersePlayerInputs,
  type VersePlayerState,
} from "../../audio/versePlayer";
import { WordPlayer, type WordPlayerDeps, type WordPlayerSession } from "../../audio/wordPlayer";

const defaultVerseDeps: VersePlayerDeps = {
  resolve: (reciterId: string, verse: Verse) => resolveVerseSource(reciterId, verse),
};

export interface VersePlayback extends VersePlayerState {
  replay: () => void;
}

export function useVersePlayer(
  inputs: VersePlayerInputs,
  deps: VersePlayerDeps = defaultVerseDeps,
): VersePlayback {
  const [state, setState] = useState<VersePlayerState>({ progress: 0, error: false });
  const playerRef = useRef<VersePlayer | null>(null);
  const depsRef = useRef(deps);

  // Created in a layout effect declared first, so it exists for the first update below.
  useLayoutEffect(() => {
    const player = new VersePlayer(depsRef.current, setState);
    playerRef.current = player;
    return () => {
      player.dispose();
      playerRef.current = null;
    };
  }, []);

  const { verse, nextVerse, reciterId, playbackRate, playing, onEnded } = inputs;
  // Layout effect: the player must know the newest onEnded before any audio event.
  useLayoutEffect(() => {
    playerRef.current?.update({ verse, nextVerse, reciterId, playbackRate, playing, onEnded });
  }, [verse, nextVerse, reciterId, playbackRate, playing, onEnded]);

  const replay = useCallback(() => playerRef.current?.replay(), []);
  return { ...state, replay };
}

const defaultWordDeps: WordPlayerDeps = {
  resolve: (ref: WordRef) => resolveWordSource(ref.surah, ref.ayah, ref.position),
};

/** playWord bound to the latest session facts; the word output pauses when the view goes. */
export function useWordPlayer(
  session: WordPlayerSession,
  deps: WordPlayerDeps = defaultWordDeps,
): (ref: WordRef) => void {
  const playerRef = useRef<WordPlayer | null>(null);
  const sessionRef = useRef(session);
  useLayoutEffect(() => {
    sessionRef.current = session;
  });
  const depsRef = useRef(deps);
  useEffect(() => {
    const player = new WordPlayer(depsRef.current);
    playerRef.current = player;
    return () => player.dispose();
  }, []);
  return useCallback((ref: WordRef) => playerRef.current?.playWord(ref, sessionRef.current), []);
}
