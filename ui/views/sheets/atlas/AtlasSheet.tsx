// The mastery atlas: today's review on top, then the 114 surahs coloured by
// their dominant heat; a surah opens as a grid of verses marked by clicking.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { surahTitle } from "../../../model/quran/corpus";
import {
  atlasReviewSelection,
  cycleDrillCell,
  leaveDrillGrid,
  masterWholeSurah,
  openDrillGrid,
  surahReviewSelection,
  type DrillGrid,
  type MasteryProfile,
} from "../../../model/study/marks";
import type { Selection } from "../../../model/quran/corpus";
import { Button } from "../../components/Button";
import { SelectField } from "../../components/FormFields";
import { CellGrid } from "../../components/CellGrid";
import { Icon } from "../../components/Icon";
import { Sheet } from "../../components/Sheet";
import type { SheetProps } from "../sheetProps";
import { ReviewPanel } from "../review/ReviewPanel";
import {
  ATLAS_TITLE,
  currentAtlasTiles,
  drillCellViews,
  HEAT_LEGEND,
  MASTERY_PROFILE_LABELS,
  PROFILE_FIELD_LABEL,
  PROFILE_HELP,
  PROFILE_HELP_LABEL,
  REVIEW_FADING_TEXT,
  WHOLE_SURAH_MASTERED_TEXT,
} from "./atlasModel";
import { cx } from "../../components/classNames";
import parts from "../parts.module.css";
import css from "./AtlasSheet.module.css";
import { usePaintedOnce, useStore } from "../../hooks";

const PROFILES = Object.keys(MASTERY_PROFILE_LABELS) as MasteryProfile[];
// About what a tall sheet shows at once of the atlas (under the review panel)
// and of a drill grid: the rest is drawn right after the first paint.
const ATLAS_FIRST_TILES = 60;
const DRILL_FIRST_CELLS = 160;

export function AtlasSheet({ app, onClose }: SheetProps) {
  const { store } = app;
  const fragileVerses = useStore(store.api, (s) => s.fragileVerses);
  const masteredVerses = useStore(store.api, (s) => s.masteredVerses);
  const profile = useStore(store.api, (s) => s.masteryProfile);
  const [grid, setGridState] = useState<DrillGrid | null>(null);
  // Pending clicks are written when the grid is left, whichever way it is left.
  const gridRef = useRef<DrillGrid | null>(null);
  // A surah opened from the keyboard hands the focus to its first verse.
  const [openedByKey, setOpenedByKey] = useState(false);
  const setGrid = (g: DrillGrid | null) => {
    gridRef.current = g;
    setGridState(g);
  };
  const leaveGrid = () => {
    if (gridRef.current) leaveDrillGrid(gridRef.current, store);
    setOpenedByKey(false);
    setGrid(null);
  };
  useEffect(
    () => () => {
      if (gridRef.current) leaveDrillGrid(gridRef.current, store);
      gridRef.current = null;
    },
    [store],
  );

  const marks = useMemo(() => ({ fragileVerses, masteredVerses }), [fragileVerses, masteredVerses]);
  const atlas = useMemo(() => currentAtlasTiles(marks, profile), [marks, profile]);
  const cells = useMemo(
    () => (grid ? drillCellViews(grid, marks, profile, Date.now()) : []),
    [grid, marks, profile],
  );
  const drillPainted = usePaintedOnce(grid?.surah ?? null);
  const atlasPainted = usePaintedOnce(grid === null);
  const drawnTiles = atlasPainted ? atlas.tiles : atlas.tiles.slice(0, ATLAS_FIRST_TILES);
  const drawnCells = drillPainted ? cells : cells.slice(0, DRILL_FIRST_CELLS);

  // Every review started here closes the atlas only: the passage sheet stays under it.
  const closeAtlas = () => app.overlays.closeSheet("atlas");
  const review = (s: Selection | null) => {
    if (!s) return;
    leaveGrid();
    store.choosePassage(s);
    closeAtlas();
  };

  // The sheet's body scrolls: a surah's grid starts at its top, and the atlas
  // comes back where it was left.
  const profileRow = useRef<HTMLDivElement>(null);
  const atlasScroll = useRef(0);
  const body = () => profileRow.current?.closest<HTMLElement>('[data-part="sheet-body"]') ?? null;
  const openSurah = (surah: number) => {
    atlasScroll.current = body()?.scrollTop ?? 0;
    setGrid(openDrillGrid(surah, marks));
  };
  const gridSurah = grid?.surah ?? null;
  useLayoutEffect(() => {
    const el = body();
    if (el) el.scrollTop = gridSurah === null ? atlasScroll.current : 0;
  }, [gridSurah]);
  // The atlas's first paint holds only its first tiles: the place is found again once all are drawn.
  useLayoutEffect(() => {
    const el = body();
    if (el && gridSurah === null && atlasPainted) el.scrollTop = atlasScroll.current;
  }, [gridSurah, atlasPainted]);
  const cycleVerse = (ayah: number) => {
    if (grid) setGrid(cycleDrillCell(grid, ayah));
  };

  const heading = grid ? (
    <Button icon="arrowLeft" variant="quiet" className={css.back} data-part="back" onClick={leaveGrid}>
      {surahTitle(grid.surah)}
    </Button>
  ) : undefined;

  const surahReview = grid
    ? surahReviewSelection(grid.surah, marks, profile, Date.now(), grid.ayahCount)
    : null;

  return (
    <Sheet
      open
      onClose={onClose}
      title={grid ? surahTitle(grid.surah) : ATLAS_TITLE}
      heading={heading}
      width={640}
      name="atlas"
      onEscapeKeyDown={(e) => {
        e.preventDefault();
        app.controller.onEscape();
      }}
      footer={
        <div className={css.atlasFoot}>
          <ul className={css.legend} aria-label="Légende">
            {HEAT_LEGEND.map(({ heat, label }) => (
              <li key={heat}>
                <span className={css.legendSwatch} data-heat={heat} />
                {label}
              </li>
            ))}
          </ul>
          {grid ? (
            <div className={cx(parts.formRow, css.atlasActions)}>
              <Button icon="leaf" onClick={() => setGrid(masterWholeSurah(grid, store))}>
                {WHOLE_SURAH_MASTERED_TEXT}
              </Button>
              <Button variant="primary" disabled={!surahReview} onClick={() => review(surahReview)}>
                {REVIEW_FADING_TEXT}
              </Button>
            </div>
          ) : (
            <Button
              variant="primary"
              disabled={atlas.needsReview === 0}
              onClick={() => review(atlasReviewSelection(marks, profile, Date.now()))}
            >
              {`${REVIEW_FADING_TEXT} (${atlas.needsReview})`}
            </Button>
          )}
        </div>
      }
    >
      <div className={cx(parts.formRow, css.profile)} ref={profileRow}>
        <SelectField
          inline
          label={PROFILE_FIELD_LABEL}
          value={profile}
          choices={PROFILES.map((p) => ({ value: p, label: MASTERY_PROFILE_LABELS[p] }))}
          onChange={(v) => store.update({ masteryProfile: v as MasteryProfile })}
        />
        <span
          className={css.helpMark}
          role="img"
          tabIndex={0}
          aria-label={PROFILE_HELP_LABEL}
          title={PROFILE_HELP}
        >
          <Icon name="circleHelp" size={15} />
        </span>
      </div>
      {grid ? (
        <CellGrid
          className={css.drill}
          part="drill"
          label={surahTitle(grid.surah)}
          count={drawnCells.length}
          focusOnMount={openedByKey}
          onActivate={(i) => cycleVerse(drawnCells[i].ayah)}
        >
          {(i, cell) => {
            const c = drawnCells[i];
            return (
              <span
                key={c.ayah}
                {...cell}
                role="button"
                className={css.drillCell}
                data-part="drill-cell"
                data-heat={c.heat}
                title={c.tooltip}
                onClick={() => cycleVerse(c.ayah)}
              >
                {c.ayah}
                {c.scar && (
                  <span
                    className={css.scar}
                    style={{ width: c.scar.size, height: c.scar.size, background: c.scar.colour }}
                  />
                )}
              </span>
            );
          }}
        </CellGrid>
      ) : (
        <>
          <ReviewPanel
            store={store}
            onStart={(keys) => {
              store.startReview(keys);
              closeAtlas();
            }}
          />
          <CellGrid
            className={css.atlasGrid}
            part="atlas-grid"
            label={ATLAS_TITLE}
            count={drawnTiles.length}
            onActivate={(i) => {
              setOpenedByKey(true);
              openSurah(drawnTiles[i].surah);
            }}
          >
            {(i, cell) => {
              const t = drawnTiles[i];
              return (
                <span
                  key={t.surah}
                  {...cell}
                  role="button"
                  className={css.tile}
                  data-part="tile"
                  data-heat={t.dominant}
                  title={t.tooltip}
                  aria-label={t.tooltip}
                  onClick={() => openSurah(t.surah)}
                >
                  {t.surah}
                  {t.hasFragile && <span className={css.tileDot} />}
                </span>
              );
            }}
          </CellGrid>
        </>
      )}
    </Sheet>
  );
}
