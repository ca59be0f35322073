// Colours of verse marks. They are the same in every theme: a heat reads the
// same on a light or a dark sheet. Heats are custom properties of the theme
// tokens; the scar dot is a mix computed per count, so its ends are here.
import type { Heat } from "../../model/study/marks";

export interface TokenPair {
  background: string;
  text: string;
}

/** Blank cells take the theme's soft background and muted text. */
export const HEAT_COLOURS: Record<Heat, TokenPair> = {
  blank: { background: "var(--bg-soft)", text: "var(--muted)" },
  fresh: { background: "var(--heat-fresh)", text: "var(--heat-fresh-ink)" },
  fading: { background: "var(--heat-fading)", text: "var(--heat-fading-ink)" },
  stale: { background: "var(--heat-stale)", text: "var(--heat-stale-ink)" },
  fragile: { background: "var(--heat-fragile)", text: "var(--heat-fragile-ink)" },
};

/** The scar dot goes from the first (many failures) to the second (few). */
export const SCAR_SEVERE = "#dc2626";
export const SCAR_MILD = "#f59e0b";
