import { describe, expect, it } from "vitest";
import { findBinding, KEY_BINDINGS, type KeyBinding, type KeyPress } from "../../../model/session/keymap";
import { keyCaption, SHORTCUT_ROWS, shortcutRows } from "./helpModel";

const press = (p: Partial<KeyPress>): KeyPress => ({
  key: "",
  code: "",
  ctrlKey: false,
  shiftKey: false,
  altKey: false,
  metaKey: false,
  ...p,
});

describe("help shortcuts", () => {
  it("explains every handler the key map reaches, each exactly once, and nothing else", () => {
    const explained = SHORTCUT_ROWS.flatMap((r) => r.handlers);
    expect(new Set(explained).size).toBe(explained.length);
    expect([...new Set(KEY_BINDINGS.map((b) => b.handler))].sort()).toEqual([...explained].sort());
  });

  it("lists the keys as the key map binds them", () => {
    expect(shortcutRows().map((r) => r.keys)).toEqual([
      "Espace",
      "← →",
      "F",
      "Maj + F",
      "M",
      "Maj + M",
      "A",
      "1 / 2 / 3",
      "H",
      "Ctrl + H",
      "D",
      "P",
      "T",
      "G",
      "Ctrl + L",
      "Ctrl + Q",
      "Échap",
      "?",
    ]);
  });

  it("every caption names a press that reaches its binding's handler", () => {
    // Turn each caption back into a key press and ask the key map what it does.
    const all = Object.fromEntries(KEY_BINDINGS.map((b) => [b.handler, () => undefined]));
    for (const b of KEY_BINDINGS) {
      const caption = keyCaption(b);
      const parts = caption.split(" + ");
      const base = parts[parts.length - 1];
      const p = press({
        ctrlKey: parts.includes("Ctrl"),
        shiftKey: parts.includes("Maj"),
        key: b.key ?? base,
        code: b.code ?? "",
      });
      expect(findBinding(p, false, all)?.handler, caption).toBe(b.handler);
    }
  });

  it("follows a change of the key map", () => {
    const moved: KeyBinding[] = KEY_BINDINGS.map((b) =>
      b.handler === "onToggleGhost" ? { ...b, key: "x", ctrl: true } : b,
    );
    const ghost = shortcutRows(moved).find((r) => r.label.startsWith("Activer le mode fantôme"));
    expect(ghost?.keys).toBe("Ctrl + X");
    const withoutQuit = shortcutRows(KEY_BINDINGS.filter((b) => b.handler !== "onQuit"));
    expect(withoutQuit.some((r) => r.keys === "Ctrl + Q")).toBe(false);
  });
});
