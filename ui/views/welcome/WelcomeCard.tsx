// The first-run welcome card: five keys, gone at the first key press or click.
import css from "./WelcomeCard.module.css";
import { useEffect } from "react";
import type { App } from "../../app/createApp";
import { Button } from "../components/Button";
import { WELCOME } from "../sheets/help/helpModel";
import { useStore } from "../hooks";

const MODIFIERS = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "OS"]);

export function WelcomeCard({ app }: { app: Pick<App, "overlays" | "controller"> }) {
  const { welcomeShown } = useStore(app.overlays);

  useEffect(() => {
    if (!welcomeShown) return;
    // Capture on the window: ahead of every other key handler, so the key does nothing else.
    // A modifier alone is not the key yet: "?" is typed Shift first on most layouts.
    const onKey = (e: KeyboardEvent) => {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (MODIFIERS.has(e.key)) return;
      window.removeEventListener("keydown", onKey, { capture: true });
      app.controller.onDismissWelcome();
    };
    const onPointer = () => app.controller.onDismissWelcome();
    window.addEventListener("keydown", onKey, { capture: true });
    window.addEventListener("pointerdown", onPointer, { capture: true, once: true });
    return () => {
      window.removeEventListener("keydown", onKey, { capture: true });
      window.removeEventListener("pointerdown", onPointer, { capture: true });
    };
  }, [welcomeShown, app.controller]);

  if (!welcomeShown) return null;
  return (
    <div
      className={css.welcome}
      data-part="welcome"
      role="dialog"
      aria-modal="true"
      aria-label={WELCOME.label}
    >
      <div className={css.welcomeCard}>
        <div className={css.welcomeGlyph} aria-hidden="true">
          {WELCOME.glyph}
        </div>
        <p className={css.welcomeTagline}>{WELCOME.tagline}</p>
        <ul className={css.welcomeKeys} data-part="welcome-keys">
          {WELCOME.keys.map((k) => (
            <li key={k.keys}>
              <kbd>{k.keys}</kbd>
              <span>{k.text}</span>
            </li>
          ))}
        </ul>
        <p className={css.welcomeHint}>{WELCOME.hint}</p>
        <Button variant="primary" autoFocus onClick={() => app.controller.onDismissWelcome()}>
          {WELCOME.start}
        </Button>
      </div>
    </div>
  );
}
