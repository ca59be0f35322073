// The four colour themes: eleven named roles each. Every other colour of the
// interface is derived from these (tokens.ts), apart from the few fixed ones
// (marks and heat, word coverage) that are the same in every theme.
import type { Settings } from "../../model/record/studyRecord";
import { hex, type Rgba } from "./colour";

export type ThemeId = Settings["theme"];

export const ROLES = [
  "bg",
  "bg-soft",
  "bg-raise",
  "text",
  "muted",
  "accent",
  "accent-ink",
  "accent-soft",
  "stroke",
  "veil",
  "danger",
] as const;

export type Role = (typeof ROLES)[number];
export type Palette = Readonly<Record<Role, Rgba>>;

interface Theme {
  id: ThemeId;
  /** Its name in the theme choice. */
  name: string;
  dark: boolean;
  palette: Palette;
}

export const THEME_IDS = ["galaxy", "rawda", "parchemin", "contrast"] as const satisfies readonly ThemeId[];

const DEFAULT_THEME: ThemeId = "galaxy";

export const THEMES: Readonly<Record<ThemeId, Theme>> = {
  galaxy: {
    id: "galaxy",
    name: "Galaxy (nuit)",
    dark: true,
    palette: {
      bg: hex("#0a0a13"),
      "bg-soft": hex("#14141f"),
      "bg-raise": hex("#1b1b29"),
      text: hex("#edecf6"),
      muted: hex("#8d8ba3"),
      accent: hex("#8d7bf7"),
      "accent-ink": hex("#0a0a13"),
      "accent-soft": hex("#8d7bf7", 0.16),
      stroke: hex("#ffffff", 0.08),
      veil: hex("#0a0a13", 0.62),
      danger: hex("#ff7b81"),
    },
  },
  rawda: {
    id: "rawda",
    name: "Rawda (jardin)",
    dark: true,
    palette: {
      bg: hex("#081109"),
      "bg-soft": hex("#101d12"),
      "bg-raise": hex("#16271a"),
      text: hex("#eaf4ec"),
      muted: hex("#88a18d"),
      accent: hex("#58b97f"),
      "accent-ink": hex("#081109"),
      "accent-soft": hex("#58b97f", 0.16),
      stroke: hex("#ffffff", 0.07),
      veil: hex("#081109", 0.62),
      danger: hex("#ff8a7a"),
    },
  },
  parchemin: {
    id: "parchemin",
    name: "Parchemin",
    dark: false,
    palette: {
      bg: hex("#f2e9d8"),
      "bg-soft": hex("#e9ddc6"),
      "bg-raise": hex("#f8f1e4"),
      text: hex("#38301f"),
      // muted, accent and danger are darkened from #8a7c5e, #9a6b22 and
      // #b03a30 (same hue and saturation, lower lightness) just enough for
      // 4.5:1 on all three paper surfaces: the lighter ones read at 3.1–4.5:1.
      muted: hex("#6c6149"),
      accent: hex("#815a1c"),
      "accent-ink": hex("#f8f1e4"),
      "accent-soft": hex("#815a1c", 0.14),
      stroke: hex("#38301f", 0.16),
      veil: hex("#f2e9d8", 0.66),
      danger: hex("#ae392f"),
    },
  },
  contrast: {
    id: "contrast",
    name: "Onyx (contraste)",
    dark: true,
    palette: {
      bg: hex("#000000"),
      "bg-soft": hex("#0d0d0d"),
      "bg-raise": hex("#161616"),
      text: hex("#ffffff"),
      muted: hex("#bdbdbd"),
      accent: hex("#ffd54a"),
      "accent-ink": hex("#000000"),
      "accent-soft": hex("#ffd54a", 0.22),
      stroke: hex("#ffffff", 0.28),
      veil: hex("#000000", 0.72),
      danger: hex("#ff6b6b"),
    },
  },
};

/** An unknown id cannot come from the store (it loads it as the default); anything else falls back alike. */
export function themeById(id: string): Theme {
  return (THEMES as Record<string, Theme | undefined>)[id] ?? THEMES[DEFAULT_THEME];
}
