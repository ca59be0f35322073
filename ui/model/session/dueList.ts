// Today's due list, computed again only when the schedule, its switch, its
// daily cap or the local day changes. A timer at local midnight tells the
// screen that the day turned, so the due count never goes stale overnight.
import { localDay } from "../quran/days";
import type { Settings, SrsRecord } from "../record/studyRecord";

type DueQuery = (srs: Record<string, SrsRecord>, today: string, cap: number) => string[];

interface DueList {
  keys(s: Pick<Settings, "srs" | "srsEnabled" | "srsDailyCap">): readonly string[];
  dispose(): void;
}

/** Milliseconds from `now` until just after the next local midnight. */
export function msUntilNextLocalDay(now: Date): number {
  const next = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 0, 0, 0, 50);
  return Math.max(50, next.getTime() - now.getTime());
}

export function createDueList(
  query: DueQuery | undefined,
  onDayChange: () => void,
  today: () => string = () => localDay(),
): DueList {
  let cache: { srs: unknown; cap: number; day: string; keys: readonly string[] } | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;

  // Re-armed every night; a suspended machine wakes late, which only delays the refresh.
  function arm() {
    timer = setTimeout(() => {
      timer = null;
      cache = null;
      onDayChange();
      arm();
    }, msUntilNextLocalDay(new Date()));
  }
  arm();

  return {
    keys(s) {
      if (!s.srsEnabled || !query) return [];
      const day = today();
      if (cache && cache.srs === s.srs && cache.cap === s.srsDailyCap && cache.day === day) return cache.keys;
      const keys = query(s.srs, day, s.srsDailyCap);
      cache = { srs: s.srs, cap: s.srsDailyCap, day, keys };
      return keys;
    },
    dispose() {
      if (timer !== null) clearTimeout(timer);
      timer = null;
    },
  };
}
