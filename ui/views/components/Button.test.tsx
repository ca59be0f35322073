// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { Button } from "./Button";

afterEach(cleanup);

describe("Button", () => {
  it("is a real button that does not submit forms", () => {
    const onSubmit = vi.fn((e: { preventDefault(): void }) => e.preventDefault());
    const onClick = vi.fn();
    render(
      <form onSubmit={onSubmit}>
        <Button onClick={onClick}>Réviser</Button>
      </form>,
    );
    const button = screen.getByRole("button", { name: "Réviser" });
    expect(button.tagName).toBe("BUTTON");
    expect(button.getAttribute("type")).toBe("button");
    fireEvent.click(button);
    expect(onClick).toHaveBeenCalledTimes(1);
    expect(onSubmit).not.toHaveBeenCalled();
  });

  it("is named by its title when it shows only an icon; the icon is hidden", () => {
    render(<Button icon="settings" title="Paramètres" />);
    const button = screen.getByRole("button", { name: "Paramètres" });
    expect(button.getAttribute("title")).toBe("Paramètres");
    const svg = button.querySelector("svg")!;
    expect(svg.getAttribute("aria-hidden")).toBe("true");
  });

  it("keeps its text as the name when it has one, the title as a tooltip", () => {
    render(
      <Button icon="settings" title="Ouvrir les paramètres (S)">
        Réglages
      </Button>,
    );
    const button = screen.getByRole("button", { name: "Réglages" });
    expect(button.getAttribute("aria-label")).toBeNull();
    expect(button.getAttribute("title")).toBe("Ouvrir les paramètres (S)");
  });

  it.each([
    [true, "true"],
    [false, "false"],
    [undefined, null],
  ])("pressed=%s is announced as aria-pressed=%s", (pressed, want) => {
    render(<Button pressed={pressed}>Mots</Button>);
    expect(screen.getByRole("button").getAttribute("aria-pressed")).toBe(want);
  });

  it("takes the keyboard focus", () => {
    render(<Button title="Lecture" icon="settings" />);
    const button = screen.getByRole("button", { name: "Lecture" });
    button.focus();
    expect(document.activeElement).toBe(button);
  });
});
