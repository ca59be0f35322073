// Thin React bindings over the framework-free stores the composition root built.
import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from "react";
import type { Readable } from "../model/readable";
import type { StudyStore } from "../model/record/store";
import type { Settings } from "../model/record/studyRecord";

interface Picked<T, U> {
  state: T;
  select: (state: T) => U;
  value: U;
}

const whole = <T>(state: T) => state;

/**
 * The part of a store's state a view draws from. The view redraws only when
 * the picked value changes by `equal` (identity unless told otherwise): every
 * store of the page is read through here.
 */
export function useStore<T, U = T>(
  store: Readable<T>,
  select: (state: T) => U = whole as (state: T) => U,
  equal: (a: U, b: U) => boolean = Object.is,
): U {
  const last = useRef<Picked<T, U> | null>(null);
  const picked = () => {
    const state = store.getState();
    const before = last.current;
    if (before && before.state === state && before.select === select) return before.value;
    const value = select(state);
    const kept = before && equal(before.value, value) ? before.value : value;
    last.current = { state, select, value: kept };
    return kept;
  };
  const subscribe = useCallback((listener: () => void) => store.subscribe(listener), [store]);
  return useSyncExternalStore(subscribe, picked, picked);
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
