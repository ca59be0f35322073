// Timing helper shared by the bundled benchmarks: warm-up, then the median of N runs.
export interface BenchResult {
  name: string;
  runs: number;
  medianMs: number;
  minMs: number;
  maxMs: number;
  /** A figure from the result, so the work cannot be skipped and can be checked. */
  check: number;
}

export function measure(name: string, runs: number, fn: () => number, warmUp = 5): BenchResult {
  let check = 0;
  for (let i = 0; i < warmUp; i++) check = fn();
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    check = fn();
    times.push(performance.now() - t0);
  }
  times.sort((a, b) => a - b);
  const mid = times.length >> 1;
  const median = times.length % 2 ? times[mid] : (times[mid - 1] + times[mid]) / 2;
  return { name, runs, medianMs: median, minMs: times[0], maxMs: times[times.length - 1], check };
}

/** As measure, for work that ends in a promise (each run awaited before the next starts). */
export async function measureAsync(
  name: string,
  runs: number,
  fn: () => Promise<number>,
  warmUp = 5,
): Promise<BenchResult> {
  let check = 0;
  for (let i = 0; i < warmUp; i++) check = await fn();
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    check = await fn();
    times.push(performance.now() - t0);
  }
  times.sort((a, b) => a - b);
  const mid = times.length >> 1;
  const median = times.length % 2 ? times[mid] : (times[mid - 1] + times[mid]) / 2;
  return { name, runs, medianMs: median, minMs: times[0], maxMs: times[times.length - 1], check };
}
