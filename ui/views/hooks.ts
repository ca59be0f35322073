// Thin React bindings over the framework-free stores the composition root built.
import { useSyncExternalStore } from "react";
import { useStore } from "zustand";
import type { PlaybackView } from "../app/playbackView";
import type { Settings } from "../model/record/studyRecord";
import type { StudyStore } from "../model/record/store";
import type { SessionController, SessionState } from "../model/session/controller";
import type { OverlayState, OverlayStore } from "../model/session/overlays";

export function useSession(controller: SessionController): SessionState {
  return useSyncExternalStore(controller.subscribe, controller.getState);
}

export function useOverlays(overlays: OverlayStore): OverlayState {
  return useSyncExternalStore(overlays.subscribe, overlays.getState);
}

export function usePlayback(playback: PlaybackView) {
  return useSyncExternalStore(playback.subscribe, playback.getState);
}

export function useSetting<K extends keyof Settings>(store: StudyStore, field: K): Settings[K] {
  return useStore(store.api, (s) => s[field]);
}

/** The whole record (a sheet that shows most settings). */
export function useStoreRecord(store: StudyStore): Settings {
  return useStore(store.api);
}
