// Puts a theme on the page: every custom property on the document root, so
// one place defines them all and a switch repaints every surface at once.
import type { StoreCore } from "../../model/record/storeCore";
import { themeTokens, windowTokens } from "./tokens";
import type { ThemeId } from "./palettes";

function setAll(root: HTMLElement, properties: Record<string, string>) {
  for (const [name, value] of Object.entries(properties)) root.style.setProperty(name, value);
}

/** Sets every token of the theme, `data-theme` and the colour scheme on the root. */
export function applyTheme(doc: Document, themeId: ThemeId, opacity: number): void {
  const root = doc.documentElement;
  const { properties, colorScheme } = themeTokens(themeId, opacity);
  setAll(root, properties);
  // On the body, not the root: a dark scheme on the root gives the page an
  // opaque dark canvas, and the window must stay see-through at low opacity.
  doc.body.style.colorScheme = colorScheme;
  root.dataset.theme = themeId;
}

/** Only the window paint changes with the opacity; text, controls and sheets stay opaque. */
export function applyWindowOpacity(doc: Document, themeId: ThemeId, opacity: number): void {
  setAll(doc.documentElement, windowTokens(themeId, opacity));
}

/** Applies the stored theme now and follows `theme` and `opacity`; returns the unsubscribe. */
export function bindTheme(doc: Document, store: Pick<StoreCore, "get" | "subscribeField">): () => void {
  applyTheme(doc, store.get().theme, store.get().opacity);
  const offTheme = store.subscribeField("theme", (theme) => applyTheme(doc, theme, store.get().opacity));
  const offOpacity = store.subscribeField("opacity", (opacity) =>
    applyWindowOpacity(doc, store.get().theme, opacity),
  );
  return () => {
    offTheme();
    offOpacity();
  };
}
