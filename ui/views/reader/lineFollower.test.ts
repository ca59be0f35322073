import { describe, expect, it } from "vitest";
import {
  follow,
  followerOnDisplayChange,
  followerOnVerseChange,
  verseScrollTop,
  type FollowInput,
} from "./lineFollower";
import { buildLineLayout, type LineLayout } from "./lineLayout";

/** Ten words, two per line, lines 60 px apart from top 1000, 40 px high. */
const layout: LineLayout = buildLineLayout(
  Array.from({ length: 10 }, (_, i) => ({
    index: i,
    top: 1000 + Math.floor(i / 2) * 60,
    bottom: 1040 + Math.floor(i / 2) * 60,
    height: 40,
  })),
);

const input = (o: Partial<FollowInput>): FollowInput => ({
  playing: true,
  autoScroll: true,
  progress: 0,
  scrollLead: 0,
  scrollLineStep: 1,
  cellCount: 10,
  layout: () => layout,
  scrollTop: 992,
  ...o,
});

describe("line follower", () => {
  it("verse change resets the line and waits for start only while playing with auto-scroll", () => {
    expect(followerOnVerseChange(true, true)).toEqual({ lastLine: 0, waitingForStart: true });
    expect(followerOnVerseChange(false, true)).toEqual({ lastLine: 0, waitingForStart: false });
    expect(followerOnVerseChange(true, false)).toEqual({ lastLine: 0, waitingForStart: false });
    expect(followerOnDisplayChange({ lastLine: 3, waitingForStart: true })).toEqual({
      lastLine: 0,
      waitingForStart: true,
    });
  });

  // margin = round(max(10, min(44, min(40, 60)·0.18))) = 10; threshold = max(4, min(18, 4.8)) = 4.8
  it.each<[string, Partial<FollowInput>, number, number | null, number]>([
    ["line 0 never scrolls", { progress: 0.15 }, 0, null, 0],
    ["word 2 is on line 1", { progress: 0.2 }, 0, 1050, 1],
    ["already past: no backward move", { progress: 0.2 }, 2, null, 2],
    ["lead ahead moves a word on", { progress: 0.15, scrollLead: 0.05 }, 0, 1050, 1],
    ["a sticky heading 30 px high: the line goes below it", { progress: 0.2, topInset: 30 }, 0, 1020, 1],
    ["lead behind holds it back", { progress: 0.22, scrollLead: -0.03 }, 0, null, 0],
    ["progress past 1 clamps to the last word", { progress: 1.4 }, 0, 1230, 4],
    ["within the threshold: line recorded, no scroll", { progress: 0.2, scrollTop: 1046 }, 0, null, 1],
    ["just past the threshold scrolls", { progress: 0.2, scrollTop: 1045 }, 0, 1050, 1],
    ["step 2: line 1 waits", { progress: 0.2, scrollLineStep: 2 }, 0, null, 0],
    ["step 2: line 3 scrolls to line 2", { progress: 0.6, scrollLineStep: 2 }, 0, 1110, 2],
    ["step 2: line 4", { progress: 0.8, scrollLineStep: 2 }, 2, 1230, 4],
    ["step rounds: 2.6 acts as 3", { progress: 0.7, scrollLineStep: 2.6 }, 0, 1170, 3],
    ["plain-text row never follows", { progress: 0.9, cellCount: 0 }, 0, null, 0],
    ["paused never follows", { progress: 0.9, playing: false }, 0, null, 0],
    ["auto-scroll off never follows", { progress: 0.9, autoScroll: false }, 0, null, 0],
  ])("%s", (_, o, lastLine, scrollTo, nextLine) => {
    const r = follow({ lastLine, waitingForStart: false }, input(o));
    expect(r.scrollTo).toBe(scrollTo);
    expect(r.state.lastLine).toBe(nextLine);
  });

  it("while waiting for start, progress of the previous verse is ignored", () => {
    const waiting = { lastLine: 0, waitingForStart: true };
    const stale = follow(waiting, input({ progress: 0.95 }));
    expect(stale).toEqual({ state: waiting, scrollTo: null });
    const fresh = follow(waiting, input({ progress: 0.05 }));
    expect(fresh.state).toEqual({ lastLine: 0, waitingForStart: false });
    expect(follow(fresh.state, input({ progress: 0.95 })).scrollTo).toBe(1230);
  });

  it("does not measure while nothing can move", () => {
    let asked = 0;
    const measured = () => (asked++, layout);
    follow({ lastLine: 0, waitingForStart: true }, input({ progress: 0.5, layout: measured }));
    follow({ lastLine: 0, waitingForStart: false }, input({ cellCount: 0, layout: measured }));
    expect(asked).toBe(0);
  });

  it("uses the line's own height and the gap for margin and threshold", () => {
    // Tall lines far apart: margin = min(44, min(300, 400)·0.18 = 54) = 44; threshold 18.
    const tall = buildLineLayout(
      [0, 1, 2].map((i) => ({ index: i, top: i * 400, bottom: i * 400 + 300, height: 300 })),
    );
    const r = follow(
      { lastLine: 0, waitingForStart: false },
      input({ cellCount: 3, progress: 0.5, layout: () => tall, scrollTop: 337 }),
    );
    expect(r.scrollTo).toBe(356);
    expect(
      follow(
        { lastLine: 0, waitingForStart: false },
        input({ cellCount: 3, progress: 0.5, layout: () => tall, scrollTop: 338 }),
      ).scrollTo,
    ).toBeNull();
  });

  it("scrolls a verse 8 px above its row, never below 0", () => {
    expect(verseScrollTop(500)).toBe(492);
    expect(verseScrollTop(3)).toBe(0);
    // Under a sticky heading 28 px high, 8 px below the heading.
    expect(verseScrollTop(500, 28)).toBe(464);
  });
});
