// The interlinear list of the whole passage. It scrolls to the current verse,
// follows the recitation line by line, and zooms with Ctrl+wheel around the
// pointer. Progress arrives from a subscription, not as a prop, so progress
// updates never re-render the rows.
import css from "./InterlinearList.module.css";
import {
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
  type FocusEvent,
  type KeyboardEvent,
} from "react";
import type { Verse } from "../../model/quran/corpus";
import type { StudyStore } from "../../model/record/store";
import type { Settings } from "../../model/record/studyRecord";
import type { SessionController } from "../../model/session/controller";
import { scrollLeadOf } from "../stage/stageProfile";
import { scrollBehavior } from "../motion";
import {
  follow,
  followerOnDisplayChange,
  followerOnVerseChange,
  verseScrollTop,
  type FollowerState,
} from "./lineFollower";
import { createLineLayoutCache, lineLayoutKey, type CellBox } from "./lineLayout";
import { surahHeadIndexes, wordByWordShown, type MarkAction } from "./rowModel";
import type { SizeTier } from "./sizeTier";
import { surahTitle } from "../../model/quran/corpus";
import type { VerseContentMap } from "./verseContent";
import { VerseRow, type RowActions, type RowDisplay, type RowVeil } from "./VerseRow";
import { listKeyMove, stopOf, stopSelector, type RowStop } from "./listFocus";
import { anchoredScrollTop, readerSizes, wheelZoom, type ZoomAnchor } from "./zoom";

/** The verse player's progress as the list reads it. */
export interface ProgressSource {
  getState(): { progress: number; error: boolean };
  subscribe(listener: () => void): () => void;
}

export type ListSettings = Pick<
  Settings,
  | "readerZoom"
  | "readerWordByWord"
  | "readerTranslation"
  | "tajweedColors"
  | "wordAudio"
  | "glossLang"
  | "translationLang"
  | "autoScroll"
  | "scrollTempo"
  | "scrollTempoStrength"
  | "scrollLineStep"
  | "fragileVerses"
  | "masteredVerses"
>;

interface InterlinearListProps {
  store: StudyStore;
  controller: SessionController;
  verses: readonly Verse[];
  currentKey: string | null;
  playing: boolean;
  wordByWordAvailable: boolean;
  progress: ProgressSource;
  content: VerseContentMap;
  /** The translation's credit line, once fetched. */
  credit: string | null;
  settings: ListSettings;
  tier: SizeTier;
  /** The session's veil over the current verse's row (the other rows stay in full). */
  veil?: RowVeil;
}

// Enough to fill a tall window around the current verse.
const FIRST_ROWS_BEFORE = 4;
const FIRST_ROWS_AFTER = 14;
/** Rows added on each side per step while a passage fills in. */
const ROWS_PER_STEP = 16;

interface ShownRows {
  verses: readonly Verse[];
  from: number;
  to: number;
}

interface Group {
  surah: number;
  head: boolean;
  verses: { verse: Verse; index: number }[];
}

function groupsOf(verses: readonly Verse[]): Group[] {
  const heads = surahHeadIndexes(verses);
  const groups: Group[] = [];
  verses.forEach((verse, index) => {
    if (groups.length === 0 || heads.has(index))
      groups.push({ surah: verse.surahNumber, head: heads.has(index), verses: [] });
    groups[groups.length - 1].verses.push({ verse, index });
  });
  return groups;
}

/** Top of an element in the list's scroll coordinates. */
function scrollTopOf(list: HTMLElement, el: Element): number {
  return el.getBoundingClientRect().top - list.getBoundingClientRect().top + list.scrollTop;
}

/** Height of the sticky surah heading over a row (its group's), 0 when it has none. */
function headInset(row: Element | null): number {
  // The heading, when its group has one, comes first: a search would run
  // through every row of a group without one at each progress tick.
  const first = row?.closest('[data-part="surah-group"]')?.firstElementChild;
  return first instanceof HTMLElement && first.dataset.part === "surah-head"
    ? first.getBoundingClientRect().height
    : 0;
}

export function InterlinearList(props: InterlinearListProps) {
  const { store, controller, settings, currentKey, playing } = props;
  const listRef = useRef<HTMLDivElement>(null);
  const wordByWord = wordByWordShown(props.wordByWordAvailable, settings.readerWordByWord);
  const scrollLead = scrollLeadOf(settings);
  const zoom = settings.readerZoom;

  const groups = useMemo(() => groupsOf(props.verses), [props.verses]);

  // A new passage first draws the rows around the current verse, the others as
  // empty boxes of the rows' estimated height, and fills them in a few rows at
  // a time after each painted frame: the first paint stays small and no single
  // task builds thousands of word cells.
  const currentIndex = Math.max(
    0,
    props.verses.findIndex((v) => v.verseKey === currentKey),
  );
  const [filled, setFilled] = useState<ShownRows | null>(null);
  const shown: ShownRows =
    filled?.verses === props.verses
      ? filled
      : { verses: props.verses, from: currentIndex - FIRST_ROWS_BEFORE, to: currentIndex + FIRST_ROWS_AFTER };
  useEffect(() => {
    if (shown.from <= 0 && shown.to >= shown.verses.length - 1) return;
    const next = { verses: shown.verses, from: shown.from - ROWS_PER_STEP, to: shown.to + ROWS_PER_STEP };
    let timer: ReturnType<typeof setTimeout> | undefined;
    // A frame callback runs before that frame's paint; the task after it runs once it is painted.
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setFilled(next), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [shown.verses, shown.from, shown.to]);
  const display: RowDisplay = useMemo(
    () => ({
      wordByWord,
      translation: settings.readerTranslation,
      tajweed: settings.tajweedColors,
      wordAudio: settings.wordAudio,
      glossLang: settings.glossLang,
      translationLang: settings.translationLang,
    }),
    [
      wordByWord,
      settings.readerTranslation,
      settings.tajweedColors,
      settings.wordAudio,
      settings.glossLang,
      settings.translationLang,
    ],
  );
  const actions: RowActions = useMemo(
    () => ({
      select: (key) => controller.onSelectVerse(key),
      reveal: () => controller.onReveal(),
      mark: (action: MarkAction, key) => store[action](key),
      word: (ref) => controller.onWordAudio(ref),
    }),
    [store, controller],
  );

  // ---------------------------------------------------------------- follower
  const follower = useRef<FollowerState>({ lastLine: 0, waitingForStart: false });
  const cache = useRef(createLineLayoutCache());
  const generation = useRef(0);
  const live = useRef({
    playing,
    autoScroll: settings.autoScroll,
    scrollLead,
    lineStep: settings.scrollLineStep,
    currentKey,
    zoom,
    wordByWord,
    translation: settings.readerTranslation,
  });
  live.current = {
    playing,
    autoScroll: settings.autoScroll,
    scrollLead,
    lineStep: settings.scrollLineStep,
    currentKey,
    zoom,
    wordByWord,
    translation: settings.readerTranslation,
  };

  // The current row and its cells, looked up again only when they change: the
  // follower runs at every progress tick, and a search through a long passage
  // cost more than all the rest of a tick.
  const currentCells = useRef<{ key: string; row: Element; cells: HTMLElement[] } | null>(null);
  const runFollower = useRef(() => {
    const list = listRef.current;
    const l = live.current;
    if (!list || !l.currentKey) return;
    const key = lineLayoutKey({
      verseKey: l.currentKey,
      zoom: l.zoom,
      wordByWord: l.wordByWord,
      translation: l.translation,
      generation: generation.current,
    });
    let found = currentCells.current;
    if (found?.key !== key || !found.row.isConnected || !found.cells.every((c) => c.isConnected)) {
      const row = list.querySelector(`[data-verse-key="${l.currentKey}"]`);
      found = row ? { key, row, cells: Array.from(row.querySelectorAll<HTMLElement>("[data-cell]")) } : null;
      // A row still drawn as plain text may get its cells later.
      currentCells.current = found && found.cells.length > 0 ? found : null;
    }
    const row = found?.row ?? null;
    const cells = found?.cells ?? [];
    const result = follow(follower.current, {
      playing: l.playing,
      autoScroll: l.autoScroll,
      progress: props.progress.getState().progress,
      scrollLead: l.scrollLead,
      scrollLineStep: l.lineStep,
      cellCount: cells.length,
      scrollTop: list.scrollTop,
      topInset: headInset(row),
      layout: () =>
        cache.current.get(key, (): CellBox[] =>
          Array.from(cells, (c, index) => {
            const top = scrollTopOf(list, c);
            const height = c.getBoundingClientRect().height;
            return { index, top, bottom: top + height, height };
          }),
        ),
    });
    follower.current = result.state;
    if (result.scrollTo !== null) list.scrollTo({ top: result.scrollTo, behavior: scrollBehavior() });
  });
  // The progress source is fixed for the list's life; a new one would need a new list.
  const progressSource = props.progress;

  const scrollToVerse = (smooth: boolean) => {
    const list = listRef.current;
    const row = currentKey ? list?.querySelector(`[data-verse-key="${currentKey}"]`) : null;
    if (!list || !row) return;
    const top = verseScrollTop(scrollTopOf(list, row), headInset(row));
    if (smooth) list.scrollTo({ top, behavior: scrollBehavior() });
    else list.scrollTop = top;
  };

  // A new current verse: reset the follower and place the verse before paint.
  useLayoutEffect(() => {
    const l = live.current;
    follower.current = followerOnVerseChange(l.playing, l.autoScroll);
    if (l.autoScroll) scrollToVerse(false);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [currentKey]);

  // Playback starting scrolls smoothly to the verse.
  const wasPlaying = useRef(playing);
  useEffect(() => {
    if (playing && !wasPlaying.current && live.current.autoScroll) scrollToVerse(true);
    wasPlaying.current = playing;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [playing]);

  // New lines after a display change.
  const firstDisplay = useRef(true);
  useLayoutEffect(() => {
    if (firstDisplay.current) {
      firstDisplay.current = false;
      return;
    }
    follower.current = followerOnDisplayChange(follower.current);
  }, [zoom, wordByWord, settings.readerTranslation]);

  useEffect(() => {
    runFollower.current();
  }, [playing, settings.autoScroll, scrollLead, settings.scrollLineStep, zoom]);

  useEffect(() => progressSource.subscribe(() => runFollower.current()), [progressSource]);

  // The current verse's row stays in view when the list gets lower (the grade
  // bar or the audio banner take their room under it) or the row taller (a reveal).
  const keepCurrentInView = useRef(() => {
    const list = listRef.current;
    const key = live.current.currentKey;
    const row = list && key ? list.querySelector<HTMLElement>(`[data-verse-key="${key}"]`) : null;
    if (!list || !row) return;
    const box = list.getBoundingClientRect();
    // What the sticky heading leaves free.
    const inset = headInset(row);
    const l = { top: box.top + inset, bottom: box.bottom, height: box.height - inset };
    const r = row.getBoundingClientRect();
    if (r.height > l.height) {
      if (r.top !== l.top) list.scrollTop += r.top - l.top;
    } else if (r.bottom > l.bottom) list.scrollTop += r.bottom - l.bottom;
    else if (r.top < l.top) list.scrollTop -= l.top - r.top;
  });

  // The veil changes the current row's lines.
  useLayoutEffect(() => {
    generation.current++;
    cache.current.clear();
    keepCurrentInView.current();
  }, [props.veil]);

  // A size change of the list drops the measured lines.
  useEffect(() => {
    const list = listRef.current;
    if (!list || typeof ResizeObserver === "undefined") return;
    const ro = new ResizeObserver(() => {
      generation.current++;
      cache.current.clear();
      keepCurrentInView.current();
    });
    ro.observe(list);
    return () => ro.disconnect();
  }, []);

  // ---------------------------------------------------------------- Ctrl+wheel zoom
  useEffect(() => {
    const list = listRef.current;
    if (!list) return;
    let anchor: ZoomAnchor | null = null;
    let frame = 0;
    const onWheel = (e: WheelEvent) => {
      const next = wheelZoom(store.get().readerZoom, e.ctrlKey, e.deltaY);
      if (next === null) return;
      e.preventDefault();
      // Several steps within one frame keep the anchor of the first.
      anchor ??= {
        scrollTop: list.scrollTop,
        contentHeight: list.scrollHeight,
        pointerY: e.clientY - list.getBoundingClientRect().top,
      };
      if (next !== store.get().readerZoom) store.update({ readerZoom: next });
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        const a = anchor!;
        anchor = null;
        const top = anchoredScrollTop(a, list.scrollHeight);
        if (top !== null) list.scrollTop = top;
      });
    };
    list.addEventListener("wheel", onWheel, { passive: false });
    return () => {
      list.removeEventListener("wheel", onWheel);
      if (frame) cancelAnimationFrame(frame);
    };
  }, [store]);

  // ---------------------------------------------------------------- one tab stop
  // The focused stop while the focus is in the list; otherwise the current verse's row.
  const [focused, setFocused] = useState<{ key: string; stop: RowStop } | null>(null);
  const stopKey = focused?.key ?? currentKey ?? props.verses[0]?.verseKey ?? null;
  const stopInRow = focused?.stop ?? "row";
  const onListFocus = (e: FocusEvent<HTMLDivElement>) => {
    const el = e.target as HTMLElement;
    const row = el.closest<HTMLElement>('[role="listitem"][data-verse-key]');
    const stop = stopOf(el);
    if (row && stop !== null) setFocused({ key: row.dataset.verseKey!, stop });
  };
  const onListBlur = (e: FocusEvent<HTMLDivElement>) => {
    if (!e.currentTarget.contains(e.relatedTarget as Node | null)) setFocused(null);
  };
  const onListKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.ctrlKey || e.altKey || e.metaKey || e.shiftKey) return;
    const el = e.target as HTMLElement;
    const stop = stopOf(el);
    const row = el.closest<HTMLElement>('[role="listitem"][data-verse-key]');
    if (stop === null || !row) return;
    // ←/→ change the verse after a click; they walk the row only for keyboard focus.
    if ((e.key === "ArrowLeft" || e.key === "ArrowRight") && !keyboardFocus(el)) return;
    const rows = Array.from(
      e.currentTarget.querySelectorAll<HTMLElement>('[role="listitem"][data-verse-key]'),
    );
    const cells = row.querySelectorAll('[role="button"][data-cell]').length;
    const move = listKeyMove(e.key, rows.indexOf(row), stop, rows.length, cells);
    if (!move) return;
    e.preventDefault();
    const target = rows[move.row];
    const next = move.stop === "row" ? target : target?.querySelector<HTMLElement>(stopSelector(move.stop));
    if (!next) return;
    setFocused({ key: target.dataset.verseKey!, stop: move.stop });
    next.focus();
  };

  const sizes = readerSizes(zoom, props.tier, wordByWord);
  const style = {
    "--nv-ar-size": `${sizes.arabicPx}px`,
    "--nv-gloss-size": `${sizes.glossPx}px`,
    "--nv-tr-size": `${sizes.translationPx}px`,
    "--nv-cell-max": `${sizes.cellMaxWidthPx}px`,
    "--nv-ar-lh": String(sizes.arabicLineHeight),
  } as CSSProperties;

  return (
    <div
      className={css.list}
      data-part="verse-list"
      ref={listRef}
      style={style}
      data-word-by-word={wordByWord || undefined}
      onFocus={onListFocus}
      onBlur={onListBlur}
      onKeyDown={onListKeyDown}
    >
      {groups.map((g) => (
        <section key={`${g.surah}-${g.verses[0].index}`} data-part="surah-group">
          {g.head && (
            <h2 className={css.surahHead} data-part="surah-head">
              {surahTitle(g.surah)}
            </h2>
          )}
          <div role="list" aria-label={surahTitle(g.surah)}>
            {g.verses.map(({ verse, index }) =>
              index < shown.from || index > shown.to ? (
                <div
                  key={verse.verseKey}
                  className={css.rowPending}
                  data-pending
                  data-verse-key={verse.verseKey}
                />
              ) : (
                <VerseRow
                  key={verse.verseKey}
                  verse={verse}
                  current={verse.verseKey === currentKey}
                  fragile={settings.fragileVerses[verse.verseKey]}
                  mastered={settings.masteredVerses[verse.verseKey]}
                  entry={props.content.get(verse.verseKey)}
                  display={display}
                  actions={actions}
                  tabStop={verse.verseKey === stopKey ? stopInRow : null}
                  veil={verse.verseKey === currentKey ? (props.veil ?? null) : null}
                />
              ),
            )}
          </div>
        </section>
      ))}
      {settings.readerTranslation && props.credit && (
        <p className={css.credit} data-part="credit" dir="auto">
          {props.credit}
        </p>
      )}
    </div>
  );
}

/** Focus reached by keys rather than by a click (Chromium's focus-visible heuristics). */
function keyboardFocus(el: HTMLElement): boolean {
  try {
    return el.matches(":focus-visible");
  } catch {
    return true;
  }
}
