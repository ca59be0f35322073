// Every CSS custom property of the interface, computed from a theme's roles.
// Component stylesheets only read these; none defines a colour of its own.
import { css, hex, mix, over, withAlpha, type Rgba } from "./colour";
import { QURAN_FONT_FAMILY } from "../text/quranFont";
import { ROLES, themeById, type Palette, type ThemeId } from "./palettes";

const WHITE = hex("#ffffff");
const BLACK = hex("#000000");

/** Colours that stay the same in every theme. */
export const FIXED_COLOURS = {
  "heat-fresh": hex("#10b981"),
  "heat-fresh-ink": hex("#04241a"),
  "heat-fading": hex("#f4d320"),
  "heat-fading-ink": hex("#3a2e08"),
  "heat-stale": hex("#e2622a"),
  "heat-stale-ink": WHITE,
  "heat-fragile": hex("#e23a55"),
  "heat-fragile-ink": WHITE,
  /** Word coverage, in place of the accent. */
  teal: hex("#38b6c9"),
  "teal-soft": hex("#38b6c9", 0.16),
} as const satisfies Record<string, Rgba>;

/**
 * Colours mixed from the roles. Each is named for what it paints, so a
 * surface that needs a new shade adds it here and every theme gets it.
 */
export function derivedColours(p: Palette, dark: boolean) {
  const accent = p.accent;
  return {
    /** Hover of neutral controls on the sunken and raised surfaces. */
    "bg-soft-hover": over(withAlpha(p.text, 0.06), p["bg-soft"]),
    "bg-raise-hover": over(withAlpha(p.text, 0.06), p["bg-raise"]),
    /** The interlinear list's rows: the current verse's tint (light on paper, where the glosses must stay legible on it), and a fainter one under the pointer. */
    "row-current": withAlpha(accent, dark ? 0.1 : 0.06),
    "row-hover": withAlpha(p.text, 0.035),
    /** Primary buttons under the pointer: the accent moved towards the text. */
    "accent-hover": mix(accent, 0.85, p.text),
    /** Active and hovered together. */
    "accent-soft-strong": withAlpha(accent, Math.min(1, p["accent-soft"].a * 2)),
    /** Outlines of accent-marked controls (coverage pills, focused fields). */
    "accent-stroke": mix(accent, 0.45, p.stroke),
    /** Outlines that must be seen: fields, hovered outlines. */
    "stroke-strong": withAlpha(p.stroke, Math.min(1, p.stroke.a * 2)),
    "danger-stroke": mix(p.danger, 0.45, p.stroke),
    /** The faintest tint of the text: empty activity cells. */
    "text-faint": withAlpha(p.text, 0.08),
    "accent-30": withAlpha(accent, 0.3),
    "accent-55": withAlpha(accent, 0.55),
    "accent-80": withAlpha(accent, 0.8),
    /** The veil's colour fully transparent: where a veil gradient ends. */
    "veil-clear": withAlpha(p.veil, 0),
    /** Drop shadow of sheets and cards: a deeper shade on dark themes, brown ink on paper. */
    shadow: dark ? withAlpha(mix(p.bg, 0.5, BLACK), 0.55) : withAlpha(p.text, 0.18),
    "focus-ring": accent,
    "teal-stroke": mix(FIXED_COLOURS.teal, 0.45, p.stroke),
    /** Word coverage as text: the teal towards the ink, far enough on paper to read. */
    "teal-text": mix(FIXED_COLOURS.teal, dark ? 0.85 : 0.35, p.text),
    // The ambient decor's lights.
    "decor-glow-core": withAlpha(accent, 0.42),
    "decor-glow-mid": withAlpha(accent, 0.14),
    "decor-corner": withAlpha(accent, 0.3),
    "decor-frame": withAlpha(accent, 0.2),
    "decor-horizon-start": withAlpha(accent, 0.55),
    "decor-horizon-end": withAlpha(accent, 0.12),
    "decor-clear": withAlpha(accent, 0),
  } satisfies Record<string, Rgba>;
}

/** The same in every theme. */
export const SHARED_TOKENS = {
  "--font-quran": QURAN_FONT_FAMILY,
  "--quran-line-height": "2",
  "--font-ui": '"Segoe UI", system-ui, sans-serif',
  "--bar-height": "38px",
  "--stage-padding": "18px",
  /** The minimalist display and the smallest size tier. */
  "--stage-padding-compact": "8px",
  "--radius": "12px",
} as const;

/** The window's own paint: the theme background at the window opacity. */
export function windowTokens(themeId: ThemeId, opacity: number): Record<string, string> {
  const p = themeById(themeId).palette;
  const alpha = Math.min(1, Math.max(0, opacity));
  return {
    "--window-opacity": String(alpha),
    "--bg-window": css(withAlpha(p.bg, p.bg.a * alpha)),
    "--bg-soft-window": css(withAlpha(p["bg-soft"], p["bg-soft"].a * alpha)),
  };
}

interface ThemeTokens {
  /** "--name" → CSS value, for the document root. */
  properties: Record<string, string>;
  colorScheme: "dark" | "light";
}

/** Every custom property for one theme and window opacity. */
export function themeTokens(themeId: ThemeId, opacity: number): ThemeTokens {
  const theme = themeById(themeId);
  const properties: Record<string, string> = {};
  for (const role of ROLES) properties[`--${role}`] = css(theme.palette[role]);
  for (const [name, colour] of Object.entries(derivedColours(theme.palette, theme.dark))) {
    properties[`--${name}`] = css(colour);
  }
  for (const [name, colour] of Object.entries(FIXED_COLOURS)) properties[`--${name}`] = css(colour);
  Object.assign(properties, SHARED_TOKENS, windowTokens(theme.id, opacity));
  return { properties, colorScheme: theme.dark ? "dark" : "light" };
}

/** The round swatch of a theme in the theme choice, from its background B and accent A. */
export function swatchOrb(themeId: ThemeId): string {
  const { palette } = themeById(themeId);
  const a = palette.accent;
  const b = palette.bg;
  if (themeId === "contrast") {
    return `radial-gradient(circle at 38% 32%, ${css(a)} 0%, ${css(mix(a, 0.55, b))} 24%, ${css(b)} 60%)`;
  }
  return `radial-gradient(circle at 34% 28%, ${css(mix(a, 0.6, WHITE))} 0%, ${css(a)} 46%, ${css(mix(a, 0.5, b))} 100%)`;
}
