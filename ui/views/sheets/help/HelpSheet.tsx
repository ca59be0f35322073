// The help sheet: quick guide, bar buttons, every shortcut of the key map,
// credits and licences. Not part of the sheet stack: it follows `helpOpen`.
import {
  BookOpen,
  Columns2,
  Eye,
  Flame,
  Ghost,
  HardDriveDownload,
  Layers,
  Leaf,
  ListChecks,
  Lock,
  Maximize2,
  Minus,
  Monitor,
  Pin,
  Settings,
  X,
  ZoomIn,
  type LucideIcon,
} from "lucide-react";
import { useRef } from "react";
import type { App } from "../../../app/createApp";
import { Sheet } from "../../components/Sheet";
import { Icon } from "../../components/Icon";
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
  type BarIcon,
  type GuideIcon,
  type HelpTarget,
  type MarkIcon,
} from "./helpModel";
import css from "./HelpSheet.module.css";
import { useStore } from "../../hooks";

const GUIDE_ICONS: Record<GuideIcon, LucideIcon> = {
  minimal: Monitor,
  focus: ZoomIn,
  normal: Columns2,
  review: ListChecks,
  marks: Flame,
  offline: HardDriveDownload,
};

const BAR_ICONS: Record<BarIcon, LucideIcon> = {
  passage: Layers,
  focus: ZoomIn,
  tafsir: BookOpen,
  lock: Lock,
  pin: Pin,
  ghost: Ghost,
  settings: Settings,
  minimise: Minus,
  maximise: Maximize2,
  view: Eye,
  close: X,
};

function MarkGlyph({ icon }: { icon: MarkIcon }) {
  if (icon === "flame") return <Icon of={Flame} className={css.helpFlame} />;
  return (
    <span className={css.helpLeaf}>
      <Icon of={Leaf} />
      {icon === "scar" && <span className={css.helpScar} aria-hidden="true" />}
    </span>
  );
}

const SHORTCUTS = shortcutRows();

export function HelpSheet({ app }: { app: Pick<App, "overlays" | "controller"> }) {
  const { helpOpen } = useStore(app.overlays);
  const targets = useRef<Partial<Record<HelpTarget, HTMLElement | null>>>({});
  const at = (t: HelpTarget) => (el: HTMLElement | null) => {
    targets.current[t] = el;
  };
  // Close button, scrim and Escape inside the sheet: the coachmark counts as seen.
  const close = () => {
    if (app.overlays.getState().helpOpen) app.overlays.escape();
  };
  const goTo = (t: HelpTarget) =>
    targets.current[t]?.scrollIntoView?.({ behavior: "smooth", block: "start" });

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
              <Icon of={GUIDE_ICONS[g.icon]} size={18} className={css.helpGuideIcon} />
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
            <li key={b.name}>
              <Icon of={BAR_ICONS[b.icon]} />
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
