// Thin React bindings over the framework-free store and session controller.
import { useSyncExternalStore } from "react";
import { useStore } from "zustand";
import type { SessionController, SessionState } from "../model/session/controller";
import type { Settings } from "../model/record/studyRecord";
import type { StudyStore } from "../model/record/store";

export function useSession(controller: SessionController): SessionState {
  return useSyncExternalStore(controller.subscribe, controller.getState);
}

export function useSetting<K extends keyof Settings>(store: StudyStore, field: K): Settings[K] {
  return useStore(store.api, (s) => s[field]);
}
