// The logic of the main screen: the passage being studied, the current verse,
// the playing state, the veil and reveal, grading, and the handlers behind the
// keys and buttons. The repetition sequencer, the overlays, today's due list
// and the content probe are their own modules; this one ties them together.
// Framework-free; the parts it drives or calls attach through ./ports.
import {
  indexOfVerseKey,
  sameSelection,
  selectionLabel,
  versesForSelection,
  type Selection,
  type Verse,
  type WordRef,
} from "../quran/corpus";
import { firstWords } from "../quran/words";
import { createReadable, type Readable, type Writable } from "../readable";
import type { Settings } from "../record/studyRecord";
import type { StudyStore } from "../record/store";
import type { Grade } from "../study/scheduler";
import { probeContent } from "./contentProbe";
import { createDueList } from "./dueList";
import { createOverlayStore, REVIEW_DONE_MS, type OverlayStore, type SheetState } from "./overlays";
import type { ActivityPort, ContentPort, MarksPort, PlaybackPort, SchedulerPort, WindowPort } from "./ports";
import {
  INITIAL_SEQUENCER,
  pauseMs,
  step,
  type Phase,
  type SequencerEffect,
  type SequencerState,
} from "./sequencer";

export interface SessionDeps {
  store: StudyStore;
  playback?: PlaybackPort;
  scheduler?: SchedulerPort;
  marks?: MarksPort;
  activity?: ActivityPort;
  content?: ContentPort;
  window?: WindowPort;
  /** Shared with the views; made here when not given. */
  overlays?: OverlayStore;
  today?: () => string;
}

export interface SessionState {
  verses: readonly Verse[];
  n: number;
  currentIndex: number;
  effectiveIndex: number;
  currentVerse: Verse | null;
  nextVerse: Verse | null;
  passageLabel: string;
  playing: boolean;
  /**
   * Goes up each time the current verse must be heard from its beginning: a
   * new current verse, a repetition, a passage opened again. Playback restarts
   * on it, so the same verse object twice in a row is still heard twice.
   */
  verseStart: number;
  revealed: boolean;
  veiledByHand: boolean;
  /** The verse's text after the veil; null while veiled or without a verse. */
  displayText: string | null;
  veiled: boolean;
  gradingOffered: boolean;
  wordByWordAvailable: boolean;
  repetition: number;
  pass: number;
  frontier: number;
  progressiveStep: number;
  phase: Phase;
  restartPending: boolean;
  stepPending: boolean;
  dueKeys: readonly string[];
  locked: boolean;
}

export interface SessionHandlers {
  onTogglePlay(): void;
  onPrev(): void;
  onNext(): void;
  onSelectVerse(key: string): void;
  onToggleRecall(): void;
  onReveal(): void;
  onCyclePractice(): void;
  onCycleDisplay(): void;
  onToggleGhost(): void;
  onToggleLock(): void;
  onToggleTafsir(): void;
  onToggleFragile(): void;
  onRemoveFragile(): void;
  onToggleMastered(): void;
  onUnmarkMastered(): void;
  onToggleAutoMaster(): void;
  onOpenPassage(tab?: string): void;
  onOpenSettings(): void;
  onCloseSheet(): void;
  onToggleHelp(): void;
  onDismissWelcome(): void;
  onEscape(): void;
  onQuit(): void;
  /** Only acts while grading is offered. */
  onGrade(grade: Grade): void;
  onStartReview(): void;
  onWordAudio(ref: WordRef): void;
  /** Called by playback each time the current verse's audio reaches its end. */
  onEnded(): void;
}

export interface SessionController extends SessionHandlers, Readable<SessionState> {
  readonly overlays: OverlayStore;
  dispose(): void;
}

const PRACTICE_CYCLE: Settings["practice"]["mode"][] = ["full", "firstWords", "hidden"];

export function createSessionController(deps: SessionDeps): SessionController {
  const { store } = deps;
  const overlays =
    deps.overlays ??
    createOverlayStore({
      welcome: !store.get().coachmarkSeen,
      onCoachmarkSeen: () => {
        if (!store.get().coachmarkSeen) store.update({ coachmarkSeen: true });
      },
    });

  // ------------------------------------------------------------ state
  let selection: Selection = store.get().selection;
  let verses: readonly Verse[] = versesForSelection(selection);
  let currentIndex = indexOfVerseKey(verses, store.get().currentVerseKey);
  let playing = false;
  let verseStart = 0;
  let revealed = false;
  let veiledByHand = false;
  let wordByWordAvailable = false;
  let seq: SequencerState = { ...INITIAL_SEQUENCER };
  let pendingStep: ReturnType<typeof setTimeout> | null = null;
  /** The playlist item this controller opened last, so an item listed twice advances past the right one. */
  let playlistCursor: { playlistId: string; index: number } | null = null;
  let disposed = false;

  const effectiveIndex = () => Math.min(Math.max(currentIndex, 0), Math.max(0, verses.length - 1));
  const currentVerse = (): Verse | null => verses[effectiveIndex()] ?? null;
  // The verse shown last: its change triggers the verse-change rules.
  let shown: { verse: Verse | null; index: number } = { verse: null, index: -1 };

  // ------------------------------------------------------------ snapshots for the views
  // Built once every part it reads exists (below); emits before that have nothing to tell.
  let view: Writable<SessionState> | null = null;
  const dueList = createDueList(deps.scheduler?.dueVerseKeys, () => emit(), deps.today);

  function displayTextOf(verse: Verse | null): string | null {
    if (!verse || veiledByHand) return null;
    const practice = store.get().practice;
    if (revealed || practice.mode === "full") return verse.text;
    if (practice.mode === "firstWords") return firstWords(verse.text, practice.firstWordsCount);
    return null;
  }

  function buildSnapshot(): SessionState {
    const s = store.get();
    const i = effectiveIndex();
    const verse = currentVerse();
    const displayText = displayTextOf(verse);
    return {
      verses,
      n: verses.length,
      currentIndex,
      effectiveIndex: i,
      currentVerse: verse,
      nextVerse: verses[i + 1] ?? null,
      passageLabel: selectionLabel(selection),
      playing,
      verseStart,
      revealed,
      veiledByHand,
      displayText,
      veiled: verse !== null && displayText === null,
      gradingOffered: s.srsEnabled && verse !== null && revealed && !veiledByHand,
      wordByWordAvailable,
      repetition: seq.repetition,
      pass: seq.pass,
      frontier: seq.frontier,
      progressiveStep: seq.frontier,
      phase: seq.phase,
      restartPending: seq.restartPending,
      stepPending: pendingStep !== null,
      dueKeys: dueList.keys(s),
      locked: s.locked,
    };
  }

  function emit() {
    if (disposed) return;
    view?.set(buildSnapshot());
  }

  // ------------------------------------------------------------ the current verse

  function countRecited(verse: Verse) {
    const s = store.get();
    if (s.autoMaster && deps.marks && !deps.marks.isFragile(verse.verseKey)) {
      deps.marks.markMastered(verse.verseKey);
    }
    if (s.ambientDecor && deps.activity) {
      deps.activity.recordRecitation(deps.activity.countLetters(verse.text));
    }
  }

  /**
   * Applies the rules that follow a change of the current verse; `reopened`
   * applies them even when the verse stayed (the passage was opened again).
   */
  function settleCurrentVerse(reopened = false) {
    const verse = currentVerse();
    const index = effectiveIndex();
    if (!reopened && verse === shown.verse && index === shown.index) return;
    const previous = shown.verse;
    shown = { verse, index };
    if (!(store.get().repeat.mode === "progressive" && seq.phase === "range")) seq.repetition = 1;
    revealed = false;
    veiledByHand = false;
    verseStart += 1;
    if (playing && previous && previous.verseKey !== verse?.verseKey) countRecited(previous);
    if (verse && store.get().currentVerseKey !== verse.verseKey) {
      store.update({ currentVerseKey: verse.verseKey });
    }
  }

  function setIndex(i: number) {
    currentIndex = i;
    settleCurrentVerse();
  }

  // ------------------------------------------------------------ the sequencer

  function cancelPending() {
    if (pendingStep !== null) {
      clearTimeout(pendingStep);
      pendingStep = null;
    }
  }

  function setPlaying(on: boolean) {
    playing = on;
    if (!on) cancelPending();
  }

  /** Does the step at once without a delay, otherwise after it. */
  function later(delayMs: number, run: () => void) {
    cancelPending();
    if (delayMs <= 0) {
      run();
      return;
    }
    pendingStep = setTimeout(() => {
      pendingStep = null;
      run();
      emit();
    }, delayMs);
  }

  /** The same index again (a one-verse passage) is heard again from its start. */
  function goToVerse(i: number) {
    if (i === effectiveIndex()) verseStart += 1;
    else setIndex(i);
  }

  function nextPlaylistItem(): { playlistId: string; index: number; selection: Selection } | null {
    const s = store.get();
    const playlist = s.playlists.find((p) => p.id === s.activePlaylistId);
    if (!playlist || playlist.items.length < 2) return null;
    const cursorHolds =
      playlistCursor?.playlistId === playlist.id &&
      playlist.items[playlistCursor.index] !== undefined &&
      sameSelection(playlist.items[playlistCursor.index].selection, selection);
    const at = cursorHolds
      ? playlistCursor!.index
      : playlist.items.findIndex((item) => sameSelection(item.selection, selection));
    if (at < 0 || at >= playlist.items.length - 1) return null;
    return { playlistId: playlist.id, index: at + 1, selection: playlist.items[at + 1].selection };
  }

  function endPassage() {
    const next = nextPlaylistItem();
    if (!next) {
      setPlaying(false);
      return;
    }
    seq.repetition = 1;
    seq.pass = 1;
    later(pauseMs(store.get().repeat), () => {
      playlistCursor = { playlistId: next.playlistId, index: next.index };
      // Written even when the next item names the same passage: the store
      // change reopens it on its first verse.
      store.update({ selection: next.selection, currentVerseKey: undefined });
    });
  }

  function runEffect(effect: SequencerEffect) {
    if (effect.kind === "replay") verseStart += 1;
    else if (effect.kind === "goTo") goToVerse(effect.index);
    else if (effect.kind === "endPassage") endPassage();
  }

  function onEnded() {
    if (disposed || !playing) return;
    const result = step(seq, {
      index: effectiveIndex(),
      count: verses.length,
      repeat: store.get().repeat,
    });
    seq = result.state;
    later(result.delayMs, () => runEffect(result.effect));
    emit();
  }

  function jump(x: number) {
    const waiting = pendingStep !== null;
    cancelPending();
    const t = Math.min(Math.max(x, 0), Math.max(0, verses.length - 1));
    seq = { ...seq, repetition: 1, pass: 1, phase: "single", frontier: t, restartPending: false };
    const stayed = t === effectiveIndex();
    setIndex(t);
    // At an end of the passage during the pause between steps, the verse has
    // already ended and its step is gone: hear it again rather than stay
    // "playing" with nothing playing.
    if (stayed && waiting && playing) verseStart += 1;
  }

  // ------------------------------------------------------------ store changes

  /** A passage opened, or opened again: fresh counters, its stored or first verse. */
  function openPassage(next: Selection) {
    // A step still waiting belongs to the passage being left.
    cancelPending();
    selection = next;
    verses = versesForSelection(next);
    seq = { ...INITIAL_SEQUENCER };
    currentIndex = indexOfVerseKey(verses, store.get().currentVerseKey);
    settleCurrentVerse(true);
    emit();
  }

  const unsubscribers = [
    store.subscribe((state, prev) => {
      const passageChanged = state.selection !== prev.selection && !sameSelection(state.selection, selection);
      // Choosing the same passage again, or restoring a record on it, moves the
      // stored verse; the controller follows so store and screen agree.
      const verseMoved =
        state.currentVerseKey !== prev.currentVerseKey && state.currentVerseKey !== currentVerse()?.verseKey;
      if (passageChanged || verseMoved) {
        openPassage(state.selection);
        return;
      }
      if (state.repeat !== prev.repeat && state.repeat.mode !== prev.repeat.mode) seq.restartPending = true;
      if (state.practice !== prev.practice && state.practice.mode !== prev.practice.mode) {
        revealed = false;
        veiledByHand = false;
      }
      if (
        state.repeat !== prev.repeat ||
        state.practice !== prev.practice ||
        state.srs !== prev.srs ||
        state.srsEnabled !== prev.srsEnabled ||
        state.srsDailyCap !== prev.srsDailyCap ||
        state.locked !== prev.locked
      ) {
        emit();
      }
    }),
  ];

  // ------------------------------------------------------------ start-up
  settleCurrentVerse();
  const stopProbe = deps.content
    ? probeContent(deps.content, () => {
        if (disposed || wordByWordAvailable) return;
        wordByWordAvailable = true;
        emit();
      })
    : () => undefined;

  // ------------------------------------------------------------ handlers

  const withVerse = (run: (key: string) => void) => () => {
    const verse = currentVerse();
    if (verse) run(verse.verseKey);
  };
  const act =
    <A extends unknown[]>(fn: (...args: A) => void) =>
    (...args: A) => {
      if (disposed) return;
      fn(...args);
      emit();
    };

  function reveal() {
    veiledByHand = false;
    revealed = true;
  }

  const openSheet = (sheet: SheetState) => overlays.openSheet(sheet);

  const handlers: SessionHandlers = {
    onTogglePlay: act(() => {
      cancelPending();
      if (!playing) {
        if (store.get().repeat.mode === "progressive") {
          if (seq.restartPending) {
            seq = { ...INITIAL_SEQUENCER, restartPending: false };
            setIndex(0);
          }
        } else {
          seq = { ...seq, repetition: 1, pass: 1 };
        }
      }
      setPlaying(!playing);
    }),
    onPrev: act(() => jump(effectiveIndex() - 1)),
    onNext: act(() => jump(effectiveIndex() + 1)),
    onSelectVerse: act((key: string) => {
      const i = verses.findIndex((v) => v.verseKey === key);
      if (i >= 0) jump(i);
    }),
    onToggleRecall: act(() => {
      const verse = currentVerse();
      if (!verse) return;
      if (displayTextOf(verse) === null) reveal();
      else veiledByHand = true;
    }),
    onReveal: act(() => {
      if (currentVerse()) reveal();
    }),
    onCyclePractice: act(() => {
      const practice = store.get().practice;
      const next = PRACTICE_CYCLE[(PRACTICE_CYCLE.indexOf(practice.mode) + 1) % PRACTICE_CYCLE.length];
      store.update({ practice: { ...practice, mode: next } });
    }),
    onCycleDisplay: act(() => {
      store.update({ displayMode: store.get().displayMode === "minimalist" ? "normal" : "minimalist" });
    }),
    onToggleGhost: act(() => deps.window?.toggleGhost?.()),
    onToggleLock: act(() => store.update({ locked: !store.get().locked })),
    onToggleTafsir: act(() => store.update({ tafsirOpen: !store.get().tafsirOpen })),
    onToggleFragile: act(withVerse((k) => deps.marks?.markFragile(k))),
    onRemoveFragile: act(withVerse((k) => deps.marks?.removeFragile(k))),
    onToggleMastered: act(withVerse((k) => deps.marks?.markMastered(k))),
    onUnmarkMastered: act(withVerse((k) => deps.marks?.unmarkMastered(k))),
    onToggleAutoMaster: act(() => deps.marks?.toggleAutoMaster()),
    onOpenPassage: act((tab?: string) => openSheet(tab ? { kind: "passage", tab } : { kind: "passage" })),
    onOpenSettings: act(() => openSheet({ kind: "settings" })),
    onCloseSheet: act(() => overlays.closeSheet()),
    onToggleHelp: act(() => overlays.toggleHelp()),
    onDismissWelcome: act(() => overlays.dismissWelcome()),
    onEscape: act(() => {
      if (!overlays.escape() && deps.window?.insideShell()) deps.window.hideToTray();
    }),
    onQuit: act(() => deps.window?.closeWindow()),
    onGrade: act((grade: Grade) => {
      const verse = currentVerse();
      if (!verse || !store.get().srsEnabled || !revealed || veiledByHand) return;
      deps.scheduler?.gradeVerse(verse.verseKey, grade);
      const i = effectiveIndex();
      if (i < verses.length - 1) {
        jump(i + 1);
        return;
      }
      revealed = false;
      if (selection.mode === "review") overlays.showNotice("reviewDone", REVIEW_DONE_MS);
    }),
    onStartReview: act(() => {
      overlays.hideNotice();
      const keys = dueList.keys(store.get());
      if (keys.length > 0) deps.scheduler?.startReview([...keys]);
    }),
    onWordAudio: act((ref: WordRef) => {
      if (!store.get().wordAudio || !currentVerse()) return;
      setPlaying(false);
      deps.playback?.playWord(ref);
    }),
    onEnded,
  };

  const live = createReadable(buildSnapshot());
  view = live;

  return {
    ...handlers,
    overlays,
    getState: live.getState,
    getInitialState: live.getInitialState,
    subscribe: live.subscribe,
    dispose() {
      disposed = true;
      cancelPending();
      stopProbe();
      dueList.dispose();
      if (!deps.overlays) overlays.dispose();
      for (const u of unsubscribers) u();
      live.clear();
    },
  };
}
