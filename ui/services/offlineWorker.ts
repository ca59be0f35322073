// The plain web page's offline worker. Inside the host the page comes from the
// program itself and must never be served by a worker, so it is not registered.
import { insideShell } from "./bridge";

interface WorkerEnvironment {
  insideShell(): boolean;
  /** Whether the page can register a worker at all (http(s) origin, API present). */
  canRegister(): boolean;
}

const pageEnvironment: WorkerEnvironment = {
  insideShell,
  canRegister: () =>
    typeof navigator !== "undefined" &&
    "serviceWorker" in navigator &&
    (location.protocol === "https:" || location.protocol === "http:"),
};

/** Calls `register` outside the host only; answers whether it did. */
export function registerOfflineWorker(
  register: () => unknown,
  env: WorkerEnvironment = pageEnvironment,
): boolean {
  if (env.insideShell() || !env.canRegister()) return false;
  register();
  return true;
}
