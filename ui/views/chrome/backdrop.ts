// The session view's backdrop: the theme's background colour with the
// opacity setting as its alpha. Only this layer is translucent.

export const DEFAULT_BACKGROUND = "#0a0a13";

export function backdropColour(hex: string, opacity: number): string {
  const m = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(hex.trim());
  const [r, g, b] = m ? [m[1], m[2], m[3]].map((x) => parseInt(x, 16)) : [10, 10, 19];
  const a = Math.min(1, Math.max(0, Number.isFinite(opacity) ? opacity : 1));
  return `rgba(${r}, ${g}, ${b}, ${Number(a.toFixed(3))})`;
}
