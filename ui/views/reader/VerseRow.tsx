// One verse of the interlinear list: gutter with the mark buttons, the Arabic
// line (word cells when the word-by-word entry exists), the translation line.
import { cx } from "../components/classNames";
import css from "./VerseRow.module.css";
import { memo, type KeyboardEvent, type MouseEvent } from "react";
import type { Verse, WordRef } from "../../model/quran/corpus";
import type { FragileMark, Language, MasteredMark } from "../../model/record/studyRecord";
import { verseMarkState } from "../../model/study/marks";
import { ChromeIcon } from "../chrome/ChromeIcon";
import { TAJWEED_COLORS } from "../text/tajweed";
import { flameButton, flameClick, leafButton, leafClick, type MarkAction } from "./rowModel";
import { glossOf, translationOf, type VerseContent } from "./verseContent";
import { wordSegments } from "./wordCells";

export interface RowDisplay {
  wordByWord: boolean;
  translation: boolean;
  tajweed: boolean;
  wordAudio: boolean;
  glossLang: Language;
  translationLang: Language;
}

export interface RowActions {
  select(key: string): void;
  mark(action: MarkAction, key: string): void;
  word(ref: WordRef): void;
}

export interface VerseRowProps {
  verse: Verse;
  current: boolean;
  fragile: FragileMark | undefined;
  mastered: MasteredMark | undefined;
  entry: VerseContent | undefined;
  display: RowDisplay;
  actions: RowActions;
}

function WordCell(p: {
  verse: Verse;
  entry: VerseContent;
  i: number;
  display: RowDisplay;
  actions: RowActions;
}) {
  const { verse, entry, i, display } = p;
  const word = entry.w[i];
  const arabic = display.tajweed
    ? wordSegments(entry.w, i).map((s, k) =>
        s.cls ? (
          <span key={k} className={s.cls} style={TAJWEED_COLORS[s.cls]}>
            {s.text}
          </span>
        ) : (
          s.text
        ),
      )
    : word.ar;
  const body = (
    <>
      <span className={css.cellAr} data-part="word-arabic">
        {arabic}
      </span>
      {display.wordByWord && (
        <span className={css.gloss} data-part="gloss">
          {glossOf(word, display.glossLang)}
        </span>
      )}
    </>
  );
  if (!display.wordAudio) {
    return (
      <span className={css.cell} data-cell={i}>
        {body}
      </span>
    );
  }
  const play = () => p.actions.word({ surah: verse.surahNumber, ayah: verse.ayahNumber, position: i + 1 });
  return (
    <span
      className={cx(css.cell, css.cellAudio)}
      data-cell={i}
      role="button"
      tabIndex={0}
      title="Écouter ce mot"
      aria-label="Écouter ce mot"
      onClick={(e) => {
        e.stopPropagation();
        play();
      }}
      onKeyDown={(e) => {
        if (e.key !== "Enter" && e.key !== " ") return;
        e.preventDefault();
        e.stopPropagation();
        play();
      }}
    >
      {body}
    </span>
  );
}

export const VerseRow = memo(function VerseRow(p: VerseRowProps) {
  const { verse, entry, display, actions } = p;
  const key = verse.verseKey;
  const marks = verseMarkState(key, {
    fragileVerses: p.fragile ? { [key]: p.fragile } : {},
    masteredVerses: p.mastered ? { [key]: p.mastered } : {},
  });
  const flame = flameButton(marks);
  const leaf = leafButton(marks);
  const words = entry?.w ?? [];
  const translation = display.translation ? translationOf(entry, display.translationLang) : null;
  const onMark = (pick: (shift: boolean) => MarkAction) => (e: MouseEvent) => {
    e.stopPropagation();
    actions.mark(pick(e.shiftKey), key);
  };
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === "Enter" && e.target === e.currentTarget) {
      e.preventDefault();
      actions.select(key);
    }
  };
  return (
    <div
      className={css.verseRow}
      role="listitem"
      tabIndex={0}
      data-verse-key={key}
      data-current={p.current || undefined}
      aria-current={p.current ? "true" : undefined}
      aria-label={`Verset ${verse.ayahNumber}`}
      onClick={() => actions.select(key)}
      onKeyDown={onKeyDown}
    >
      <div className={css.gutter}>
        <span className={css.ayahNumber} data-part="ayah-number">
          {verse.ayahNumber}
        </span>
        <button
          type="button"
          className={css.flame}
          data-mark="flame"
          title={flame.title}
          aria-label={flame.title}
          aria-pressed={flame.on}
          data-on={flame.on || undefined}
          onClick={onMark(flameClick)}
        >
          <ChromeIcon name="flame" size={14} />
          {flame.count !== null && <span className={css.flameCount}>{flame.count}</span>}
        </button>
        <button
          type="button"
          className={css.leaf}
          data-mark="leaf"
          title={leaf.title}
          aria-label={leaf.title}
          aria-pressed={leaf.on}
          data-on={leaf.on || undefined}
          onClick={onMark(leafClick)}
        >
          <ChromeIcon name="leaf" size={14} />
          {leaf.scar && <span className={css.scarDot} />}
        </button>
      </div>
      <div className={css.rowBody}>
        <div className={css.arabic} dir="rtl" lang="ar" data-plain={words.length === 0 || undefined}>
          {words.length === 0
            ? verse.text
            : words.map((_, i) => (
                <WordCell key={i} verse={verse} entry={entry!} i={i} display={display} actions={actions} />
              ))}
        </div>
        {translation !== null && (
          <p className={css.translation} data-part="translation" lang={display.translationLang}>
            {translation}
          </p>
        )}
      </div>
    </div>
  );
});
