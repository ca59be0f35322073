import { describe, expect, it } from "vitest";
import { registerOfflineWorker } from "./offlineWorker";

describe("registerOfflineWorker", () => {
  it.each([
    ["plain web page", false, true, 1],
    ["inside the host", true, true, 0],
    ["inside the host without worker support", true, false, 0],
    ["no worker support", false, false, 0],
  ])("%s", (_what, inside, can, calls) => {
    let registered = 0;
    const done = registerOfflineWorker(() => registered++, {
      insideShell: () => inside,
      canRegister: () => can,
    });
    expect(registered).toBe(calls);
    expect(done).toBe(calls === 1);
  });
});
