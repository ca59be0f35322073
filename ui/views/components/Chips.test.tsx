// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { ChoiceChips, type Choice } from "./ChoiceChips";
import { FilterChips } from "./FilterChips";

afterEach(cleanup);

type Pace = "tight" | "normal" | "relaxed";
const CHOICES: readonly Choice<Pace>[] = [
  { value: "tight", label: "Serré" },
  { value: "normal", label: "Normal" },
  { value: "relaxed", label: "Détendu" },
];

function Group({ kind }: { kind: "choice" | "filter" }) {
  const [value, setValue] = useState<Pace>("normal");
  return (
    <>
      <button type="button">avant</button>
      {kind === "choice" ? (
        <ChoiceChips label="Rythme" choices={CHOICES} value={value} onChange={setValue} />
      ) : (
        <FilterChips label="Rythme" filters={CHOICES} value={value} onChange={setValue} />
      )}
      <output role="status">{value}</output>
    </>
  );
}

const chip = (name: string) => screen.getByRole("radio", { name });
const chosen = () => screen.getByRole("status").textContent;
/** Keyboard focus stops in the group's own elements (the group or its chips). */
const stops = () =>
  [...document.querySelectorAll<HTMLElement>("[role=radiogroup], [role=radio]")].filter(
    (el) => el.tabIndex >= 0,
  );

/** An arrow key on a chip; the focus moves in the task after the key. */
const arrow = (el: HTMLElement, key: string) =>
  act(async () => {
    fireEvent.keyDown(el, { key });
    await new Promise((resolve) => setTimeout(resolve, 0));
  });

describe.each(["choice", "filter"] as const)("%s chips", (kind) => {
  it("are one tab stop", () => {
    render(<Group kind={kind} />);
    expect(stops()).toHaveLength(1);
  });

  it("move between chips with the arrow keys, wrapping around", async () => {
    render(<Group kind={kind} />);
    act(() => chip("Normal").focus());
    await arrow(chip("Normal"), "ArrowRight");
    expect(document.activeElement).toBe(chip("Détendu"));
    await arrow(chip("Détendu"), "ArrowRight");
    expect(document.activeElement).toBe(chip("Serré"));
    await arrow(chip("Serré"), "ArrowLeft");
    expect(document.activeElement).toBe(chip("Détendu"));
  });

  it("keep exactly one chip on: choosing the one on leaves it on", () => {
    render(<Group kind={kind} />);
    fireEvent.click(chip("Serré"));
    expect(chosen()).toBe("tight");
    fireEvent.click(chip("Serré"));
    expect(chosen()).toBe("tight");
    expect(chip("Serré").getAttribute("aria-checked")).toBe("true");
    expect(chip("Normal").getAttribute("aria-checked")).toBe("false");
  });
});
