// Thin React bindings over the framework-free stores the composition root built.
import { useEffect, useState, useSyncExternalStore } from "react";
import { useStore } from "zustand";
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

export function useSetting<K extends keyof Settings>(store: StudyStore, field: K): Settings[K] {
  return useStore(store.api, (s) => s[field]);
}

/** The whole record (a sheet that shows most settings). */
export function useStoreRecord(store: StudyStore): Settings {
  return useStore(store.api);
}

/**
 * False while a view first draws something for `key`, true once a frame of it
 * has been painted: the view draws what shows at once first and the rest
 * right after, so opening it costs one small frame.
 */
export function usePaintedOnce(key: unknown): boolean {
  const [painted, setPainted] = useState<{ key: unknown } | null>(null);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    // A frame callback runs before that frame's paint; the task after it runs once it is painted.
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setPainted({ key }), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [key]);
  return painted !== null && Object.is(painted.key, key);
}
