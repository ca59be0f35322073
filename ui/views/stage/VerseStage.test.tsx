// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Profiler } from "react";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { createReadable } from "../../model/readable";
import { firstWords } from "../../model/quran/words";
import { verseByKey, type Verse } from "../../model/quran/corpus";
import { NO_BREAK_SPACE } from "../../model/quran/words";
import { FakeMeasurer } from "../../testing/fakeMeasurer";
import type { MeasureRequest } from "./fitter";
import type { StageMeasurer } from "./measurer";
import { BASMALA_PLACEHOLDER, VerseStage, type VerseStageProps } from "./VerseStage";

class FakeStageMeasurer extends FakeMeasurer implements StageMeasurer {
  layouts = 0;
  balanced: MeasureRequest[] = [];
  constructor() {
    super((t) => t.length / 4);
  }
  balancedWidth(req: MeasureRequest) {
    this.balanced.push(req);
    return req.width - 10;
  }
  dispose() {}
}

let stageSize = { width: 416, height: 316 };
beforeEach(() => {
  stageSize = { width: 416, height: 316 };
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
    const s = this.getAttribute("data-part") === "stage" ? stageSize : { width: 0, height: 0 };
    return {
      ...s,
      x: 0,
      y: 0,
      top: 0,
      left: 0,
      right: s.width,
      bottom: s.height,
      toJSON: () => s,
    } as DOMRect;
  });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const v = (key: string) => verseByKey(key) as Verse;

function props(over: Partial<VerseStageProps> = {}): VerseStageProps {
  const verse = over.verse === undefined ? v("1:1") : over.verse;
  return {
    verse,
    displayText: verse?.text ?? null,
    isPlaying: false,
    progress: 0,
    scrollLead: 0,
    smartPageSync: false,
    fit: { readableMinPx: 30, floorPx: 18 },
    tajweed: false,
    latinAyahNumbers: false,
    wordAudioEnabled: true,
    isFragile: false,
    isMastered: false,
    isScarred: false,
    onWordAudio: vi.fn(),
    onReveal: vi.fn(),
    measurer: new FakeStageMeasurer(),
    scheduleFit: fitNow,
    ...over,
  };
}

// Fits as soon as they are asked for: these tests check what is drawn, not when.
const fitNow = (run: () => void) => (run(), () => {});

const textBox = (c: HTMLElement) => c.querySelector('[data-part="verse-text"]') as HTMLElement;

describe("VerseStage", () => {
  it("draws a fitted verse with clickable words, tajweed colours and the Arabic seal after the last word", () => {
    const p = props({ tajweed: true });
    const { container } = render(<VerseStage {...p} />);
    const box = textBox(container);
    expect(box.hasAttribute("data-pending")).toBe(false);
    expect(container.querySelector('[data-part="stage"]')!.getAttribute("data-layout")).toBe("single");
    const words = screen.getAllByRole("button", { name: "Écouter ce mot" });
    expect(words).toHaveLength(4);
    expect(words[0].getAttribute("title")).toBe("Écouter ce mot");
    fireEvent.click(words[1]);
    fireEvent.keyDown(words[2], { key: "Enter" });
    fireEvent.keyDown(words[3], { key: " " });
    expect(p.onWordAudio).toHaveBeenNthCalledWith(1, { surah: 1, ayah: 1, position: 2 });
    expect(p.onWordAudio).toHaveBeenNthCalledWith(2, { surah: 1, ayah: 1, position: 3 });
    expect(p.onWordAudio).toHaveBeenNthCalledWith(3, { surah: 1, ayah: 1, position: 4 });
    const group = container.querySelector('[data-part="seal-group"]')!;
    const last = v("1:1").text.split(" ").pop();
    expect(group.textContent).toBe(`${last} \u06DD\u0661`);
    expect(group.querySelector('[data-part="seal"]')!.hasAttribute("data-latin")).toBe(false);
    expect(container.querySelectorAll(".tajweed-silent").length).toBeGreaterThan(0);
    // The drawn text spells the verse: words and separators unchanged by colouring.
    expect(box.textContent).toBe(`${v("1:1").text} \u06DD\u0661`);
    // The box takes the balanced width computed for the shown page.
    expect(box.style.width).toBe("390px");
  });

  it("maps the basmala of 2:1 to 1:1 and its own word to 2:1", () => {
    const p = props({ verse: v("2:1") });
    render(<VerseStage {...p} />);
    const words = screen.getAllByRole("button", { name: "Écouter ce mot" });
    expect(words.map((w) => w.getAttribute("data-word"))).toEqual([
      "1:1:1",
      "1:1:2",
      "1:1:3",
      "1:1:4",
      "2:1:1",
    ]);
  });

  it("draws Latin seals as a badge and nothing clickable without word audio", () => {
    const { container } = render(
      <VerseStage {...props({ verse: v("1:7"), latinAyahNumbers: true, wordAudioEnabled: false })} />,
    );
    const seal = container.querySelector('[data-part="seal"]')!;
    expect(seal.hasAttribute("data-latin")).toBe(true);
    expect(seal.textContent).toBe("7");
    expect(screen.queryAllByRole("button")).toHaveLength(0);
  });

  it("pages a long verse: pause marks hang on their word, dots pick pages, playback turns them", () => {
    stageSize = { width: 316, height: 216 }; // a 300×200 frame
    const verse = v("2:282");
    const p = props({ verse });
    const { container, rerender } = render(<VerseStage {...p} />);
    expect(container.querySelector('[data-part="stage"]')!.getAttribute("data-layout")).toBe("paged");
    const dots = screen.getAllByRole("button", { name: /^Page \d+ sur \d+$/ });
    const n = dots.length;
    expect(n).toBeGreaterThan(2);
    expect(dots[0].getAttribute("aria-label")).toBe(`Page 1 sur ${n}`);
    expect(dots[0].getAttribute("aria-current")).toBe("true");
    // No seal before the last page.
    expect(container.querySelector('[data-part="seal"]')).toBeNull();
    for (const mark of container.querySelectorAll('[data-part="pause"]')) {
      expect(mark.getAttribute("role")).toBeNull();
      expect(mark.previousSibling?.textContent?.endsWith(NO_BREAK_SPACE)).toBe(true);
    }

    fireEvent.click(dots[n - 1]);
    expect(dots[n - 1].getAttribute("aria-current")).toBe("true");
    expect(container.querySelector('[data-part="seal"]')!.textContent).toBe("\u06DD\u0662\u0668\u0662");

    // Playing follows progress unless a page was picked; a new verse clears the pick.
    rerender(<VerseStage {...p} isPlaying progress={0} />);
    expect(screen.getAllByRole("button", { name: /^Page/ })[n - 1].getAttribute("aria-current")).toBe("true");
    rerender(<VerseStage {...p} verse={v("2:283")} displayText={v("2:283").text} isPlaying progress={0} />);
    const dots283 = screen.getAllByRole("button", { name: /^Page/ });
    expect(dots283.length).toBeGreaterThan(1);
    expect(dots283[0].getAttribute("aria-current")).toBe("true");
    rerender(<VerseStage {...p} isPlaying progress={0.55} />);
    const at = (i: number) =>
      screen.getAllByRole("button", { name: /^Page/ })[i].getAttribute("aria-current");
    expect(at(Math.floor(0.55 * n))).toBe("true");
    // Pausing keeps the page where the recitation stood.
    rerender(<VerseStage {...p} isPlaying={false} progress={0.9} />);
    expect(at(Math.floor(0.55 * n))).toBe("true");
  });

  it("follows the player's store, drawing again only when the page it shows changes", () => {
    stageSize = { width: 316, height: 216 };
    const playback = createReadable({ progress: 0 });
    let commits = 0;
    const p = props({ verse: v("2:282"), isPlaying: true, progress: playback });
    render(
      <Profiler id="stage" onRender={() => commits++}>
        <VerseStage {...p} />
      </Profiler>,
    );
    const dots = () => screen.getAllByRole("button", { name: /^Page/ });
    const n = dots().length;
    expect(n).toBeGreaterThan(2);
    const current = () => dots().findIndex((d) => d.getAttribute("aria-current") === "true");
    expect(current()).toBe(0);
    // Ten ticks inside the first page: nothing drawn.
    const before = commits;
    for (let i = 1; i <= 10; i++) act(() => playback.set({ progress: (i / 10) * (0.9 / n) }));
    expect(commits).toBe(before);
    expect(current()).toBe(0);
    // Into the middle page: drawn once, on that page.
    act(() => playback.set({ progress: 0.55 }));
    expect(commits).toBe(before + 1);
    expect(current()).toBe(Math.floor(0.55 * n));
  });

  it("fits outside render, fits the next verse ahead while playing, and then changes verse from the cache", () => {
    vi.useFakeTimers();
    const m = new FakeStageMeasurer();
    const p = props({
      verse: v("2:1"),
      measurer: m,
      scheduleFit: undefined,
      isPlaying: true,
      nextVerse: v("2:2"),
    });
    const { container, rerender } = render(<VerseStage {...p} />);
    const layoutOf = () => container.querySelector('[data-part="stage"]')!.getAttribute("data-layout");
    // The render itself measured nothing: the fit waits for its own task.
    expect(layoutOf()).toBe("pending");
    expect(m.calls).toHaveLength(0);
    act(() => void vi.runAllTimers());
    expect(layoutOf()).toBe("single");
    const ownFit = m.calls.length;
    expect(ownFit).toBeGreaterThan(0);
    act(() => void vi.runAllTimers());
    const ahead = m.calls.length;
    expect(m.calls.slice(ownFit).every((c) => c.tokens.join(" ").includes(v("2:2").text.split(" ")[0]))).toBe(
      true,
    );
    expect(ahead).toBeGreaterThan(ownFit);

    rerender(<VerseStage {...p} verse={v("2:2")} displayText={v("2:2").text} nextVerse={v("2:3")} />);
    expect(layoutOf()).toBe("single");
    expect(m.calls).toHaveLength(ahead);
    // Back to the first verse: read again, nothing measured.
    rerender(<VerseStage {...p} isPlaying={false} />);
    expect(layoutOf()).toBe("single");
    expect(m.calls).toHaveLength(ahead);
    vi.useRealTimers();
  });

  it("shows a first-words text without seal and with an inert trailing ellipsis", () => {
    const verse = v("2:255");
    const { container } = render(
      <VerseStage {...props({ verse, displayText: firstWords(verse.text, 3) })} />,
    );
    expect(container.querySelector('[data-part="seal"]')).toBeNull();
    expect(screen.getAllByRole("button", { name: "Écouter ce mot" })).toHaveLength(3);
    const spans = [...container.querySelectorAll('[data-part="word"]')];
    expect(spans[spans.length - 1].textContent).toBe("…");
    expect(spans[spans.length - 1].getAttribute("role")).toBeNull();
  });

  it("veils the verse: ornament, caption and the reveal button, without dots", () => {
    stageSize = { width: 316, height: 216 };
    const p = props({ verse: v("2:282"), displayText: null });
    const { container } = render(<VerseStage {...p} />);
    expect(container.querySelector('[data-part="verse-text"]')).toBeNull();
    expect(container.querySelector('[data-part="veil-ornament"]')!.textContent).toBe("﴿ ۝ ﴾");
    expect(screen.getByText("2. Al-Baqara · 282")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: /Révéler/ }));
    expect(p.onReveal).toHaveBeenCalledTimes(1);
    expect(screen.queryAllByRole("button", { name: /^Page/ })).toHaveLength(0);
  });

  it("shows the faint basmala placeholder without a verse: no seal, colours or clickable words", () => {
    const { container } = render(
      <VerseStage {...props({ verse: null, displayText: null, tajweed: true })} />,
    );
    const box = textBox(container);
    expect(box.hasAttribute("data-placeholder")).toBe(true);
    expect(box.textContent).toBe(BASMALA_PLACEHOLDER);
    expect(container.querySelector('[data-part="seal"], [class^=tajweed-], [role=button]')).toBeNull();
    expect(container.querySelector('[data-part="badges"]')).toBeNull();
  });

  it.each([
    [{ isFragile: true }, ["Verset fragile — F intensifier · Maj+F retirer"], false],
    [{ isMastered: true }, ["Verset maîtrisé"], false],
    [{ isMastered: true, isScarred: true }, ["Maîtrisé — historiquement difficile"], true],
    [{}, [], false],
  ])("mark badges %j", (marks, titles, scar) => {
    const { container } = render(<VerseStage {...props(marks)} />);
    expect([...container.querySelectorAll("[data-badge]")].map((b) => b.getAttribute("title"))).toEqual(
      titles,
    );
    expect(!!container.querySelector('[data-part="badge-scar"]')).toBe(scar);
  });

  it("keeps the text invisible until a frame is known, and refits when the frame changes", async () => {
    stageSize = { width: 0, height: 0 };
    let observed: ResizeObserverCallback | null = null;
    vi.stubGlobal(
      "ResizeObserver",
      class {
        constructor(cb: ResizeObserverCallback) {
          observed = cb;
        }
        observe() {}
        disconnect() {}
      },
    );
    vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => (cb(0), 1));
    const m = new FakeStageMeasurer();
    const { container } = render(<VerseStage {...props({ verse: v("2:255"), measurer: m })} />);
    // A 0×0 frame still gets the floor-size fallback layout, and no measuring.
    expect(m.calls).toHaveLength(0);
    stageSize = { width: 716, height: 516 };
    await act(async () => observed!([], {} as ResizeObserver));
    expect(m.calls.length).toBeGreaterThan(0);
    expect(m.calls.every((c) => c.width === 700)).toBe(true);
    expect(textBox(container).style.fontSize).not.toBe("18px");
    vi.unstubAllGlobals();
  });
});
