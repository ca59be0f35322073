// The logic of the main screen: the passage being studied, the current verse,
// the playing state, the repetition sequencer, the veil and reveal, grading,
// and the handlers behind the keys and buttons. Framework-free; the parts it
// drives or calls attach through the optional interfaces of SessionDeps.
import { firstWords } from "../quran/words";
import {
  indexOfVerseKey,
  sameSelection,
  selectionLabel,
  versesForSelection,
  type Selection,
  type Verse,
  type WordRef,
} from "../quran/corpus";
import { localDay } from "../quran/days";
import type { Settings, SrsRecord } from "../record/studyRecord";
import type { StudyStore } from "../record/store";

export type Grade = "again" | "hard" | "good";
export type SheetState = null | { kind: "passage"; tab?: string } | { kind: "settings" };

export const REVIEW_DONE_TEXT = "Révision terminée — les prochains versets reviendront à leur date.";
export const REVIEW_DONE_MS = 6000;

/** Verse playback: the controller only asks it to restart the current verse or play one word. */
export interface PlaybackPort {
  replay(): void;
  playWord?(ref: WordRef): void;
}

export interface SchedulerPort {
  dueVerseKeys(srs: Record<string, SrsRecord>, today: string, cap: number): string[];
  gradeVerse(key: string, grade: Grade): void;
  startReview(keys: string[]): void;
}

export interface MarksPort {
  isFragile(key: string): boolean;
  markFragile(key: string): void;
  removeFragile(key: string): void;
  markMastered(key: string): void;
  unmarkMastered(key: string): void;
  toggleAutoMaster(): void;
}

export interface ActivityPort {
  recordRecitation(letters: number): void;
  countLetters(text: string): number;
}

export interface ContentPort {
  contentStatus(): Promise<{ ready: boolean }>;
  syncContent(): Promise<{ ready: boolean }>;
  clearSurahCache(): void;
}

export interface WindowPort {
  insideShell(): boolean;
  /** Ghost mode arrives with the window controller; until then G does nothing. */
  toggleGhost?(): void;
  hideToTray(): void;
  closeWindow(): void;
}

export interface SessionDeps {
  store: StudyStore;
  playback?: PlaybackPort;
  scheduler?: SchedulerPort;
  marks?: MarksPort;
  activity?: ActivityPort;
  content?: ContentPort;
  window?: WindowPort;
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
  phase: "single" | "range";
  restartPending: boolean;
  stepPending: boolean;
  dueKeys: readonly string[];
  sheet: SheetState;
  helpOpen: boolean;
  welcomeShown: boolean;
  reviewDoneShown: boolean;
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

export interface SessionController extends SessionHandlers {
  getState(): SessionState;
  subscribe(listener: () => void): () => void;
  dispose(): void;
}

const PRACTICE_CYCLE: Settings["practice"]["mode"][] = ["full", "firstWords", "hidden"];

export function createSessionController(deps: SessionDeps): SessionController {
  const { store } = deps;
  const today = deps.today ?? (() => localDay());

  // ------------------------------------------------------------ state
  let selection: Selection = store.get().selection;
  let verses: readonly Verse[] = versesForSelection(selection);
  let currentIndex = indexOfVerseKey(verses, store.get().currentVerseKey);
  let playing = false;
  let revealed = false;
  let veiledByHand = false;
  let wordByWordAvailable = false;
  let repetition = 1;
  let pass = 1;
  let frontier = 0;
  let phase: "single" | "range" = "single";
  let restartPending = true;
  let pendingStep: ReturnType<typeof setTimeout> | null = null;
  let sheet: SheetState = null;
  let helpOpen = false;
  let welcomeShown = !store.get().coachmarkSeen;
  let reviewDoneShown = false;
  let reviewDoneTimer: ReturnType<typeof setTimeout> | null = null;
  let disposed = false;

  const effectiveIndex = () => Math.min(Math.max(currentIndex, 0), Math.max(0, verses.length - 1));
  const currentVerse = (): Verse | null => verses[effectiveIndex()] ?? null;
  // The verse shown last: its change triggers the verse-change rules.
  let shown: { verse: Verse | null; index: number } = { verse: currentVerse(), index: effectiveIndex() };

  // ------------------------------------------------------------ snapshots for the views
  const listeners = new Set<() => void>();
  let snapshot: SessionState | null = null;
  let dueCache: { srs: unknown; enabled: boolean; cap: number; day: string; keys: readonly string[] } | null =
    null;

  function dueKeys(): readonly string[] {
    const s = store.get();
    const day = today();
    if (!s.srsEnabled || !deps.scheduler) return [];
    if (dueCache && dueCache.srs === s.srs && dueCache.cap === s.srsDailyCap && dueCache.day === day) {
      return dueCache.keys;
    }
    const keys = deps.scheduler.dueVerseKeys(s.srs, day, s.srsDailyCap);
    dueCache = { srs: s.srs, enabled: s.srsEnabled, cap: s.srsDailyCap, day, keys };
    return keys;
  }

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
      revealed,
      veiledByHand,
      displayText,
      veiled: verse !== null && displayText === null,
      gradingOffered: s.srsEnabled && verse !== null && revealed && !veiledByHand,
      wordByWordAvailable,
      repetition,
      pass,
      frontier,
      progressiveStep: frontier,
      phase,
      restartPending,
      stepPending: pendingStep !== null,
      dueKeys: dueKeys(),
      sheet,
      helpOpen,
      welcomeShown: welcomeShown && !helpOpen,
      reviewDoneShown,
      locked: s.locked,
    };
  }

  function emit() {
    snapshot = null;
    for (const l of [...listeners]) l();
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

  /** Applies the rules that follow a change of the current verse. */
  function settleCurrentVerse() {
    const verse = currentVerse();
    const index = effectiveIndex();
    if (verse === shown.verse && index === shown.index) return;
    const previous = shown.verse;
    shown = { verse, index };
    if (!(store.get().repeat.mode === "progressive" && phase === "range")) repetition = 1;
    revealed = false;
    veiledByHand = false;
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

  /** Does the step at once without a pause, otherwise after it. */
  function afterPause(step: () => void) {
    cancelPending();
    const ms = Math.round(store.get().repeat.pauseSeconds * 1000);
    if (ms <= 0) {
      step();
      return;
    }
    pendingStep = setTimeout(() => {
      pendingStep = null;
      step();
      emit();
    }, ms);
  }

  function goToVerse(i: number) {
    const target = verses[i];
    const current = currentVerse();
    // The same verse again (a one-verse passage, or a key listed twice) must be heard again.
    if (i === effectiveIndex() || (target && current && target.verseKey === current.verseKey)) {
      setIndex(i);
      deps.playback?.replay();
      return;
    }
    setIndex(i);
  }

  const limit = (n: number | "infinite") => (n === "infinite" ? Number.POSITIVE_INFINITY : n);

  function endPassage() {
    const s = store.get();
    const playlist = s.playlists.find((p) => p.id === s.activePlaylistId);
    if (playlist && playlist.items.length >= 2) {
      const at = playlist.items.findIndex((item) => sameSelection(item.selection, selection));
      if (at >= 0 && at < playlist.items.length - 1) {
        repetition = 1;
        pass = 1;
        const next = playlist.items[at + 1].selection;
        afterPause(() => store.update({ selection: next, currentVerseKey: undefined }));
        return;
      }
    }
    setPlaying(false);
  }

  function onEnded() {
    if (disposed || !playing) return;
    const { repeat } = store.get();
    const N = limit(repeat.count);
    const R = limit(repeat.rangeCount);
    const n = verses.length;
    const i = effectiveIndex();
    if (n === 0) return;

    if (repeat.mode === "ayah") {
      if (repetition < N) {
        repetition += 1;
        afterPause(() => deps.playback?.replay());
      } else {
        repetition = 1;
        if (i + 1 < n) afterPause(() => goToVerse(i + 1));
        else if (pass < R) {
          pass += 1;
          afterPause(() => goToVerse(0));
        } else endPassage();
      }
    } else if (repeat.mode === "range") {
      if (i + 1 < n) goToVerse(i + 1);
      else if (pass < N) {
        pass += 1;
        afterPause(() => goToVerse(0));
      } else endPassage();
    } else {
      const f = Math.min(frontier, n - 1);
      if (phase === "single") {
        if (repetition < N) {
          repetition += 1;
          afterPause(() => deps.playback?.replay());
        } else {
          repetition = 1;
          if (f === 0) {
            if (n > 1) {
              frontier = 1;
              afterPause(() => goToVerse(1));
            } else {
              restartPending = true;
              endPassage();
            }
          } else {
            phase = "range";
            afterPause(() => goToVerse(0));
          }
        }
      } else if (i < f) {
        afterPause(() => goToVerse(i + 1));
      } else if (repetition < N) {
        repetition += 1;
        afterPause(() => goToVerse(0));
      } else {
        repetition = 1;
        phase = "single";
        if (f + 1 < n) {
          frontier = f + 1;
          afterPause(() => goToVerse(f + 1));
        } else {
          restartPending = true;
          endPassage();
        }
      }
    }
    emit();
  }

  function jump(x: number) {
    cancelPending();
    repetition = 1;
    pass = 1;
    phase = "single";
    const t = Math.min(Math.max(x, 0), Math.max(0, verses.length - 1));
    frontier = t;
    restartPending = false;
    setIndex(t);
  }

  // ------------------------------------------------------------ store changes

  function onSelectionChanged(next: Selection) {
    if (sameSelection(next, selection)) return;
    selection = next;
    verses = versesForSelection(next);
    restartPending = true;
    repetition = 1;
    pass = 1;
    frontier = 0;
    phase = "single";
    currentIndex = indexOfVerseKey(verses, store.get().currentVerseKey);
    settleCurrentVerse();
    emit();
  }

  const unsubscribers = [
    store.subscribeField("selection", (next) => onSelectionChanged(next)),
    store.subscribeField("repeat", (next, prev) => {
      if (next.mode !== prev.mode) restartPending = true;
      emit();
    }),
    store.subscribeField("practice", (next, prev) => {
      if (next.mode !== prev.mode) {
        revealed = false;
        veiledByHand = false;
      }
      emit();
    }),
    store.subscribe((state, prev) => {
      if (
        state.srs !== prev.srs ||
        state.srsEnabled !== prev.srsEnabled ||
        state.srsDailyCap !== prev.srsDailyCap ||
        state.locked !== prev.locked ||
        state.coachmarkSeen !== prev.coachmarkSeen
      ) {
        emit();
      }
    }),
  ];

  // ------------------------------------------------------------ start-up
  settleCurrentVerse();
  if (currentVerse() && store.get().currentVerseKey !== currentVerse()!.verseKey) {
    store.update({ currentVerseKey: currentVerse()!.verseKey });
  }
  if (deps.content) {
    const content = deps.content;
    content
      .contentStatus()
      .then((status) => {
        if (!disposed && status.ready) {
          wordByWordAvailable = true;
          emit();
        }
      })
      .catch(() => {});
    content
      .syncContent()
      .then((status) => {
        if (!disposed && status.ready) {
          content.clearSurahCache();
          wordByWordAvailable = true;
          emit();
        }
      })
      .catch(() => {});
  }

  // ------------------------------------------------------------ handlers

  const withVerse = (act: (key: string) => void) => () => {
    const verse = currentVerse();
    if (verse) act(verse.verseKey);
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

  function hideReviewDone() {
    reviewDoneShown = false;
    if (reviewDoneTimer !== null) clearTimeout(reviewDoneTimer);
    reviewDoneTimer = null;
  }

  function closeHelp() {
    helpOpen = false;
    if (!store.get().coachmarkSeen) store.update({ coachmarkSeen: true });
    welcomeShown = false;
  }

  const handlers: SessionHandlers = {
    onTogglePlay: act(() => {
      cancelPending();
      if (!playing) {
        if (store.get().repeat.mode === "progressive") {
          if (restartPending) {
            repetition = 1;
            pass = 1;
            frontier = 0;
            phase = "single";
            restartPending = false;
            setIndex(0);
          }
        } else {
          repetition = 1;
          pass = 1;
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
    onOpenPassage: act((tab?: string) => {
      sheet = tab ? { kind: "passage", tab } : { kind: "passage" };
    }),
    onOpenSettings: act(() => {
      sheet = { kind: "settings" };
    }),
    onCloseSheet: act(() => {
      sheet = null;
    }),
    onToggleHelp: act(() => {
      if (helpOpen) closeHelp();
      else helpOpen = true;
    }),
    onDismissWelcome: act(() => {
      welcomeShown = false;
      if (!store.get().coachmarkSeen) store.update({ coachmarkSeen: true });
    }),
    onEscape: act(() => {
      if (helpOpen) closeHelp();
      else if (sheet) sheet = null;
      else if (deps.window?.insideShell()) deps.window.hideToTray();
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
      if (selection.mode === "review") {
        hideReviewDone();
        reviewDoneShown = true;
        reviewDoneTimer = setTimeout(() => {
          reviewDoneTimer = null;
          reviewDoneShown = false;
          emit();
        }, REVIEW_DONE_MS);
      }
    }),
    onStartReview: act(() => {
      hideReviewDone();
      const keys = dueKeys();
      if (keys.length > 0) deps.scheduler?.startReview([...keys]);
    }),
    onWordAudio: act((ref: WordRef) => {
      if (!store.get().wordAudio || !currentVerse()) return;
      cancelPending();
      setPlaying(false);
      deps.playback?.playWord?.(ref);
    }),
    onEnded,
  };

  return {
    ...handlers,
    getState() {
      snapshot ??= buildSnapshot();
      return snapshot;
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    dispose() {
      disposed = true;
      cancelPending();
      hideReviewDone();
      for (const u of unsubscribers) u();
      listeners.clear();
    },
  };
}
