// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { Sheet, type SheetProps } from "./Sheet";

afterEach(cleanup);

function renderSheet(over: Partial<SheetProps> = {}) {
  const onClose = vi.fn();
  const utils = render(
    <Sheet open onClose={onClose} title="Paramètres" {...over}>
      <button type="button">Premier</button>
      <button type="button">Dernier</button>
    </Sheet>,
  );
  return { onClose, ...utils };
}

const scrim = () => document.querySelector<HTMLElement>('[data-part="scrim"]')!;

/** A whole primary-button click, as a pointer makes it. */
async function clickLikeAPointer(target: Element) {
  fireEvent.pointerDown(target, { button: 0, pointerType: "mouse" });
  fireEvent.mouseDown(target, { button: 0 });
  fireEvent.pointerUp(target, { button: 0, pointerType: "mouse" });
  fireEvent.mouseUp(target, { button: 0 });
  fireEvent.click(target, { button: 0 });
  await act(() => new Promise((r) => setTimeout(r, 0)));
}

describe("Sheet", () => {
  it("is a modal dialog named by its title", () => {
    renderSheet();
    const dialog = screen.getByRole("dialog", { name: "Paramètres" });
    expect(dialog.getAttribute("aria-describedby")).toBeNull();
    expect(screen.getByRole("heading", { name: "Paramètres" })).toBeTruthy();
  });

  it.each([
    [false, "Fermer (Échap)"],
    [true, "Fermer"],
  ])("plain close title %s: the close button is named %s and closes", (plain, name) => {
    const { onClose } = renderSheet({ plainCloseTitle: plain });
    const close = screen.getByRole("button", { name });
    expect(close.getAttribute("title")).toBe(name);
    fireEvent.click(close);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("closes on a click on the scrim, not on a click inside", async () => {
    const { onClose } = renderSheet();
    // Outside clicks are listened for from the next task on.
    await act(() => new Promise((r) => setTimeout(r, 0)));
    await clickLikeAPointer(screen.getByRole("button", { name: "Premier" }));
    expect(onClose).not.toHaveBeenCalled();
    await clickLikeAPointer(scrim());
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("closes on Escape, and the key never reaches the page's own handler", () => {
    const pageKeys = vi.fn();
    window.addEventListener("keydown", pageKeys);
    try {
      const { onClose } = renderSheet();
      fireEvent.keyDown(screen.getByRole("button", { name: "Premier" }), { key: "Escape", code: "Escape" });
      expect(onClose).toHaveBeenCalledTimes(1);
      expect(pageKeys).not.toHaveBeenCalled();
    } finally {
      window.removeEventListener("keydown", pageKeys);
    }
  });

  it("lets the caller's Escape order keep it open", () => {
    const order = vi.fn((e: KeyboardEvent) => e.preventDefault());
    const { onClose } = renderSheet({ onEscapeKeyDown: order });
    fireEvent.keyDown(document.activeElement!, { key: "Escape", code: "Escape" });
    expect(order).toHaveBeenCalledTimes(1);
    expect(onClose).not.toHaveBeenCalled();
  });

  it("keeps the keyboard focus inside: Tab from the last control wraps to the first", async () => {
    renderSheet();
    const dialog = screen.getByRole("dialog");
    await waitFor(() => expect(dialog.contains(document.activeElement)).toBe(true));
    const last = screen.getByRole("button", { name: "Dernier" });
    last.focus();
    fireEvent.keyDown(last, { key: "Tab" });
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Fermer (Échap)" }));
  });

  it("gives the focus back to the control that opened it", async () => {
    function Page() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button type="button" onClick={() => setOpen(true)}>
            Paramètres
          </button>
          <Sheet open={open} onClose={() => setOpen(false)} title="Paramètres">
            <input aria-label="Champ" />
          </Sheet>
        </>
      );
    }
    render(<Page />);
    const opener = screen.getByRole("button", { name: "Paramètres" });
    opener.focus();
    fireEvent.click(opener);
    const dialog = await screen.findByRole("dialog");
    await waitFor(() => expect(dialog.contains(document.activeElement)).toBe(true));

    fireEvent.click(screen.getByRole("button", { name: "Fermer (Échap)" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(opener));
  });

  it("shows a footer and a description when given", () => {
    renderSheet({ footer: <button type="button">Réviser</button>, description: "Tout le réglage" });
    const dialog = screen.getByRole("dialog");
    expect(dialog.querySelector('[data-part="sheet-foot"]')?.textContent).toBe("Réviser");
    const described = document.getElementById(dialog.getAttribute("aria-describedby")!);
    expect(described?.textContent).toBe("Tout le réglage");
  });

  it("renders nothing while closed", () => {
    renderSheet({ open: false });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(scrim()).toBeNull();
  });

  it("takes a width for wide sheets", () => {
    renderSheet({ width: 760 });
    expect(screen.getByRole("dialog").style.getPropertyValue("--sheet-width")).toBe("760px");
    act(() => undefined);
  });
});
