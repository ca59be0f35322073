// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { act, cleanup, render } from "@testing-library/react";
import type { StudyStore } from "../../model/record/store";
import { ReaderToolbar } from "./ReaderToolbar";

let visibility: DocumentVisibilityState = "visible";
Object.defineProperty(document, "visibilityState", { configurable: true, get: () => visibility });

afterEach(() => {
  cleanup();
  visibility = "visible";
});

const store = {} as StudyStore;
const toolbar = (autoMaster: boolean) =>
  render(
    <ReaderToolbar
      store={store}
      zoom={1}
      wordByWordAvailable
      readerWordByWord
      readerTranslation
      autoMaster={autoMaster}
    />,
  );
const dot = () => document.querySelector<HTMLElement>("[data-on]");

describe("ReaderToolbar's auto-mastery pulse", () => {
  it("pulses while auto-mastery is on and the page is shown, and holds still while it is hidden", () => {
    toolbar(true);
    expect(dot()).not.toBeNull();
    expect(dot()!.dataset.still).toBeUndefined();
    act(() => {
      visibility = "hidden";
      document.dispatchEvent(new Event("visibilitychange"));
    });
    expect(dot()!.dataset.still).toBe("true");
    act(() => {
      visibility = "visible";
      document.dispatchEvent(new Event("visibilitychange"));
    });
    expect(dot()!.dataset.still).toBeUndefined();
  });

  it("shows no pulse while auto-mastery is off", () => {
    toolbar(false);
    expect(dot()).toBeNull();
  });
});
