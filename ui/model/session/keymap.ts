// One key handler for the whole window: turns key presses into session actions.
// The bindings are one table, walked in order (first match wins); the help
// sheet lists its shortcuts from the same table, so the two cannot drift.
import type { Grade } from "../study/scheduler";
import type { SessionHandlers } from "./controller";

export type KeyHandlers = Omit<SessionHandlers, "onGrade"> & { onGrade?: (grade: Grade) => void };

/** The handlers a key can reach. */
export type KeyHandlerName =
  | "onToggleLock"
  | "onQuit"
  | "onCyclePractice"
  | "onToggleHelp"
  | "onGrade"
  | "onTogglePlay"
  | "onPrev"
  | "onNext"
  | "onEscape"
  | "onToggleRecall"
  | "onCycleDisplay"
  | "onToggleGhost"
  | "onToggleTafsir"
  | "onToggleFragile"
  | "onRemoveFragile"
  | "onToggleMastered"
  | "onUnmarkMastered"
  | "onToggleAutoMaster"
  | "onOpenPassage";

export interface KeyPress {
  key: string;
  code: string;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  target?: EventTarget | null;
}

export interface KeyBinding {
  /** Matched against the physical key (`code`), for keys whose character varies by layout. */
  code?: string;
  /** Matched against the character, lower-cased. */
  key?: string;
  /** Ctrl must be down (true) or up (false); either when absent. */
  ctrl?: boolean;
  /** Shift must be down (true) or up (false); either when absent. */
  shift?: boolean;
  /** No Ctrl, Alt or Meta at all. */
  bare?: boolean;
  handler: KeyHandlerName;
  /** Passed to the handler. */
  grade?: Grade;
  /** Still acts while the interface is locked. */
  whileLocked: boolean;
  /** The press is consumed (default action prevented). */
  consume: boolean;
}

const grades = (["again", "hard", "good"] as const).flatMap((grade, i) =>
  ["Digit", "Numpad"].map((pad): KeyBinding => ({
    code: `${pad}${i + 1}`,
    bare: true,
    handler: "onGrade",
    grade,
    whileLocked: false,
    consume: true,
  })),
);

const letter = (key: string, handler: KeyHandlerName, shift?: boolean): KeyBinding => ({
  key,
  shift,
  handler,
  whileLocked: false,
  consume: false,
});

export const KEY_BINDINGS: readonly KeyBinding[] = [
  { key: "l", ctrl: true, handler: "onToggleLock", whileLocked: true, consume: true },
  { key: "q", ctrl: true, handler: "onQuit", whileLocked: true, consume: true },
  { key: "h", ctrl: true, shift: false, handler: "onCyclePractice", whileLocked: true, consume: true },
  { key: "?", handler: "onToggleHelp", whileLocked: true, consume: true },
  ...grades,
  { code: "Space", handler: "onTogglePlay", whileLocked: false, consume: true },
  { code: "ArrowLeft", handler: "onPrev", whileLocked: false, consume: true },
  { code: "ArrowRight", handler: "onNext", whileLocked: false, consume: true },
  // Not consumed: a sheet or the window may still act on it.
  { code: "Escape", handler: "onEscape", whileLocked: false, consume: false },
  letter("h", "onToggleRecall"),
  letter("d", "onCycleDisplay"),
  letter("g", "onToggleGhost"),
  letter("t", "onToggleTafsir"),
  letter("f", "onToggleFragile", false),
  letter("f", "onRemoveFragile", true),
  letter("m", "onToggleMastered", false),
  letter("m", "onUnmarkMastered", true),
  letter("a", "onToggleAutoMaster"),
  letter("p", "onOpenPassage"),
];

// Inputs that take typed text; a focused checkbox or range still lets the keys act.
const TEXT_INPUT_TYPES = new Set(["", "text", "search", "email", "number", "password", "url", "tel"]);

function isTextEntry(target: EventTarget | null | undefined): boolean {
  const el = target as { tagName?: string; type?: string; isContentEditable?: boolean } | null | undefined;
  const tag = el?.tagName?.toUpperCase();
  if (tag === "INPUT") return TEXT_INPUT_TYPES.has((el?.type ?? "").toLowerCase());
  return tag === "TEXTAREA" || tag === "SELECT" || el?.isContentEditable === true;
}

function matches(b: KeyBinding, e: KeyPress): boolean {
  if (b.code !== undefined && b.code !== e.code) return false;
  if (b.key !== undefined && b.key !== e.key.toLowerCase()) return false;
  if (b.ctrl !== undefined && b.ctrl !== e.ctrlKey) return false;
  if (b.shift !== undefined && b.shift !== e.shiftKey) return false;
  if (b.bare && (e.ctrlKey || e.altKey || e.metaKey)) return false;
  return true;
}

/**
 * The binding a press reaches, or null; a handler the caller left out skips its rows.
 * While a modal sheet is open only the "always" rows and Escape act: every
 * other key belongs to the focused control of the sheet.
 */
export function findBinding(
  e: KeyPress,
  locked: boolean,
  h: Partial<KeyHandlers>,
  modal = false,
): KeyBinding | null {
  if (isTextEntry(e.target)) return null;
  for (const b of KEY_BINDINGS) {
    if (locked && !b.whileLocked) continue;
    if (modal && !b.whileLocked && b.handler !== "onEscape") continue;
    if (h[b.handler] === undefined) continue;
    if (matches(b, e)) return b;
  }
  return null;
}

/** Runs the action bound to a key press; true when the press is consumed. */
export function handleKey(e: KeyPress, locked: boolean, h: KeyHandlers, modal = false): boolean {
  const b = findBinding(e, locked, h, modal);
  if (!b) return false;
  if (b.handler === "onGrade") h.onGrade?.(b.grade!);
  else (h[b.handler] as () => void)();
  return b.consume;
}

/** A session's handlers as keys reach them: grading only while the grade bar is offered. */
export function sessionKeyHandlers(
  session: SessionHandlers & { getState(): { gradingOffered: boolean } },
): KeyHandlers {
  return { ...session, onGrade: session.getState().gradingOffered ? session.onGrade : undefined };
}

interface KeyMapSource {
  locked(): boolean;
  /** The handlers of this moment; `onGrade` only while the grade bar is offered. */
  handlers(): KeyHandlers;
  /** Whether a modal sheet is open. */
  modal?(): boolean;
}

/**
 * The window's keydown listener. It reads the lock and the handlers at each
 * press, so it always calls the latest ones.
 */
export function createKeyListener(source: KeyMapSource): (e: KeyboardEvent) => void {
  return (e) => {
    if (e.defaultPrevented) return;
    if (handleKey(e, source.locked(), source.handlers(), source.modal?.() ?? false)) e.preventDefault();
  };
}
