// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { createStudyStore } from "../../model/record/store";
import { MemoryStorage } from "../../testing/memoryStorage";
import { SAVE_FAILED_CLOSE, SAVE_FAILED_TEXT, SaveFailedNotice } from "./SaveFailedNotice";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("save failed notice", { timeout: 20_000 }, () => {
  it("shows when a save is refused, goes when one is taken, and once closed stays closed", () => {
    const storage = new MemoryStorage();
    const store = createStudyStore(storage, { window: null, document: null, language: () => "fr" });
    render(<SaveFailedNotice saveFailed={store.saveFailed} />);
    const save = (patch: { opacity: number }) =>
      act(() => {
        store.update(patch);
        vi.advanceTimersByTime(160);
      });
    expect(screen.queryByRole("alert")).toBeNull();

    storage.failWrites = true;
    save({ opacity: 0.5 });
    expect(screen.getByRole("alert").textContent).toBe(SAVE_FAILED_TEXT);
    save({ opacity: 0.6 });
    expect(screen.getAllByRole("alert")).toHaveLength(1);

    storage.failWrites = false;
    save({ opacity: 0.7 });
    expect(screen.queryByRole("alert")).toBeNull();

    storage.failWrites = true;
    save({ opacity: 0.8 });
    fireEvent.click(screen.getByRole("button", { name: SAVE_FAILED_CLOSE }));
    expect(screen.queryByRole("alert")).toBeNull();
    save({ opacity: 0.9 });
    storage.failWrites = false;
    save({ opacity: 1 });
    storage.failWrites = true;
    save({ opacity: 0.4 });
    expect(screen.queryByRole("alert")).toBeNull();
  });
});
