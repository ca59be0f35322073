// Colour arithmetic for the theme tokens. The embedded Chromium has no
// color-mix() over custom properties, so every mix is computed here once per
// theme and handed to CSS as a finished rgba() value.

/** Channels 0–255, alpha 0–1. */
export interface Rgba {
  r: number;
  g: number;
  b: number;
  a: number;
}

/** "#rrggbb", optionally with an opacity 0–1. */
export function hex(text: string, alpha = 1): Rgba {
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(text);
  if (!m) throw new Error(`not a #rrggbb colour: ${text}`);
  if (!(alpha >= 0 && alpha <= 1)) throw new Error(`opacity out of range: ${alpha}`);
  return { r: parseInt(m[1], 16), g: parseInt(m[2], 16), b: parseInt(m[3], 16), a: alpha };
}

export function withAlpha(c: Rgba, alpha: number): Rgba {
  return { ...c, a: Math.min(1, Math.max(0, alpha)) };
}

/**
 * `p` of `a` with the rest of `b`, as CSS color-mix(in srgb, a p, b) does it:
 * channels mixed premultiplied by their alpha, so a transparent side lends
 * no colour.
 */
export function mix(a: Rgba, p: number, b: Rgba): Rgba {
  const q = 1 - p;
  const alpha = a.a * p + b.a * q;
  if (alpha === 0) return { r: 0, g: 0, b: 0, a: 0 };
  const ch = (x: number, y: number) => (x * a.a * p + y * b.a * q) / alpha;
  return { r: ch(a.r, b.r), g: ch(a.g, b.g), b: ch(a.b, b.b), a: alpha };
}

/** What the eye sees when `top` is painted over the opaque `under`. */
export function over(top: Rgba, under: Rgba): Rgba {
  if (under.a !== 1) throw new Error("the surface underneath must be opaque");
  const ch = (x: number, y: number) => x * top.a + y * (1 - top.a);
  return { r: ch(top.r, under.r), g: ch(top.g, under.g), b: ch(top.b, under.b), a: 1 };
}

const round3 = (x: number) => Math.round(x * 1000) / 1000;

/** CSS text: #rrggbb when opaque, rgba() otherwise. */
export function css(c: Rgba): string {
  const r = Math.round(c.r);
  const g = Math.round(c.g);
  const b = Math.round(c.b);
  if (c.a >= 1) return `#${[r, g, b].map((x) => x.toString(16).padStart(2, "0")).join("")}`;
  return `rgba(${r}, ${g}, ${b}, ${round3(c.a)})`;
}

function linear(channel: number): number {
  const s = channel / 255;
  return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
}

/** Relative luminance of an opaque sRGB colour (WCAG 2). */
export function luminance(c: Rgba): number {
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

/** WCAG 2 contrast ratio of two opaque colours, 1 to 21. */
export function contrast(a: Rgba, b: Rgba): number {
  if (a.a !== 1 || b.a !== 1) throw new Error("contrast is defined for opaque colours; composite first");
  const x = luminance(a);
  const y = luminance(b);
  return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05);
}
