// The buttons of the window bar (full layout) and of the single-verse
// layout's top bar: order, titles, pressed states, and which exist only
// inside the window shell.
import type { Settings } from "../../model/record/studyRecord";
import type { IconName } from "../components/Icon";

export const BRAND_GLYPH = "۞";

export type BarButtonId =
  | "passage"
  | "focus"
  | "tafsir"
  | "lock"
  | "pin"
  | "ghost"
  | "settings"
  | "minimize"
  | "maximize"
  | "view"
  | "close";

/** A bar button's icon; the help sheet shows the same one for each button. */
export function barButtonIcon(
  id: BarButtonId,
  displayMode: Settings["displayMode"],
  locked: boolean,
): IconName {
  switch (id) {
    case "lock":
      return locked ? "lock" : "unlock";
    case "tafsir":
      return "book";
    case "view":
      // The icon of the mode the button switches to.
      return displayMode === "minimalist" ? "normal" : "minimalist";
    default:
      return id;
  }
}

export interface BarButton {
  id: BarButtonId;
  title: string;
  /** Accessible name when it differs from the title. */
  label?: string;
  pressed?: boolean;
  /** Still acts while the interface is locked. */
  whileLocked?: boolean;
}

export interface BarInput {
  insideShell: boolean;
  locked: boolean;
  alwaysOnTop: boolean;
  ghost: boolean;
  tafsirOpen: boolean;
  displayMode: Settings["displayMode"];
  minimalFocusMode: boolean;
}

function lockButton(locked: boolean): BarButton {
  return {
    id: "lock",
    title: locked ? "Déverrouiller l'interface (Ctrl+L)" : "Verrouiller l'interface (Ctrl+L)",
    pressed: locked,
    whileLocked: true,
  };
}

function shellButtons(b: BarInput): BarButton[] {
  if (!b.insideShell) return [];
  return [
    {
      id: "pin",
      title: b.alwaysOnTop ? "Détacher (ne plus rester au-dessus)" : "Épingler au-dessus",
      pressed: b.alwaysOnTop,
    },
    { id: "ghost", title: "Mode fantôme — traverse les clics (G)", pressed: b.ghost },
  ];
}

function windowButtons(b: BarInput): BarButton[] {
  const other = b.displayMode === "minimalist" ? "normal" : "minimaliste";
  const view: BarButton = { id: "view", title: `Vers mode ${other} (D)` };
  if (!b.insideShell) return [{ id: "settings", title: "Paramètres" }, view];
  return [
    { id: "settings", title: "Paramètres" },
    { id: "minimize", title: "Réduire" },
    { id: "maximize", title: "Agrandir / restaurer la fenêtre", label: "Agrandir ou restaurer la fenêtre" },
    view,
    { id: "close", title: "Fermer (Ctrl+Q)" },
  ];
}

/** The full layout's window bar, right side, in order. */
export function windowBarButtons(b: BarInput): BarButton[] {
  return [
    { id: "tafsir", title: "Tafsir Al-Mukhtasar (T)", pressed: b.tafsirOpen },
    lockButton(b.locked),
    ...shellButtons(b),
    ...windowButtons(b),
  ];
}

/** The single-verse layout's hover top bar, in order. */
export function overlayBarButtons(b: BarInput): BarButton[] {
  const focus: BarButton[] =
    b.displayMode === "minimalist"
      ? [
          {
            id: "focus",
            title: b.minimalFocusMode ? "Désactiver focus loupe" : "Focus loupe",
            pressed: b.minimalFocusMode,
          },
        ]
      : [];
  return [
    { id: "passage", title: "Choisir le passage" },
    ...focus,
    lockButton(b.locked),
    ...shellButtons(b),
    ...windowButtons(b),
  ];
}

interface OverlayVisibility {
  topBar: boolean;
  transport: boolean;
}

/** The overlay chrome appears while the pointer is over the window; the transport never while locked. */
export function overlayVisibility(pointerInside: boolean, locked: boolean): OverlayVisibility {
  return { topBar: pointerInside, transport: pointerInside && !locked };
}
