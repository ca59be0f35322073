import { describe, expect, it, vi } from "vitest";
import { createKeyListener, handleKey, sessionKeyHandlers, type KeyHandlers, type KeyPress } from "./keymap";

function handlers(withGrade = true) {
  const names = [
    "onTogglePlay",
    "onPrev",
    "onNext",
    "onSelectVerse",
    "onToggleRecall",
    "onReveal",
    "onCyclePractice",
    "onCycleDisplay",
    "onToggleGhost",
    "onToggleLock",
    "onToggleTafsir",
    "onToggleFragile",
    "onRemoveFragile",
    "onToggleMastered",
    "onUnmarkMastered",
    "onToggleAutoMaster",
    "onOpenPassage",
    "onOpenSettings",
    "onCloseSheet",
    "onToggleHelp",
    "onDismissWelcome",
    "onEscape",
    "onQuit",
    "onStartReview",
    "onWordAudio",
    "onEnded",
  ];
  const h = Object.fromEntries(names.map((n) => [n, vi.fn()])) as unknown as KeyHandlers &
    Record<string, ReturnType<typeof vi.fn>>;
  if (withGrade) h.onGrade = vi.fn();
  return h;
}

const press = (p: Partial<KeyPress>): KeyPress => ({
  key: "",
  code: "",
  ctrlKey: false,
  shiftKey: false,
  altKey: false,
  metaKey: false,
  ...p,
});

describe("key map", () => {
  it.each<[string, Partial<KeyPress>, string, unknown[] | null, boolean]>([
    ["Ctrl+L", { key: "l", code: "KeyL", ctrlKey: true }, "onToggleLock", null, true],
    ["Ctrl+Q", { key: "Q", code: "KeyQ", ctrlKey: true }, "onQuit", null, true],
    ["Ctrl+H", { key: "h", code: "KeyH", ctrlKey: true }, "onCyclePractice", null, true],
    [
      "Ctrl+Shift+H acts as H",
      { key: "H", code: "KeyH", ctrlKey: true, shiftKey: true },
      "onToggleRecall",
      null,
      false,
    ],
    ["?", { key: "?", code: "Comma", shiftKey: true }, "onToggleHelp", null, true],
    ["Space", { key: " ", code: "Space" }, "onTogglePlay", null, true],
    ["Left", { key: "ArrowLeft", code: "ArrowLeft" }, "onPrev", null, true],
    ["Right", { key: "ArrowRight", code: "ArrowRight" }, "onNext", null, true],
    ["Escape", { key: "Escape", code: "Escape" }, "onEscape", null, false],
    ["h", { key: "h", code: "KeyH" }, "onToggleRecall", null, false],
    ["d", { key: "d", code: "KeyD" }, "onCycleDisplay", null, false],
    ["g", { key: "g", code: "KeyG" }, "onToggleGhost", null, false],
    ["t", { key: "t", code: "KeyT" }, "onToggleTafsir", null, false],
    ["f", { key: "f", code: "KeyF" }, "onToggleFragile", null, false],
    ["Shift+F", { key: "F", code: "KeyF", shiftKey: true }, "onRemoveFragile", null, false],
    ["m", { key: "m", code: "KeyM" }, "onToggleMastered", null, false],
    ["Shift+M", { key: "M", code: "KeyM", shiftKey: true }, "onUnmarkMastered", null, false],
    ["a", { key: "a", code: "KeyA" }, "onToggleAutoMaster", null, false],
    ["p", { key: "p", code: "KeyP" }, "onOpenPassage", [], false],
    ["French & key grades again", { key: "&", code: "Digit1" }, "onGrade", ["again"], true],
    ["é grades hard", { key: "é", code: "Digit2" }, "onGrade", ["hard"], true],
    ["numpad 3 grades good", { key: "3", code: "Numpad3" }, "onGrade", ["good"], true],
  ])("%s", (_, p, action, args, consumed) => {
    const h = handlers();
    expect(handleKey(press(p), false, h)).toBe(consumed);
    expect(h[action]).toHaveBeenCalledTimes(1);
    if (args) expect(h[action]).toHaveBeenCalledWith(...args);
  });

  it("lets only the always rows act while locked", () => {
    const h = handlers();
    for (const p of [
      { code: "Space", key: " " },
      { key: "h", code: "KeyH" },
      { key: "1", code: "Digit1" },
      { key: "Escape", code: "Escape" },
      { key: "ArrowRight", code: "ArrowRight" },
      { key: "g", code: "KeyG" },
      { key: "F", code: "KeyF", shiftKey: true },
    ]) {
      expect(handleKey(press(p), true, h)).toBe(false);
    }
    expect(h.onTogglePlay).not.toHaveBeenCalled();
    expect(h.onToggleRecall).not.toHaveBeenCalled();
    expect(h.onGrade).not.toHaveBeenCalled();
    expect(h.onEscape).not.toHaveBeenCalled();
    expect(h.onNext).not.toHaveBeenCalled();
    expect(h.onToggleGhost).not.toHaveBeenCalled();
    expect(h.onRemoveFragile).not.toHaveBeenCalled();
    expect(handleKey(press({ key: "l", ctrlKey: true }), true, h)).toBe(true);
    expect(h.onToggleLock).toHaveBeenCalled();
    expect(handleKey(press({ key: "?", code: "Comma", shiftKey: true }), true, h)).toBe(true);
    expect(h.onToggleHelp).toHaveBeenCalled();
    expect(handleKey(press({ key: "q", code: "KeyQ", ctrlKey: true }), true, h)).toBe(true);
    expect(handleKey(press({ key: "h", code: "KeyH", ctrlKey: true }), true, h)).toBe(true);
    expect(h.onQuit).toHaveBeenCalledTimes(1);
    expect(h.onCyclePractice).toHaveBeenCalledTimes(1);
  });

  it("does not grade without the grade bar or with a modifier, and ignores text fields", () => {
    const h = handlers(false);
    expect(handleKey(press({ key: "1", code: "Digit1" }), false, h)).toBe(false);
    const g = handlers();
    expect(handleKey(press({ key: "1", code: "Digit1", altKey: true }), false, g)).toBe(false);
    expect(g.onGrade).not.toHaveBeenCalled();
    expect(
      handleKey(
        press({ code: "Space", key: " ", target: { tagName: "input" } as unknown as EventTarget }),
        false,
        g,
      ),
    ).toBe(false);
    expect(g.onTogglePlay).not.toHaveBeenCalled();
  });

  it.each<[string, Record<string, unknown>, boolean]>([
    ["text input", { tagName: "INPUT", type: "text" }, false],
    ["search field", { tagName: "input", type: "search" }, false],
    ["input without type", { tagName: "INPUT" }, false],
    ["textarea", { tagName: "TEXTAREA" }, false],
    ["select", { tagName: "SELECT" }, false],
    ["editable", { tagName: "DIV", isContentEditable: true }, false],
    ["checkbox", { tagName: "INPUT", type: "checkbox" }, true],
    ["button", { tagName: "BUTTON" }, true],
  ])("a key in a %s acts: %s", (_, target, acts) => {
    const h = handlers();
    handleKey(press({ key: "g", code: "KeyG", target: target as unknown as EventTarget }), false, h);
    expect(h.onToggleGhost).toHaveBeenCalledTimes(acts ? 1 : 0);
  });

  it("letter rows ignore Ctrl, Alt and Meta", () => {
    const h = handlers();
    handleKey(press({ key: "d", code: "KeyD", ctrlKey: true }), false, h);
    handleKey(press({ key: "a", code: "KeyA", altKey: true }), false, h);
    handleKey(press({ key: "t", code: "KeyT", metaKey: true }), false, h);
    expect(h.onCycleDisplay).toHaveBeenCalledTimes(1);
    expect(h.onToggleAutoMaster).toHaveBeenCalledTimes(1);
    expect(h.onToggleTafsir).toHaveBeenCalledTimes(1);
  });

  it("behind an open modal sheet only the always rows and Escape act; other keys are the sheet's", () => {
    const h = handlers();
    const acting = [
      press({ key: "l", code: "KeyL", ctrlKey: true }),
      press({ key: "q", code: "KeyQ", ctrlKey: true }),
      press({ key: "h", code: "KeyH", ctrlKey: true }),
      press({ key: "?", code: "Comma", shiftKey: true }),
      press({ key: "Escape", code: "Escape" }),
    ];
    for (const p of acting) handleKey(p, false, h, true);
    for (const n of ["onToggleLock", "onQuit", "onCyclePractice", "onToggleHelp", "onEscape"])
      expect(h[n], n).toHaveBeenCalledTimes(1);
    const sheetKeys = [
      press({ key: " ", code: "Space" }),
      press({ key: "ArrowLeft", code: "ArrowLeft" }),
      press({ key: "ArrowRight", code: "ArrowRight" }),
      press({ key: "1", code: "Digit1" }),
      ...["h", "d", "g", "t", "f", "m", "a", "p"].map((k) =>
        press({ key: k, code: `Key${k.toUpperCase()}` }),
      ),
      press({ key: "F", code: "KeyF", shiftKey: true }),
    ];
    for (const p of sheetKeys) expect(handleKey(p, false, h, true), p.code).toBe(false);
    for (const [name, fn] of Object.entries(h))
      if (!["onToggleLock", "onQuit", "onCyclePractice", "onToggleHelp", "onEscape"].includes(name))
        expect(fn, name).not.toHaveBeenCalled();
    // Closed again, the same keys reach the session.
    handleKey(press({ key: " ", code: "Space" }), false, h, false);
    expect(h.onTogglePlay).toHaveBeenCalledTimes(1);
  });

  it("the listener reads the lock and the handlers at each press and prevents consumed ones", () => {
    let locked = false;
    let current = handlers();
    const first = current;
    const listener = createKeyListener({ locked: () => locked, handlers: () => current });
    const event = (key: string, code: string) => {
      const e = {
        ...press({ key, code }),
        defaultPrevented: false,
        prevented: 0,
        preventDefault() {
          this.prevented++;
        },
      };
      listener(e as unknown as KeyboardEvent);
      return e;
    };
    expect(event(" ", "Space").prevented).toBe(1);
    expect(event("g", "KeyG").prevented).toBe(0);
    current = handlers();
    event(" ", "Space");
    expect(first.onTogglePlay).toHaveBeenCalledTimes(1);
    expect(current.onTogglePlay).toHaveBeenCalledTimes(1);
    locked = true;
    expect(event(" ", "Space").prevented).toBe(0);
    expect(current.onTogglePlay).toHaveBeenCalledTimes(1);
  });
});

describe("the session's key handlers", () => {
  it.each([
    [true, true],
    [false, false],
  ])("grading offered %s: the digit grades and is consumed: %s", (offered, graded) => {
    const h = handlers();
    const session = { ...h, onGrade: vi.fn(), getState: () => ({ gradingOffered: offered }) };
    const consumed = handleKey(press({ key: "1", code: "Digit1" }), false, sessionKeyHandlers(session));
    expect(consumed).toBe(graded);
    expect(session.onGrade).toHaveBeenCalledTimes(graded ? 1 : 0);
  });
});
