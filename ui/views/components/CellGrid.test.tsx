// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { CellGrid, gridKeyMove } from "./CellGrid";

afterEach(cleanup);

describe("gridKeyMove", () => {
  // 10 cells, 4 to a row: 0-3 / 4-7 / 8-9
  it.each([
    ["ArrowRight", 2, { to: 3 }],
    ["ArrowRight", 9, { to: 9 }],
    ["ArrowLeft", 0, { to: 0 }],
    ["ArrowLeft", 4, { to: 3 }],
    ["ArrowDown", 1, { to: 5 }],
    ["ArrowDown", 6, null],
    ["ArrowDown", 5, { to: 9 }],
    ["ArrowUp", 9, { to: 5 }],
    ["ArrowUp", 3, null],
    ["Home", 7, { to: 0 }],
    ["End", 2, { to: 9 }],
    ["Enter", 4, "activate"],
    [" ", 4, "activate"],
    ["a", 4, null],
  ] as const)("%s from %i", (key, from, expected) => {
    expect(gridKeyMove(key, from, 10, 4)).toEqual(expected);
  });
});

describe("CellGrid", () => {
  function draw(activated: number[]) {
    return render(
      <CellGrid count={5} className="g" label="Cellules" onActivate={(i) => activated.push(i)}>
        {(i, cell) => (
          <span key={i} {...cell} role="button">
            {`c${i}`}
          </span>
        )}
      </CellGrid>,
    );
  }
  const cell = (i: number) => screen.getByRole("button", { name: `c${i}` });

  it("offers one tab stop, moves it with the arrows and acts on Enter", () => {
    const activated: number[] = [];
    draw(activated);
    expect(screen.getAllByRole("button").map((b) => b.tabIndex)).toEqual([0, -1, -1, -1, -1]);
    cell(0).focus();
    // jsdom lays nothing out: one column, so down moves by one cell.
    fireEvent.keyDown(cell(0), { key: "ArrowDown" });
    expect(document.activeElement).toBe(cell(1));
    fireEvent.keyDown(cell(1), { key: "End" });
    expect(document.activeElement).toBe(cell(4));
    expect(screen.getAllByRole("button").map((b) => b.tabIndex)).toEqual([-1, -1, -1, -1, 0]);
    fireEvent.keyDown(cell(4), { key: "Enter" });
    fireEvent.keyDown(cell(4), { key: " " });
    expect(activated).toEqual([4, 4]);
    expect(screen.getByRole("group", { name: "Cellules" })).toBeTruthy();
  });

  it("focuses its first cell on appearing when asked, and only then", () => {
    const grid = (focusOnMount: boolean) => (
      <CellGrid count={3} className="g" label="Cellules" onActivate={() => {}} focusOnMount={focusOnMount}>
        {(i, c) => (
          <span key={i} {...c} role="button">
            {`c${i}`}
          </span>
        )}
      </CellGrid>
    );
    const view = render(grid(false));
    expect(document.activeElement).toBe(document.body);
    view.unmount();
    render(grid(true));
    expect(document.activeElement).toBe(cell(0));
  });

  it("keeps the tab stop on a cell that exists when the grid shrinks", () => {
    const activated: number[] = [];
    const view = draw(activated);
    cell(4).focus();
    view.rerender(
      <CellGrid count={2} className="g" label="Cellules" onActivate={() => {}}>
        {(i, c) => (
          <span key={i} {...c} role="button">
            {`c${i}`}
          </span>
        )}
      </CellGrid>,
    );
    expect(screen.getAllByRole("button").map((b) => b.tabIndex)).toEqual([-1, 0]);
  });
});
