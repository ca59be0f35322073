// The help sheet: quick guide, bar buttons, every shortcut of the key map,
// credits and licences. Not part of the sheet stack: it follows `helpOpen`.
import { useRef } from "react";
import type { App } from "../../../app/createApp";
import { Sheet } from "../../components/Sheet";
import { Icon, type IconName } from "../../components/Icon";
import { barButtonIcon } from "../../chrome/barModel";
import { scrollBehavior } from "../../motion";
import {
  ABOUT_TEXT,
  BAR_BUTTONS,
  CLOSING_TEXT,
  CREDITS,
  GUIDE,
  HELP_TITLE,
  MARK_LEGEND,
  OFFLINE_KINDS,
  SECTION_TITLES,
  shortcutRows,
  TOC,
  TOC_LABEL,
  type GuideIcon,
  type HelpTarget,
  type MarkIcon,
} from "./helpModel";
import css from "./HelpSheet.module.css";
import { useStore } from "../../hooks";

// The guide shows the icons of the views and buttons it speaks of.
const GUIDE_ICONS: Record<GuideIcon, IconName> = {
  minimal: "minimalist",
  focus: "focus",
  normal: "normal",
  review: "listChecks",
  marks: "flame",
  offline: "hardDriveDownload",
};

function MarkGlyph({ icon }: { icon: MarkIcon }) {
  if (icon === "flame") return <Icon name="flame" className={css.helpFlame} />;
  return (
    <span className={css.helpLeaf}>
      <Icon name="leaf" />
      {icon === "scar" && <span className={css.helpScar} aria-hidden="true" />}
    </span>
  );
}

const SHORTCUTS = shortcutRows();

export function HelpSheet({ app }: { app: Pick<App, "overlays" | "controller" | "store"> }) {
  const { helpOpen } = useStore(app.overlays);
  // The bar's buttons as the bar draws them now.
  const displayMode = useStore(app.store.api, (s) => s.displayMode);
  const locked = useStore(app.store.api, (s) => s.locked);
  const targets = useRef<Partial<Record<HelpTarget, HTMLElement | null>>>({});
  const at = (t: HelpTarget) => (el: HTMLElement | null) => {
    targets.current[t] = el;
  };
  // Close button, scrim and Escape inside the sheet: the coachmark counts as seen.
  const close = () => {
    if (app.overlays.getState().helpOpen) app.overlays.escape();
  };
  const goTo = (t: HelpTarget) =>
    targets.current[t]?.scrollIntoView?.({ behavior: scrollBehavior(), block: "start" });

  return (
    <Sheet
      open={helpOpen}
      onClose={close}
      title={HELP_TITLE}
      width={600}
      name="help"
      className={css.help}
      onEscapeKeyDown={(e) => {
        e.preventDefault();
        app.controller.onEscape();
      }}
    >
      <nav className={css.helpToc} aria-label={TOC_LABEL}>
        {TOC.map((t) => (
          <button key={t.target} type="button" onClick={() => goTo(t.target)}>
            {t.label}
          </button>
        ))}
      </nav>

      <section ref={at("guide")} className={css.helpSection} data-target="guide">
        <h3>{SECTION_TITLES.guide}</h3>
        <ul className={css.helpGuide}>
          {GUIDE.map((g) => (
            <li key={g.title} ref={g.target ? at(g.target) : undefined} data-target={g.target}>
              <Icon name={GUIDE_ICONS[g.icon]} size={18} className={css.helpGuideIcon} />
              <div>
                <strong>{g.title}</strong>
                <p>{g.body}</p>
                {g.points && (
                  <ul>
                    {g.points.map((p) => (
                      <li key={p.lead}>
                        <strong>{p.lead}</strong>
                        {p.text}
                      </li>
                    ))}
                  </ul>
                )}
                {g.target === "marks" && (
                  <ul className={css.helpLegend}>
                    {MARK_LEGEND.map((m) => (
                      <li key={m.name}>
                        <MarkGlyph icon={m.icon} />
                        <span>
                          <strong>{m.name}</strong>
                          {m.keys.map((k) => (
                            <span key={k.lead + k.text} className={css.helpLegendKey}>
                              {k.lead && <kbd>{k.lead}</kbd>} {k.text}
                            </span>
                          ))}
                        </span>
                      </li>
                    ))}
                  </ul>
                )}
                {g.target === "offline" && (
                  <>
                    <ul>
                      <li>
                        <strong className={css.helpVerses}>{OFFLINE_KINDS.verses.tag}</strong> :{" "}
                        {OFFLINE_KINDS.verses.text}
                      </li>
                      <li>
                        <strong className={css.helpWords}>{OFFLINE_KINDS.words.tag}</strong> :{" "}
                        {OFFLINE_KINDS.words.text}
                      </li>
                    </ul>
                    <p>{OFFLINE_KINDS.note}</p>
                  </>
                )}
              </div>
            </li>
          ))}
        </ul>
      </section>

      <section ref={at("bar")} className={css.helpSection} data-target="bar">
        <h3>{SECTION_TITLES.bar}</h3>
        <ul className={css.helpBar}>
          {BAR_BUTTONS.map((b) => (
            <li key={b.name} data-bar={b.icon}>
              <Icon name={barButtonIcon(b.icon, displayMode, locked)} />
              <span>
                <strong>{b.name}</strong> — {b.text}
              </span>
            </li>
          ))}
        </ul>
      </section>

      <section ref={at("shortcuts")} className={css.helpSection} data-target="shortcuts">
        <h3>{SECTION_TITLES.shortcuts}</h3>
        <table className={css.helpKeys} data-part="help-keys">
          <tbody>
            {SHORTCUTS.map((r) => (
              <tr key={r.keys}>
                <td>
                  <kbd>{r.keys}</kbd>
                </td>
                <td>{r.label}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </section>

      <section ref={at("about")} className={css.helpSection} data-target="about">
        <h3>{SECTION_TITLES.about}</h3>
        <p>{ABOUT_TEXT}</p>
        <ul className={css.helpCredits}>
          {CREDITS.map((c) => (
            <li key={c.use}>
              <strong>{c.name}</strong> — {c.use}. <em>{c.licence}</em>.
            </li>
          ))}
        </ul>
        <p>{CLOSING_TEXT}</p>
      </section>
    </Sheet>
  );
}
