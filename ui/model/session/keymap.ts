// One key handler for the whole window: turns key presses into session actions.
import type { Grade } from "../study/scheduler";
import type { SessionHandlers } from "./controller";

export type KeyHandlers = Omit<SessionHandlers, "onGrade"> & { onGrade?: (grade: Grade) => void };

export interface KeyPress {
  key: string;
  code: string;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  target?: EventTarget | null;
}

const GRADE_CODES: Record<string, Grade> = {
  Digit1: "again",
  Digit2: "hard",
  Digit3: "good",
  Numpad1: "again",
  Numpad2: "hard",
  Numpad3: "good",
};

// Inputs that take typed text; a focused checkbox or range still lets the keys act.
const TEXT_INPUT_TYPES = new Set(["", "text", "search", "email", "number", "password", "url", "tel"]);

function isTextEntry(target: EventTarget | null | undefined): boolean {
  const el = target as { tagName?: string; type?: string; isContentEditable?: boolean } | null | undefined;
  const tag = el?.tagName?.toUpperCase();
  if (tag === "INPUT") return TEXT_INPUT_TYPES.has((el?.type ?? "").toLowerCase());
  return tag === "TEXTAREA" || tag === "SELECT" || el?.isContentEditable === true;
}

/** Runs the action bound to a key press; true when the press is consumed. */
export function handleKey(e: KeyPress, locked: boolean, h: KeyHandlers): boolean {
  if (isTextEntry(e.target)) return false;
  const key = e.key.toLowerCase();
  if (e.ctrlKey && key === "l") return (h.onToggleLock(), true);
  if (e.ctrlKey && key === "q") return (h.onQuit(), true);
  if (e.ctrlKey && key === "h" && !e.shiftKey) return (h.onCyclePractice(), true);
  if (key === "?") return (h.onToggleHelp(), true);
  if (locked) return false;
  const grade = GRADE_CODES[e.code];
  if (grade && h.onGrade && !e.ctrlKey && !e.altKey && !e.metaKey) return (h.onGrade(grade), true);
  if (e.code === "Space") return (h.onTogglePlay(), true);
  if (e.code === "ArrowLeft") return (h.onPrev(), true);
  if (e.code === "ArrowRight") return (h.onNext(), true);
  if (e.code === "Escape") return (h.onEscape(), false);
  const letters: Record<string, () => void> = {
    h: h.onToggleRecall,
    d: h.onCycleDisplay,
    g: h.onToggleGhost,
    t: h.onToggleTafsir,
    f: e.shiftKey ? h.onRemoveFragile : h.onToggleFragile,
    m: e.shiftKey ? h.onUnmarkMastered : h.onToggleMastered,
    a: h.onToggleAutoMaster,
    p: () => h.onOpenPassage(),
  };
  letters[key]?.();
  return false;
}

export interface KeyMapSource {
  locked(): boolean;
  /** The handlers of this moment; `onGrade` only while the grade bar is offered. */
  handlers(): KeyHandlers;
}

/**
 * The window's keydown listener. It reads the lock and the handlers at each
 * press, so it always calls the latest ones.
 */
export function createKeyListener(source: KeyMapSource): (e: KeyboardEvent) => void {
  return (e) => {
    if (e.defaultPrevented) return;
    if (handleKey(e, source.locked(), source.handlers())) e.preventDefault();
  };
}
