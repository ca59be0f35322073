import { describe, expect, it } from "vitest";
import { msUntilNextLocalDay } from "./dueList";

describe("next local day", () => {
  it.each<[string, Date, number]>([
    ["half a minute before midnight", new Date(2026, 0, 1, 23, 59, 30), 30_050],
    ["just after midnight: a whole day", new Date(2026, 0, 2, 0, 0, 0, 100), 86_400_000 - 50],
    ["noon", new Date(2026, 5, 1, 12, 0, 0), 12 * 3_600_000 + 50],
  ])("%s", (_, now, ms) => {
    // None of these days changes the clock for daylight saving.
    expect(msUntilNextLocalDay(now)).toBe(ms);
  });
});
