import { describe, expect, it } from "vitest";
import { contrast, hex, over, type Rgba } from "./colour";
import { ROLES, THEME_IDS, THEMES, themeById, type Palette, type Role } from "./palettes";
import { derivedColours, FIXED_COLOURS, SHARED_TOKENS, swatchOrb, themeTokens, windowTokens } from "./tokens";

const DERIVED = Object.keys(derivedColours(THEMES.galaxy.palette, true));
const COLOUR_VALUE = /^(#[0-9a-f]{6}|rgba\(\d{1,3}, \d{1,3}, \d{1,3}, (0|0?\.\d{1,3}|1)\))$/;

describe.each(THEME_IDS)("theme %s", (id) => {
  const theme = THEMES[id];
  const { properties } = themeTokens(id, 1);

  it("defines all eleven roles as colours", () => {
    expect(ROLES).toHaveLength(11);
    expect(Object.keys(theme.palette).sort()).toEqual([...ROLES].sort());
    for (const role of ROLES) expect(properties[`--${role}`], role).toMatch(COLOUR_VALUE);
  });

  it("defines every derived mix, every fixed colour and the shared tokens", () => {
    for (const name of DERIVED) expect(properties[`--${name}`], name).toMatch(COLOUR_VALUE);
    for (const name of Object.keys(FIXED_COLOURS))
      expect(properties[`--${name}`], name).toMatch(COLOUR_VALUE);
    for (const [name, value] of Object.entries(SHARED_TOKENS)) expect(properties[name]).toBe(value);
    expect(properties["--bg-window"]).toMatch(COLOUR_VALUE);
  });

  it("has its name, and keeps the opaque roles opaque", () => {
    expect(theme.name.length).toBeGreaterThan(0);
    for (const role of [
      "bg",
      "bg-soft",
      "bg-raise",
      "text",
      "muted",
      "accent",
      "accent-ink",
      "danger",
    ] as const) {
      expect(theme.palette[role].a, role).toBe(1);
    }
    for (const role of ["accent-soft", "stroke", "veil"] as const) {
      expect(theme.palette[role].a, role).toBeLessThan(1);
    }
  });
});

describe("switching theme", () => {
  it("changes every role-derived mix between any two themes", () => {
    for (const a of THEME_IDS) {
      for (const b of THEME_IDS) {
        if (a === b) continue;
        const ta = themeTokens(a, 1).properties;
        const tb = themeTokens(b, 1).properties;
        for (const name of DERIVED)
          expect(ta[`--${name}`], `${name}: ${a} vs ${b}`).not.toBe(tb[`--${name}`]);
      }
    }
  });

  it("produces the same set of properties for every theme, so none is left over from the previous one", () => {
    const names = Object.keys(themeTokens("galaxy", 1).properties).sort();
    for (const id of THEME_IDS) expect(Object.keys(themeTokens(id, 0.4).properties).sort()).toEqual(names);
  });

  it("falls back to galaxy for an id that is not a theme", () => {
    expect(themeById("neon")).toBe(THEMES.galaxy);
  });
});

describe("window opacity", () => {
  it.each([
    ["galaxy", 1, "#0a0a13"],
    ["galaxy", 0.1, "rgba(10, 10, 19, 0.1)"],
    ["parchemin", 0.55, "rgba(242, 233, 216, 0.55)"],
    ["contrast", 0.3, "rgba(0, 0, 0, 0.3)"],
  ] as const)("%s at %f paints the background as %s", (id, opacity, want) => {
    expect(windowTokens(id, opacity)["--bg-window"]).toBe(want);
  });

  it("changes nothing but the window paint", () => {
    const full = themeTokens("rawda", 1).properties;
    const faint = themeTokens("rawda", 0.2).properties;
    const changed = Object.keys(full).filter((k) => full[k] !== faint[k]);
    expect(changed.sort()).toEqual(["--bg-soft-window", "--bg-window", "--window-opacity"]);
  });
});

// Body text must reach WCAG AA (4.5:1) wherever a text role is drawn.
// Translucent fills are composited over the surface they sit on.
type Surface = { name: string; colour: (p: Palette, d: ReturnType<typeof derivedColours>) => Rgba };
const surface = (role: Role): Surface => ({ name: role, colour: (p) => p[role] });
const PLAIN: Surface[] = [surface("bg"), surface("bg-soft"), surface("bg-raise")];
const ACTIVE: Surface[] = [
  { name: "accent-soft on bg-soft", colour: (p) => over(p["accent-soft"], p["bg-soft"]) },
  { name: "accent-soft on bg-raise", colour: (p) => over(p["accent-soft"], p["bg-raise"]) },
  { name: "accent-soft-strong on bg-raise", colour: (p, d) => over(d["accent-soft-strong"], p["bg-raise"]) },
  { name: "bg-soft-hover", colour: (_p, d) => d["bg-soft-hover"] },
  { name: "bg-raise-hover", colour: (_p, d) => d["bg-raise-hover"] },
];
// The list's rows lie on the window's own paint (the theme background at full opacity).
const ROWS: Surface[] = [
  { name: "row-current on bg", colour: (p, d) => over(d["row-current"], p.bg) },
  { name: "row-hover on bg", colour: (p, d) => over(d["row-hover"], p.bg) },
];
const PAIRS: {
  text: (p: Palette, d: ReturnType<typeof derivedColours>) => Rgba;
  textName: string;
  on: Surface[];
}[] = [
  { textName: "text", text: (p) => p.text, on: [...PLAIN, ...ACTIVE, ...ROWS] },
  // Also the glosses and translations of the rows.
  { textName: "muted", text: (p) => p.muted, on: [...PLAIN, ...ROWS] },
  { textName: "accent", text: (p) => p.accent, on: PLAIN },
  {
    textName: "teal-text",
    text: (_p, d) => d["teal-text"],
    on: PLAIN,
  },
  {
    textName: "danger",
    text: (p) => p.danger,
    // Also the hover of the close button and of the "again" grade: no tint behind it,
    // since on paper even a faint red fill takes it under 4.5:1 on bg-soft.
    on: PLAIN,
  },
  {
    textName: "accent-ink",
    text: (p) => p["accent-ink"],
    on: [surface("accent"), { name: "accent-hover", colour: (_p, d) => d["accent-hover"] }],
  },
];

function contrastTable() {
  const rows: { theme: string; text: string; surface: string; ratio: number }[] = [];
  for (const id of THEME_IDS) {
    const { palette, dark } = THEMES[id];
    const d = derivedColours(palette, dark);
    for (const pair of PAIRS) {
      for (const s of pair.on) {
        rows.push({
          theme: id,
          text: pair.textName,
          surface: s.name,
          ratio: contrast(pair.text(palette, d), s.colour(palette, d)),
        });
      }
    }
  }
  return rows;
}

describe("list rows", () => {
  it.each(THEME_IDS)("%s: the row under the pointer is tinted, less than the current verse's", (id) => {
    const { palette, dark } = THEMES[id];
    const d = derivedColours(palette, dark);
    const hover = contrast(over(d["row-hover"], palette.bg), palette.bg);
    const current = contrast(over(d["row-current"], palette.bg), palette.bg);
    expect(hover).toBeGreaterThan(1.02);
    expect(hover).toBeLessThan(current);
  });
});

describe("legibility", () => {
  it.each(contrastTable())("$theme: $text on $surface reaches 4.5:1", ({ ratio }) => {
    expect(ratio).toBeGreaterThanOrEqual(4.5);
  });

  it("the table covers every theme and every text role", () => {
    const rows = contrastTable();
    expect(new Set(rows.map((r) => r.theme))).toEqual(new Set(THEME_IDS));
    expect(rows.length).toBe(THEME_IDS.length * PAIRS.reduce((n, p) => n + p.on.length, 0));
  });

  it("would catch a failing pair", () => {
    // The earlier paper muted tone, #8a7c5e, reads at about 3:1 on bg-soft.
    expect(contrast(hex("#8a7c5e"), THEMES.parchemin.palette["bg-soft"])).toBeLessThan(4.5);
  });
});

describe("theme swatches", () => {
  it.each(THEME_IDS)("%s has a radial orb built from its own colours", (id) => {
    const orb = swatchOrb(id);
    expect(orb).toMatch(/^radial-gradient\(circle at \d+% \d+%, /);
    expect(orb).toContain(themeTokens(id, 1).properties["--accent"]);
  });
});
