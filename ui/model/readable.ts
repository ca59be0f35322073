// One kind of observable state for the whole front end: a zustand vanilla
// store behind a narrow face. Owners replace the state with `set`; listeners
// hear of it only when the new state differs by the store's equality.
import { createStore, type StoreApi } from "zustand/vanilla";

/** What readers may do: read the state and hear of its changes (what React's bindings take). */
export type Readable<T> = Pick<StoreApi<T>, "getState" | "getInitialState" | "subscribe">;

export interface Writable<T> extends Readable<T> {
  /** Replaces the state; listeners are called only when it differs from the last. */
  set(next: T): void;
  /** Drops every listener (the owner is going away). */
  clear(): void;
}

export function createReadable<T>(initial: T, equal: (a: T, b: T) => boolean = Object.is): Writable<T> {
  const api = createStore<T>()(() => initial);
  const subscriptions = new Set<() => void>();
  return {
    getState: api.getState,
    getInitialState: api.getInitialState,
    subscribe(listener) {
      const unsubscribe = api.subscribe(listener);
      const off = () => {
        unsubscribe();
        subscriptions.delete(off);
      };
      subscriptions.add(off);
      return off;
    },
    set(next) {
      if (!equal(api.getState(), next)) api.setState(next, true);
    },
    clear() {
      for (const off of [...subscriptions]) off();
    },
  };
}
