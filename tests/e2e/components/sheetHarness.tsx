// A page with a session-like background and the modal sheet over it, driven
// from the browser tests through window.sheetHarness.
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import { Sheet } from "../../../ui/views/components/Sheet";
import { Button } from "../../../ui/views/components/Button";
import { applyTheme } from "../../../ui/views/theme/applyTheme";
import type { ThemeId } from "../../../ui/views/theme/palettes";
import { installQuranFont, quranFontReady } from "../../../ui/views/text/quranFont";
import { Play, Settings } from "lucide-react";
import { AmbientDecor } from "../../../ui/views/decor/AmbientDecor";
import { memoryStore } from "../../../ui/testing/memoryStore";
import { utcDay } from "../../../ui/model/quran/days";
import "../../../ui/views/theme/app.css";
import { SessionFrame } from "../../../ui/views/stage/SingleVerseLayout";

interface ShowOptions {
  theme: ThemeId;
  opacity?: number;
  open: boolean;
  plainCloseTitle?: boolean;
  /** Stored minutes of today's reading; shows the ambient decor when given. */
  decorMinutes?: number;
  decorMode?: "normal" | "minimal" | "focus";
}

const root = createRoot(document.getElementById("root")!);
const closes: string[] = [];
let current: ShowOptions = { theme: "galaxy", open: false };

function Page({ o }: { o: ShowOptions }) {
  return (
    <SessionFrame font="ready">
      {o.decorMinutes !== undefined && (
        <AmbientDecor
          key={`${o.decorMinutes}`}
          store={memoryStore({ decorMinutes: o.decorMinutes, decorDate: utcDay() })}
          mode={o.decorMode ?? "normal"}
        />
      )}
      <div style={{ padding: 18, display: "flex", gap: 8, alignItems: "center" }}>
        <Button
          icon={Settings}
          variant="quiet"
          title="Paramètres"
          id="opener"
          onClick={() => show({ ...current, open: true })}
        />
        <span style={{ color: "var(--muted)" }}>Al-Fatiha 1–7</span>
      </div>
      <p lang="ar" dir="rtl" style={{ margin: "40px 18px", fontFamily: "var(--font-quran)", fontSize: 30 }}>
        بِسْمِ ٱللَّهِ ٱلرَّحْمَٰنِ ٱلرَّحِيمِ
      </p>
      <Sheet
        open={o.open}
        title="Paramètres"
        plainCloseTitle={o.plainCloseTitle}
        onClose={() => {
          closes.push("close");
          show({ ...current, open: false });
        }}
        footer={
          <>
            <Button>Annuler</Button>
            <Button variant="primary" icon={Play}>
              Réviser — Al-Fatiha 1–7
            </Button>
          </>
        }
      >
        <h3 style={{ margin: "0 0 6px", fontSize: 13 }}>Apparence</h3>
        <p style={{ margin: "0 0 12px", color: "var(--muted)" }}>Texte secondaire sur la feuille.</p>
        <div style={{ display: "flex", gap: 8, flexWrap: "wrap" }}>
          <Button pressed>Galaxy (nuit)</Button>
          <Button pressed={false}>Parchemin</Button>
          <Button danger>Encore</Button>
          <input
            aria-label="Nom"
            defaultValue="Ma playlist"
            style={{
              background: "var(--bg-soft)",
              color: "var(--text)",
              border: "1px solid var(--stroke-strong)",
              borderRadius: 8,
              padding: "5px 8px",
            }}
          />
        </div>
        <p style={{ margin: "12px 0 0", color: "var(--danger)" }}>Fichier de sauvegarde invalide.</p>
      </Sheet>
    </SessionFrame>
  );
}

function show(o: ShowOptions) {
  current = o;
  applyTheme(document, o.theme, o.opacity ?? 1);
  flushSync(() => root.render(<Page o={o} />));
}

function rect(selector: string) {
  const r = document.querySelector(selector)?.getBoundingClientRect();
  return r ? { x: r.x, y: r.y, width: r.width, height: r.height } : null;
}

function state() {
  const close = document.querySelector<HTMLElement>("[data-part=sheet-close]");
  return {
    open: document.querySelector('[role="dialog"]') !== null,
    sheet: rect("[role=dialog]"),
    viewport: { width: window.innerWidth, height: window.innerHeight },
    active: document.activeElement?.id || document.activeElement?.className || null,
    closeName: close?.getAttribute("aria-label") ?? null,
    closes: closes.length,
    scrimColour: getComputedStyle(document.querySelector("[data-part=scrim]") ?? document.body)
      .backgroundColor,
  };
}

/** A click made of synthetic events (for the engine without a driven mouse). */
async function syntheticClick(x: number, y: number) {
  const target = document.elementFromPoint(x, y)!;
  const init = { bubbles: true, cancelable: true, clientX: x, clientY: y, button: 0 };
  target.dispatchEvent(new PointerEvent("pointerdown", { ...init, pointerType: "mouse" }));
  target.dispatchEvent(new MouseEvent("mousedown", init));
  target.dispatchEvent(new PointerEvent("pointerup", { ...init, pointerType: "mouse" }));
  target.dispatchEvent(new MouseEvent("mouseup", init));
  target.dispatchEvent(new MouseEvent("click", init));
  await new Promise((r) => setTimeout(r, 50));
}

installQuranFont();
(window as unknown as { sheetHarness: object }).sheetHarness = {
  ready: quranFontReady().then(() => show(current)),
  show,
  state,
  syntheticClick,
  focusOpener: () => document.getElementById("opener")!.focus(),
  openFromOpener: () => document.getElementById("opener")!.click(),
  pressEscape: () =>
    document.activeElement!.dispatchEvent(
      new KeyboardEvent("keydown", { key: "Escape", code: "Escape", bubbles: true }),
    ),
};
