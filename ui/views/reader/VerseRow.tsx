// One verse of the interlinear list: gutter with the mark buttons, the Arabic
// line (word cells when the word-by-word entry exists), the translation line.
import { cx } from "../components/classNames";
import css from "./VerseRow.module.css";
import { memo, type KeyboardEvent, type MouseEvent } from "react";
import type { Verse, WordRef } from "../../model/quran/corpus";
import type { FragileMark, Language, MasteredMark } from "../../model/record/studyRecord";
import { verseMarkState } from "../../model/study/marks";
import { Icon } from "../components/Icon";
import { TAJWEED_COLORS } from "../text/tajweed";
import { flameButton, flameClick, leafButton, leafClick, type MarkAction } from "./rowModel";
import type { RowStop } from "./listFocus";
import { glossOf, translationOf, type VerseContent } from "./verseContent";
import { wordSegments } from "./wordCells";
import { firstWords } from "../../model/quran/words";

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
  reveal(): void;
  mark(action: MarkAction, key: string): void;
  word(ref: WordRef): void;
}

interface VerseRowProps {
  verse: Verse;
  current: boolean;
  fragile: FragileMark | undefined;
  mastered: MasteredMark | undefined;
  entry: VerseContent | undefined;
  display: RowDisplay;
  actions: RowActions;
  /** The element of this row that holds the list's single tab stop, or null for none. */
  tabStop: RowStop | null;
  /**
   * The session's veil over this row (the current verse only): "hidden", or
   * the number of first words shown; null shows the verse in full.
   */
  veil: RowVeil;
}

export type RowVeil = "hidden" | number | null;

function WordCell(p: {
  verse: Verse;
  entry: VerseContent;
  i: number;
  display: RowDisplay;
  actions: RowActions;
  tabbable: boolean;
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
      {/* Remote texts are isolated: a direction control inside one cannot reorder what follows. */}
      {display.wordByWord && (
        <span className={css.gloss} data-part="gloss" dir="auto">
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
      tabIndex={p.tabbable ? 0 : -1}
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
  const veil = p.veil;
  // A veiled verse gives nothing away: no translation line under it either.
  const translation =
    display.translation && veil === null ? translationOf(entry, display.translationLang) : null;
  const shownCells = typeof veil === "number" ? Math.min(veil, words.length) : words.length;
  const cut = typeof veil === "number" && shownCells < words.length;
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
      tabIndex={p.tabStop === "row" ? 0 : -1}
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
          tabIndex={p.tabStop === "flame" ? 0 : -1}
          title={flame.title}
          aria-label={flame.title}
          aria-pressed={flame.on}
          data-on={flame.on || undefined}
          onClick={onMark(flameClick)}
        >
          <Icon name="flame" size={14} />
          {flame.count !== null && <span className={css.flameCount}>{flame.count}</span>}
        </button>
        <button
          type="button"
          className={css.leaf}
          data-mark="leaf"
          tabIndex={p.tabStop === "leaf" ? 0 : -1}
          title={leaf.title}
          aria-label={leaf.title}
          aria-pressed={leaf.on}
          data-on={leaf.on || undefined}
          onClick={onMark(leafClick)}
        >
          <Icon name="leaf" size={14} />
          {leaf.scar && <span className={css.scarDot} />}
        </button>
      </div>
      <div className={css.rowBody}>
        {veil === "hidden" ? (
          <div className={css.rowVeil} data-veil="hidden">
            <span className={css.rowVeilOrnament} aria-hidden="true">
              ﴿ ۝ ﴾
            </span>
            <button
              type="button"
              className={css.rowReveal}
              tabIndex={-1}
              onClick={(e) => {
                e.stopPropagation();
                actions.reveal();
              }}
            >
              Révéler <kbd>H</kbd>
            </button>
          </div>
        ) : (
          <div
            className={css.arabic}
            dir="rtl"
            lang="ar"
            data-plain={words.length === 0 || undefined}
            data-veil={typeof veil === "number" ? "first-words" : undefined}
          >
            {words.length === 0
              ? typeof veil === "number"
                ? firstWords(verse.text, veil)
                : verse.text
              : words
                  .slice(0, shownCells)
                  .map((_, i) => (
                    <WordCell
                      key={i}
                      verse={verse}
                      entry={entry!}
                      i={i}
                      display={display}
                      actions={actions}
                      tabbable={p.tabStop === i}
                    />
                  ))}
            {cut && <span className={css.firstWordsCut}> …</span>}
          </div>
        )}
        {translation !== null && (
          <p className={css.translation} data-part="translation" lang={display.translationLang} dir="auto">
            {translation}
          </p>
        )}
      </div>
    </div>
  );
});
