// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { memoryStore } from "../../testing/memoryStore";
import { applyTheme, applyWindowOpacity, bindTheme } from "./applyTheme";
import { THEME_IDS } from "./palettes";
import { themeTokens } from "./tokens";

const root = () => document.documentElement;
const prop = (name: string) => root().style.getPropertyValue(name);

afterEach(() => {
  root().removeAttribute("style");
  delete root().dataset.theme;
});

describe("applyTheme", () => {
  it.each(THEME_IDS)("puts every token of %s on the document root", (id) => {
    applyTheme(document, id, 0.8);
    const { properties, colorScheme } = themeTokens(id, 0.8);
    for (const [name, value] of Object.entries(properties)) expect(prop(name), name).toBe(value);
    expect(root().dataset.theme).toBe(id);
    expect(document.body.style.colorScheme).toBe(colorScheme);
  });

  it("replaces every value when the theme changes", () => {
    applyTheme(document, "galaxy", 1);
    const before = { accent: prop("--accent"), hover: prop("--accent-hover"), veil: prop("--veil") };
    applyTheme(document, "parchemin", 1);
    expect(prop("--accent")).not.toBe(before.accent);
    expect(prop("--accent-hover")).not.toBe(before.hover);
    expect(prop("--veil")).not.toBe(before.veil);
    expect(document.body.style.colorScheme).toBe("light");
  });

  it("lets the window opacity change only the window paint", () => {
    applyTheme(document, "rawda", 1);
    const raise = prop("--bg-raise");
    applyWindowOpacity(document, "rawda", 0.25);
    expect(prop("--bg-window")).toBe("rgba(8, 17, 9, 0.25)");
    expect(prop("--bg-raise")).toBe(raise);
  });
});

describe("bindTheme", () => {
  it("follows the store's theme and opacity until unbound", () => {
    const store = memoryStore();
    const unbind = bindTheme(document, store);
    expect(root().dataset.theme).toBe("galaxy");
    expect(prop("--bg-window")).toBe("#0a0a13");

    store.update({ theme: "contrast" });
    expect(root().dataset.theme).toBe("contrast");
    expect(prop("--accent")).toBe("#ffd54a");

    store.update({ opacity: 0.5 });
    expect(prop("--bg-window")).toBe("rgba(0, 0, 0, 0.5)");

    store.update({ theme: "parchemin" });
    // The new theme keeps the current opacity.
    expect(prop("--bg-window")).toBe("rgba(242, 233, 216, 0.5)");

    unbind();
    store.update({ theme: "galaxy" });
    expect(root().dataset.theme).toBe("parchemin");
    store.dispose();
  });
});
