// The window's size tier, with hysteresis on the way up, and a scheduler
// that coalesces resize notifications into one recomputation per frame.

export type SizeTier = "micro" | "compact" | "normal" | "large";

const TIER_RANK: Readonly<Record<SizeTier, number>> = { micro: 0, compact: 1, normal: 2, large: 3 };

/** Growing past a threshold must clear it by this many pixels. */
const TIER_HYSTERESIS_PX = 24;

export function plainTier(width: number, height: number): SizeTier {
  if (width < 520 || height < 260) return "micro";
  if (width < 760 || height < 460) return "compact";
  if (width < 1100 || height < 700) return "normal";
  return "large";
}

/** The tier after a resize; `previous` null means the first value (no hysteresis). */
export function nextTier(previous: SizeTier | null, width: number, height: number): SizeTier {
  const plain = plainTier(width, height);
  if (previous === null || TIER_RANK[plain] <= TIER_RANK[previous]) return plain;
  const damped = plainTier(width - TIER_HYSTERESIS_PX, height - TIER_HYSTERESIS_PX);
  return TIER_RANK[damped] > TIER_RANK[previous] ? damped : previous;
}

export interface FrameClock {
  request(run: () => void): number;
  cancel(handle: number): void;
}

const browserFrameClock: FrameClock = {
  request: (run) => requestAnimationFrame(run),
  cancel: (handle) => cancelAnimationFrame(handle),
};

interface FrameCoalescer {
  /** Asks for one run at the next frame; repeated asks before it collapse. */
  schedule(): void;
  cancel(): void;
}

/** Runs `work` at most once per displayed frame, however often it is scheduled. */
export function coalesceToFrames(work: () => void, clock: FrameClock = browserFrameClock): FrameCoalescer {
  let handle: number | null = null;
  return {
    schedule() {
      if (handle !== null) return;
      handle = clock.request(() => {
        handle = null;
        work();
      });
    },
    cancel() {
      if (handle !== null) clock.cancel(handle);
      handle = null;
    },
  };
}

interface TierTracker {
  readonly tier: SizeTier;
  /** A size change happened; the tier is recomputed at the next frame. */
  resized(): void;
  dispose(): void;
}

/**
 * Holds the current tier of a box whose size `read` gives. The first value is
 * computed at once; later ones once per frame after `resized`.
 */
export function createTierTracker(
  read: () => { width: number; height: number },
  onChange: (tier: SizeTier) => void,
  clock: FrameClock = browserFrameClock,
): TierTracker {
  let last = read();
  let tier = nextTier(null, last.width, last.height);
  const frame = coalesceToFrames(() => {
    const { width, height } = read();
    // The damping is for a border dragged to and fro; a jump (a restored or
    // maximised window) takes the tier of its new size.
    const jumped =
      Math.abs(width - last.width) > TIER_HYSTERESIS_PX ||
      Math.abs(height - last.height) > TIER_HYSTERESIS_PX;
    last = { width, height };
    const next = nextTier(jumped ? null : tier, width, height);
    if (next !== tier) {
      tier = next;
      onChange(tier);
    }
  }, clock);
  return {
    get tier() {
      return tier;
    },
    resized: () => frame.schedule(),
    dispose: () => frame.cancel(),
  };
}
