// The glow's slow breathing: a 9-second swell. The swell is a second copy of
// the glow, drawn once a little larger, whose opacity alone changes, and only
// once a second: each step moves the light by far less than the eye notices,
// and each one costs a composition of the lit band (a change of opacity is the
// cheapest there is: nothing is drawn again).
export const BREATH_PERIOD_MS = 9000;
export const BREATH_STEPS_PER_SECOND = 1;
/** The swell layer's opacity at the height of the breath. */
export const SWELL_PEAK = 0.12;
/**
 * The least opacity while breathing: a layer at opacity 0 is dropped by the
 * engine and painted again when it comes back, once a cycle. Invisible.
 */
export const SWELL_FLOOR = 0.001;

/** How far into the breath at a time into its cycle: 0 at rest, 1 halfway, eased both ways. */
export function breathAt(ms: number): number {
  const t = (((ms % BREATH_PERIOD_MS) + BREATH_PERIOD_MS) % BREATH_PERIOD_MS) / BREATH_PERIOD_MS;
  return (1 - Math.cos(2 * Math.PI * t)) / 2;
}

interface BreathDeps {
  now?: () => number;
  setInterval?: (fn: () => void, ms: number) => unknown;
  clearInterval?: (id: unknown) => void;
}

/** Draws the breath (0–1) through `draw` until the returned stop, which draws `null`: at rest. */
export function startBreath(draw: (breath: number | null) => void, deps: BreathDeps = {}): () => void {
  const now = deps.now ?? (() => performance.now());
  const set = deps.setInterval ?? ((fn, ms) => setInterval(fn, ms));
  const clear = deps.clearInterval ?? ((id) => clearInterval(id as ReturnType<typeof setInterval>));
  const from = now();
  const step = () => draw(breathAt(now() - from));
  step();
  const timer = set(step, 1000 / BREATH_STEPS_PER_SECOND);
  return () => {
    clear(timer);
    draw(null);
  };
}
