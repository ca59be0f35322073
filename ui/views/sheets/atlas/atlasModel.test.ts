import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { cycleDrillCell, HEAT_ORDER, openDrillGrid, type Marks } from "../../../model/study/marks";
import { THEMES } from "../../theme/palettes";
import { themeTokens } from "../../theme/tokens";
import { atlasTileViews, currentAtlasTiles, drillCellViews, scarDot } from "./atlasModel";

const NOW = Date.UTC(2026, 5, 1, 12);
const DAY = 86_400_000;
const ago = (days: number) => new Date(NOW - days * DAY).toISOString();

function marks(
  fragile: Record<string, [days: number, count: number]> = {},
  mastered: Record<string, number> = {},
): Marks {
  return {
    fragileVerses: Object.fromEntries(
      Object.entries(fragile).map(([k, [d, count]]) => [k, { markedAt: ago(d), count }]),
    ),
    masteredVerses: Object.fromEntries(Object.entries(mastered).map(([k, d]) => [k, { masteredAt: ago(d) }])),
  };
}

describe("atlas tiles", () => {
  it("names each tile's surah and what in it needs review", () => {
    const m = marks({ "2:7": [1, 1] }, { "2:1": 400, "2:2": 200, "2:3": 1, "114:6": 500 });
    const { tiles, needsReview } = atlasTileViews(m, "serenity", NOW);
    expect(tiles).toHaveLength(114);
    expect(tiles[1]).toMatchObject({ surah: 2, needsReview: 3, tooltip: "2. Al-Baqara · 3/286 à revoir" });
    expect(tiles[0]).toMatchObject({ dominant: "blank", tooltip: "1. Al-Faatiha · 0/7 à revoir" });
    expect(tiles[113].tooltip).toBe("114. An-Naas · 1/6 à revoir");
    expect(needsReview).toBe(4);
  });
});

describe("drill grid cells", () => {
  it("draws a scar dot and its tooltip on mastered-looking cells of once-fragile verses", () => {
    const m = marks({ "112:2": [300, 4], "112:4": [1, 10] }, { "112:1": 200, "112:2": 100 });
    let grid = cycleDrillCell(openDrillGrid(112, m), 3);
    let cells = drillCellViews(grid, m, "serenity", NOW);
    expect(cells.map((c) => c.heat)).toEqual(["fading", "fresh", "fresh", "fragile"]);
    expect(cells[1].scar).toEqual({ count: 4, size: 6, colour: scarDot(4).colour });
    expect(cells[1].tooltip).toBe("Ayah 2 — maîtrisé, historiquement difficile (×4)");
    expect(cells.map((c) => c.scar === null)).toEqual([true, false, true, true]);
    expect(cells[0].tooltip).toBe("Ayah 1 — clic : maîtrisé → fragile → vierge");
    expect(cells[3].tooltip).toBe("Ayah 4 — clic : maîtrisé → fragile → vierge");
    grid = cycleDrillCell(cycleDrillCell(grid, 4), 1);
    cells = drillCellViews(grid, m, "serenity", NOW);
    expect(cells[3]).toMatchObject({ heat: "blank", scar: null });
  });

  it.each<[number, number, string]>([
    [1, 5, "#ec7015"],
    [10, 7, "#e44c1d"],
    [20, 9, "#dc2626"],
    [500, 9, "#dc2626"],
  ])("a scar of %i failures is a %i px dot of %s", (count, size, colour) => {
    expect(scarDot(count)).toEqual({ size, colour });
  });
});

describe("heat colours", () => {
  const css = readFileSync(new URL("./AtlasSheet.module.css", import.meta.url), "utf8");
  /** The background and text of each `[data-heat="…"]` rule, as custom property names. */
  const rule = (heat: string) => {
    const body = new RegExp(`\\[data-heat="${heat}"\\]\\s*\\{([^}]*)\\}`).exec(css)?.[1] ?? "";
    const prop = (name: string) => new RegExp(`(?:^|;)\\s*${name}:\\s*var\\((--[\\w-]+)\\)`).exec(body)?.[1];
    return { background: prop("background"), text: prop("color") };
  };

  it.each(Object.values(THEMES).map((t) => t.id))(
    "every heat has a background and a text colour the %s theme defines",
    (themeId) => {
      const defined = new Set(Object.keys(themeTokens(themeId, 1).properties));
      for (const heat of Object.keys(HEAT_ORDER)) {
        const { background, text } = rule(heat);
        for (const name of [background, text]) {
          expect(name, `${heat} rule`).toBeDefined();
          expect(defined.has(name!), `${heat}: ${name} defined`).toBe(true);
        }
      }
    },
  );

  it("gives each marked heat a colour of its own", () => {
    const marked = Object.keys(HEAT_ORDER).filter((h) => h !== "blank");
    expect(new Set(marked.map((h) => rule(h).background)).size).toBe(marked.length);
  });
});

describe("atlas tiles kept between openings", () => {
  it("reuses the tiles for the same marks within a minute, and works them out again otherwise", () => {
    const m = marks({ "2:5": [1, 2] }, { "1:1": 3 });
    const first = currentAtlasTiles(m, "serenity", NOW);
    expect(currentAtlasTiles({ ...m }, "serenity", NOW + 59_000)).toBe(first);
    expect(first).toEqual(atlasTileViews(m, "serenity", NOW));
    const later = currentAtlasTiles(m, "serenity", NOW + 61_000);
    expect(later).not.toBe(first);
    const changed = marks({ "2:5": [1, 2], "2:6": [1, 1] }, { "1:1": 3 });
    const after = currentAtlasTiles(changed, "serenity", NOW + 61_000);
    expect(after).not.toBe(later);
    expect(after.tiles[1].needsReview).toBe(first.tiles[1].needsReview + 1);
    expect(currentAtlasTiles(changed, "excellence", NOW + 61_000)).not.toBe(after);
  });
});
