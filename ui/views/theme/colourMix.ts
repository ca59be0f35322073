// Colour mixes are computed here: the embedded Chromium has no color-mix().
const hex2 = (n: number) => Math.round(n).toString(16).padStart(2, "0");

/** Mixes two #rrggbb colours, `share` (0–1) of the first. */
export function mixColours(first: string, second: string, share: number): string {
  const channel = (c: string, i: number) => Number.parseInt(c.slice(1 + 2 * i, 3 + 2 * i), 16);
  let out = "#";
  for (let i = 0; i < 3; i++) out += hex2(channel(first, i) * share + channel(second, i) * (1 - share));
  return out;
}
