// The fragile board: three figures, the intensity legend, then one row per
// fragile verse, the most often marked first.
import { useMemo } from "react";
import type { Selection } from "../../../model/quran/corpus";
import type { FragileMark } from "../../../model/record/studyRecord";
import { Button } from "../../components/Button";
import { fragileBoard, NO_FRAGILE_TEXT, PASSAGE_TEXTS as T } from "./passageSheetModel";
import parts from "../parts.module.css";
import css from "./FragileBoardView.module.css";

const LEVELS = [1, 2, 3, 4, 5] as const;

export function FragileBoardView({
  fragile,
  onReview,
  onRemove,
}: {
  fragile: Readonly<Record<string, FragileMark>>;
  onReview(s: Selection): void;
  onRemove(key: string): void;
}) {
  const board = useMemo(() => fragileBoard(fragile), [fragile]);
  if (board.rows.length === 0) {
    return (
      <p className={parts.empty}>
        {NO_FRAGILE_TEXT[0]}
        <kbd className={parts.kbd}>{NO_FRAGILE_TEXT[1]}</kbd>
        {NO_FRAGILE_TEXT[2]}
      </p>
    );
  }
  return (
    <div className={css.board}>
      <dl className={css.figures} data-part="figures">
        <div>
          <dd>{board.verseCount}</dd>
          <dt>{T.boardVerses}</dt>
        </div>
        <div>
          <dd>{board.totalCount}</dd>
          <dt>
            {T.boardTimes} <kbd className={parts.kbd}>F</kbd>
          </dt>
        </div>
        <div>
          <dd>{board.topAyah}</dd>
          <dt>{T.boardTopAyah}</dt>
        </div>
      </dl>
      <div className={css.boardLegend} aria-hidden="true">
        <span>{T.legendLess}</span>
        {LEVELS.map((l) => (
          <span key={l} className={css.levelCell} data-level={l} />
        ))}
        <span>{T.legendMore}</span>
      </div>
      <ul className={parts.plainList} data-part="board-rows">
        {board.rows.map((r) => (
          <li key={r.key} className={parts.listRow} data-key={r.key}>
            <span className={css.boardLabel}>{r.label}</span>
            <span className={css.boardTrack}>
              <span
                className={css.boardBar}
                data-level={r.level}
                style={{ width: `${Math.max(4, r.share * 100)}%` }}
              />
            </span>
            <span className={css.boardCount}>×{r.count}</span>
            <Button variant="quiet" onClick={() => onReview(r.selection)}>
              {T.reviewVerse}
            </Button>
            <Button icon="x" variant="quiet" danger title={T.removeFragile} onClick={() => onRemove(r.key)} />
          </li>
        ))}
      </ul>
    </div>
  );
}
