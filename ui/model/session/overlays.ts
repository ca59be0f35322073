// What lies over the main screen: the open sheets (a stack, so a sheet opened
// from another closes back onto it), the help, the first-run welcome card and
// the review-done notice. Escape closes them in a fixed order.
import { createReadable, type Readable } from "../readable";

export type SheetKind = "passage" | "settings" | "atlas" | "download" | "surahPicker";

export interface SheetState {
  kind: SheetKind;
  /** The tab a sheet opens on, when it has tabs. */
  tab?: string;
  /** What the sheet works on (the surah picker: the playlist it adds to). */
  target?: string;
}

type Notice = null | "reviewDone";

/**
 * Sheets drawn over the sheet they belong to: Escape closes them together
 * with it (the atlas with the passage sheet, the downloads with the settings).
 */
const LIVES_IN: Partial<Record<SheetKind, SheetKind>> = { atlas: "passage", download: "settings" };

export interface OverlayState {
  /** Bottom first; the last one is the sheet on top. */
  sheets: readonly SheetState[];
  /** The sheet on top, or null. */
  sheet: SheetState | null;
  helpOpen: boolean;
  /** Never shown while the help is open. */
  welcomeShown: boolean;
  notice: Notice;
}

export const REVIEW_DONE_MS = 6000;

interface OverlayOptions {
  /** Whether the welcome card is due at start (the coachmark was never seen). */
  welcome: boolean;
  /** Called when the welcome card is dismissed or the help closed from inside it (not by its key). */
  onCoachmarkSeen(): void;
}

export interface OverlayStore extends Readable<OverlayState> {
  /** Opens a sheet on top; the same kind already on top is replaced. */
  openSheet(sheet: SheetState): void;
  /** Closes the sheet on top (or the given kind and what lies over it). */
  closeSheet(kind?: SheetKind): void;
  closeAllSheets(): void;
  toggleHelp(): void;
  dismissWelcome(): void;
  showNotice(notice: Exclude<Notice, null>, ms: number): void;
  hideNotice(): void;
  /** Closes the topmost overlay (a sheet with the sheet it lives in); false when nothing was open. */
  escape(): boolean;
  dispose(): void;
}

export function createOverlayStore(o: OverlayOptions): OverlayStore {
  let sheets: readonly SheetState[] = [];
  let helpOpen = false;
  let welcome = o.welcome;
  let notice: Notice = null;
  let noticeTimer: ReturnType<typeof setTimeout> | null = null;
  const current = (): OverlayState => ({
    sheets,
    sheet: sheets[sheets.length - 1] ?? null,
    helpOpen,
    welcomeShown: welcome && !helpOpen,
    notice,
  });
  const view = createReadable(current());

  function emit() {
    view.set(current());
  }

  function seen() {
    welcome = false;
    o.onCoachmarkSeen();
  }

  function closeHelp() {
    helpOpen = false;
    seen();
  }

  function clearNoticeTimer() {
    if (noticeTimer !== null) clearTimeout(noticeTimer);
    noticeTimer = null;
  }

  return {
    getState: view.getState,
    getInitialState: view.getInitialState,
    subscribe: view.subscribe,
    openSheet(sheet) {
      const top = sheets[sheets.length - 1];
      sheets = top?.kind === sheet.kind ? [...sheets.slice(0, -1), sheet] : [...sheets, sheet];
      emit();
    },
    closeSheet(kind) {
      if (sheets.length === 0) return;
      const at = kind === undefined ? sheets.length - 1 : sheets.findIndex((s) => s.kind === kind);
      if (at < 0) return;
      sheets = sheets.slice(0, at);
      emit();
    },
    closeAllSheets() {
      if (sheets.length === 0) return;
      sheets = [];
      emit();
    },
    toggleHelp() {
      // The help key opens and closes the help without counting it as read.
      helpOpen = !helpOpen;
      emit();
    },
    dismissWelcome() {
      if (!welcome) return;
      seen();
      emit();
    },
    showNotice(next, ms) {
      clearNoticeTimer();
      notice = next;
      noticeTimer = setTimeout(() => {
        noticeTimer = null;
        notice = null;
        emit();
      }, ms);
      emit();
    },
    hideNotice() {
      if (notice === null && noticeTimer === null) return;
      clearNoticeTimer();
      notice = null;
      emit();
    },
    escape() {
      if (helpOpen) {
        closeHelp();
      } else if (sheets.length > 0) {
        const home = LIVES_IN[sheets[sheets.length - 1].kind];
        const at = home === undefined ? -1 : sheets.findIndex((s) => s.kind === home);
        sheets = sheets.slice(0, at >= 0 ? at : sheets.length - 1);
      } else {
        return false;
      }
      emit();
      return true;
    },
    dispose() {
      clearNoticeTimer();
      view.clear();
    },
  };
}
