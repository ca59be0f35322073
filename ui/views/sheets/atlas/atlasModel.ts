// The mastery atlas: its texts, legend, profile names, tile tooltips and the
// drill grid's cells as drawn (scar dots and tooltips).
import { surahTitle } from "../../../model/quran/corpus";
import {
  atlasTiles,
  drillCells,
  type AtlasTile,
  type DrillCell,
  type DrillGrid,
  type Heat,
  type Marks,
  type MasteryProfile,
} from "../../../model/study/marks";
import { mixColours } from "../../theme/colourMix";
import { SCAR_MILD, SCAR_SEVERE } from "../../theme/markColours";

export const ATLAS_TITLE = "Atlas de maîtrise";
export const PROFILE_FIELD_LABEL = "Profil de maîtrise";
export const PROFILE_HELP_LABEL = "Aide sur les profils de maîtrise";
export const PROFILE_HELP = [
  "Profils = à quelle vitesse une sourate maîtrisée « refroidit » et redemande révision.",
  "• Sérénité (par défaut) : maîtrisé jusqu'à 180 j → à rafraîchir 180 j–1 an → à revoir après 1 an. Pour entretenir sans pression.",
  "• Excellence : maîtrisé jusqu'à 30 j → à rafraîchir 30–90 j → à revoir après 90 j. Pour viser le hifz complet et garder chaque sourate vive.",
].join("\n\n");
export const REVIEW_FADING_TEXT = "Réviser ce qui s'éteint";
export const WHOLE_SURAH_MASTERED_TEXT = "Toute la sourate maîtrisée";

export const MASTERY_PROFILE_LABELS: Record<MasteryProfile, string> = {
  serenity: "Sérénité",
  excellence: "Excellence",
};

export const HEAT_LEGEND: readonly { heat: Heat; label: string }[] = [
  { heat: "blank", label: " vierge" },
  { heat: "stale", label: " à revoir" },
  { heat: "fading", label: " à rafraîchir" },
  { heat: "fresh", label: " maîtrisé" },
  { heat: "fragile", label: " fragile" },
];

interface AtlasTileView extends AtlasTile {
  /** As in "2. Al-Baqara · 3/286 à revoir". */
  tooltip: string;
}

/** The 114 tiles with their tooltips and the count the atlas-wide review button shows. */
export function atlasTileViews(
  marks: Marks,
  profile: MasteryProfile,
  now: Date | number,
): { tiles: AtlasTileView[]; needsReview: number } {
  const { tiles, needsReview } = atlasTiles(marks, profile, now);
  return {
    tiles: tiles.map((t) => ({
      ...t,
      tooltip: `${surahTitle(t.surah)} · ${t.needsReview}/${t.total} à revoir`,
    })),
    needsReview,
  };
}

const MINUTE_MS = 60_000;
let lastTiles: {
  marks: Marks;
  profile: MasteryProfile;
  minute: number;
  views: ReturnType<typeof atlasTileViews>;
} | null = null;

/**
 * The tiles for these marks, kept while the marks, the profile and the minute
 * stay the same: heat moves over days, and going over every verse again on
 * each opening of the atlas is a good part of its cost.
 */
export function currentAtlasTiles(marks: Marks, profile: MasteryProfile, now: number = Date.now()) {
  const minute = Math.floor(now / MINUTE_MS);
  const last = lastTiles;
  if (
    last &&
    last.marks.fragileVerses === marks.fragileVerses &&
    last.marks.masteredVerses === marks.masteredVerses &&
    last.profile === profile &&
    last.minute === minute
  ) {
    return last.views;
  }
  const views = atlasTileViews(marks, profile, now);
  lastTiles = { marks, profile, minute, views };
  return views;
}

// ------------------------------------------------------------------ drill grid

/** The more failures, the larger and redder the dot. */
export function scarDot(count: number): { size: number; colour: string } {
  const t = Math.min(1, count / 20);
  return {
    size: 5 + Math.round(4 * t),
    colour: mixColours(SCAR_SEVERE, SCAR_MILD, Math.round(35 + 65 * t) / 100),
  };
}

interface DrillCellView extends DrillCell {
  /** Shown on mastered-looking cells of verses that were fragile before. */
  scar: { count: number; size: number; colour: string } | null;
  tooltip: string;
}

export function drillCellViews(
  grid: DrillGrid,
  marks: Marks,
  profile: MasteryProfile,
  now: Date | number,
): DrillCellView[] {
  return drillCells(grid, marks, profile, now).map((cell) => {
    const count = cell.scarCount;
    return {
      ...cell,
      scar: count > 0 ? { count, ...scarDot(count) } : null,
      tooltip:
        count > 0
          ? `Ayah ${cell.ayah} — maîtrisé, historiquement difficile (×${count})`
          : `Ayah ${cell.ayah} — clic : maîtrisé → fragile → vierge`,
    };
  });
}
