// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { shallow } from "zustand/shallow";
import { createReadable, type Readable } from "../model/readable";
import { usePaintedOnce, useStore } from "./hooks";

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

interface Pair {
  a: number;
  b: number;
}

describe("useStore", () => {
  function Reader({ store, draws }: { store: Readable<Pair>; draws: number[] }) {
    const { a } = useStore(store, (s) => ({ a: s.a }), shallow);
    draws.push(a);
    return <span>{a}</span>;
  }

  it("redraws only when the picked part changes by the given equality", () => {
    const store = createReadable<Pair>({ a: 1, b: 1 });
    const draws: number[] = [];
    const view = render(<Reader store={store} draws={draws} />);
    const first = draws.length;
    act(() => store.set({ a: 1, b: 2 }));
    expect(draws.length).toBe(first);
    act(() => store.set({ a: 5, b: 2 }));
    expect(view.container.textContent).toBe("5");
    expect(draws.length).toBe(first + 1);
  });

  it("tells nobody once the store is cleared, and nothing when the state is the same", () => {
    const store = createReadable<Pair>({ a: 1, b: 1 });
    let heard = 0;
    store.subscribe(() => heard++);
    store.set(store.getState());
    expect(heard).toBe(0);
    store.set({ a: 2, b: 1 });
    expect(heard).toBe(1);
    store.clear();
    store.set({ a: 3, b: 1 });
    expect(heard).toBe(1);
    expect(store.getState().a).toBe(3);
  });
});
