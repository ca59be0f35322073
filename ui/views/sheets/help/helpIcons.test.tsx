// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { act, cleanup, render } from "@testing-library/react";
import { createApp, type App } from "../../../app/createApp";
import { MemoryStorage } from "../../../testing/memoryStorage";
import { BarButtons } from "../../chrome/BarButtons";
import { overlayBarButtons, windowBarButtons, type BarButton, type BarInput } from "../../chrome/barModel";
import type { ChromeActions } from "../../chrome/chromeActions";
import { HelpSheet } from "./HelpSheet";

const apps: App[] = [];
afterEach(() => {
  cleanup();
  for (const a of apps.splice(0)) a.dispose();
});

const noActions = new Proxy({}, { get: () => () => undefined }) as ChromeActions;

/** Every button either bar can show, drawn by the bar itself. */
function barIcons(input: BarInput): Map<string, string> {
  const all = new Map<string, BarButton>();
  for (const b of [...windowBarButtons(input), ...overlayBarButtons(input)]) all.set(b.id, b);
  const view = render(
    <BarButtons
      buttons={[...all.values()]}
      actions={noActions}
      displayMode={input.displayMode}
      locked={input.locked}
    />,
  );
  const out = new Map<string, string>();
  [...all.keys()].forEach((id, i) => {
    const svg = view.container.querySelectorAll("button")[i].querySelector("svg")!;
    out.set(id, svg.outerHTML);
  });
  view.unmount();
  return out;
}

describe("the help's bar section", () => {
  it.each([
    ["normal", false],
    ["minimalist", true],
  ] as const)("draws each bar button with the bar's own icon (%s view, locked %s)", (displayMode, locked) => {
    const app = createApp({
      storage: new MemoryStorage(JSON.stringify({ coachmarkSeen: true, displayMode })),
      storeOptions: { window: null, document: null, language: () => "fr" },
    });
    apps.push(app);
    if (locked) act(() => app.store.update({ locked: true }));
    const input: BarInput = {
      insideShell: true,
      locked,
      alwaysOnTop: true,
      ghost: false,
      tafsirOpen: false,
      displayMode,
      minimalFocusMode: false,
    };
    const bar = barIcons(input);
    const help = render(<HelpSheet app={app} />);
    act(() => app.overlays.toggleHelp());
    const entries = new Map(
      [...help.baseElement.querySelectorAll<HTMLElement>("[data-bar]")].map((e) => [
        e.dataset.bar!,
        e.querySelector("svg")!.outerHTML,
      ]),
    );
    // Every button the bar shows is explained, with the very icon the bar draws.
    for (const [id, icon] of bar) expect(entries.get(id), id).toBe(icon);
  });
});
