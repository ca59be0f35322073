// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { usePaintedOnce } from "./hooks";

function Probe({ at }: { at: unknown }) {
  return <span>{usePaintedOnce(at) ? "painted" : "first"}</span>;
}

/** One frame and the task after it: what the hook waits for. */
const paint = () =>
  act(
    () =>
      new Promise<void>((resolve) =>
        requestAnimationFrame(() => setTimeout(() => setTimeout(resolve, 0), 0)),
      ),
  );

afterEach(cleanup);

describe("usePaintedOnce", () => {
  it("is false for a key until a frame of it was painted, and again for each new key", async () => {
    const view = render(<Probe at={2} />);
    expect(view.container.textContent).toBe("first");
    await paint();
    expect(view.container.textContent).toBe("painted");
    view.rerender(<Probe at={3} />);
    expect(view.container.textContent).toBe("first");
    await paint();
    expect(view.container.textContent).toBe("painted");
    view.rerender(<Probe at={2} />);
    expect(view.container.textContent).toBe("first");
  });

  it("never reports a key painted when it changed before the frame", async () => {
    const view = render(<Probe at="a" />);
    view.rerender(<Probe at="b" />);
    view.rerender(<Probe at="a" />);
    expect(view.container.textContent).toBe("first");
    await paint();
    expect(view.container.textContent).toBe("painted");
  });
});
