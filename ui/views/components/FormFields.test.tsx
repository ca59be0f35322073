// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { CheckField, NumberField, RangeField, SelectField } from "./FormFields";

afterEach(cleanup);

describe("form fields", () => {
  it("name each control by its label and hand back what the user set", () => {
    const select = vi.fn();
    const number = vi.fn();
    const range = vi.fn();
    const check = vi.fn();
    render(
      <>
        <SelectField
          label="Sourate"
          value={2}
          choices={[
            { value: 1, label: "Al-Faatiha" },
            { value: 2, label: "Al-Baqara" },
          ]}
          onChange={select}
        />
        <NumberField label="Du verset" value="3" min={1} max={7} onChange={number} />
        <RangeField label="Vitesse" value={1} range={{ min: 0.5, max: 2, step: 0.25 }} onChange={range} />
        <CheckField label="Audio mot à mot" checked={false} onChange={check} />
      </>,
    );
    const sourate = screen.getByLabelText<HTMLSelectElement>("Sourate");
    expect(sourate.value).toBe("2");
    fireEvent.change(sourate, { target: { value: "1" } });
    expect(select).toHaveBeenCalledWith("1");

    const from = screen.getByLabelText<HTMLInputElement>("Du verset");
    expect([from.min, from.max, from.value]).toEqual(["1", "7", "3"]);
    fireEvent.change(from, { target: { value: "5" } });
    expect(number).toHaveBeenCalledWith("5");

    fireEvent.change(screen.getByLabelText("Vitesse"), { target: { value: "1.5" } });
    expect(range).toHaveBeenCalledWith(1.5);

    fireEvent.click(screen.getByLabelText("Audio mot à mot"));
    expect(check).toHaveBeenCalledWith(true);
  });
});
