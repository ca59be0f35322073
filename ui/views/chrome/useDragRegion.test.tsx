// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render } from "@testing-library/react";
import type { ChromeActions } from "./chromeActions";
import { dragRegionHandlers } from "./useDragRegion";

afterEach(cleanup);

function region(locked = false) {
  const actions = { startDrag: vi.fn(), toggleMaximize: vi.fn() } as unknown as ChromeActions;
  const view = render(
    <div data-testid="strip" {...dragRegionHandlers(actions, locked)}>
      <span>Titre</span>
      <button type="button">x</button>
    </div>,
  );
  return {
    actions,
    strip: view.getByTestId("strip"),
    title: view.getByText("Titre"),
    button: view.getByText("x"),
  };
}

describe("drag region", () => {
  it("a double click toggles maximise and moves nothing", () => {
    const { actions, title } = region();
    fireEvent.mouseDown(title, { button: 0, detail: 1, screenX: 50, screenY: 10 });
    fireEvent.mouseUp(title, { button: 0 });
    fireEvent.mouseDown(title, { button: 0, detail: 2, screenX: 50, screenY: 10 });
    fireEvent.mouseUp(title, { button: 0 });
    fireEvent.doubleClick(title);
    expect(actions.toggleMaximize).toHaveBeenCalledTimes(1);
    expect(actions.startDrag).not.toHaveBeenCalled();
  });

  it.each([
    ["a press and a pull of 6 px moves the window once", [[56, 10, 1]], 1],
    ["a press and a jitter of 2 px does not move it", [[52, 11, 1]], 0],
    ["a move after the button was let go does not move it", [[80, 10, 0]], 0],
  ] as const)("%s", (_name, moves, drags) => {
    const { actions, title } = region();
    fireEvent.mouseDown(title, { button: 0, detail: 1, screenX: 50, screenY: 10 });
    for (const [x, y, buttons] of moves) fireEvent.mouseMove(title, { screenX: x, screenY: y, buttons });
    fireEvent.mouseMove(title, { screenX: 200, screenY: 10, buttons: 0 });
    expect(actions.startDrag).toHaveBeenCalledTimes(drags);
  });

  it("a pull out of the strip moves the window; a press on a button never does", () => {
    const { actions, strip, button } = region();
    fireEvent.mouseDown(strip, { button: 0, detail: 1, screenX: 50, screenY: 10 });
    fireEvent.mouseLeave(strip, { buttons: 1 });
    expect(actions.startDrag).toHaveBeenCalledTimes(1);
    fireEvent.mouseDown(button, { button: 0, detail: 1, screenX: 50, screenY: 10 });
    fireEvent.mouseMove(button, { screenX: 90, screenY: 10, buttons: 1 });
    fireEvent.doubleClick(button);
    expect(actions.startDrag).toHaveBeenCalledTimes(1);
    expect(actions.toggleMaximize).not.toHaveBeenCalled();
  });

  it("does nothing while locked", () => {
    const { actions, title } = region(true);
    fireEvent.mouseDown(title, { button: 0, detail: 1, screenX: 50, screenY: 10 });
    fireEvent.mouseMove(title, { screenX: 90, screenY: 10, buttons: 1 });
    fireEvent.doubleClick(title);
    expect(actions.startDrag).not.toHaveBeenCalled();
    expect(actions.toggleMaximize).not.toHaveBeenCalled();
  });
});
