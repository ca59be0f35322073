// The footer of the full layout: passage, transport, position, chips, due
// list and the day's effort.
import calm from "../chrome/calmChrome.module.css";
import { cx } from "../components/classNames";
import css from "./ReaderFooter.module.css";
import type { StudyStore } from "../../model/record/store";
import type { Settings } from "../../model/record/studyRecord";
import type { SessionController, SessionState } from "../../model/session/controller";
import { Icon } from "../components/Icon";
import { TransportButtons } from "../chrome/TransportButtons";
import {
  PASSAGE_BUTTON_TITLE,
  PAUSE_CHIP_TITLE,
  REPEAT_CHIP_TITLE,
  SPEED_CHIP_TITLE,
  dueButton,
  effortCounter,
  footerTierRules,
  nextPause,
  nextRepeatCount,
  nextSpeed,
  pauseLabel,
  positionCounter,
  repeatChipLabel,
  speedLabel,
} from "./footerModel";
import type { SizeTier } from "./sizeTier";

export type FooterSettings = Pick<
  Settings,
  "repeat" | "playbackRate" | "ambientDecor" | "ayahsToday" | "lettersToday" | "selection"
>;

export function ReaderFooter(props: {
  store: StudyStore;
  controller: SessionController;
  session: SessionState;
  settings: FooterSettings;
  error: boolean;
  tier: SizeTier;
}) {
  const { store, controller, session: s, settings } = props;
  const rules = footerTierRules(props.tier);
  const counter = positionCounter(s.effectiveIndex, s.n, props.error);
  const due = dueButton(s.dueKeys.length, settings.selection.mode === "review");
  const effort = effortCounter(settings.ambientDecor, settings.ayahsToday, settings.lettersToday);
  const repeat = settings.repeat;
  return (
    <footer className={cx(css.footer, calm.chrome)} data-part="footer">
      <button
        type="button"
        className={css.passageButton}
        title={PASSAGE_BUTTON_TITLE}
        aria-label={PASSAGE_BUTTON_TITLE}
        onClick={() => controller.onOpenPassage()}
      >
        <Icon name="passage" />
        {rules.passageLabel !== "hidden" && (
          <span className={css.passageLabel} data-narrow={rules.passageLabel === "narrow" || undefined}>
            {s.passageLabel}
          </span>
        )}
      </button>
      <TransportButtons
        index={s.effectiveIndex}
        total={s.n}
        playing={s.playing}
        onPrev={controller.onPrev}
        onTogglePlay={controller.onTogglePlay}
        onNext={controller.onNext}
      />
      <span className={css.footerCounter} data-part="counter" title={counter.title}>
        {counter.text}
        {counter.errorMark && <span className={css.footerErrorMark}>!</span>}
      </span>
      {rules.chips && (
        <div className={css.footerChips}>
          <button
            type="button"
            className={css.footerChip}
            data-chip="repeat"
            title={REPEAT_CHIP_TITLE}
            onClick={() => {
              const r = store.get().repeat;
              store.update({ repeat: { ...r, count: nextRepeatCount(r.count, r.mode === "progressive") } });
            }}
          >
            {repeatChipLabel(repeat, s.playing, s.n, s.progressiveStep)}
          </button>
          <button
            type="button"
            className={css.footerChip}
            data-chip="speed"
            title={SPEED_CHIP_TITLE}
            onClick={() => store.update({ playbackRate: nextSpeed(store.get().playbackRate) })}
          >
            {speedLabel(settings.playbackRate)}
          </button>
          <button
            type="button"
            className={css.footerChip}
            data-chip="pause"
            title={PAUSE_CHIP_TITLE}
            onClick={() => {
              const r = store.get().repeat;
              store.update({ repeat: { ...r, pauseSeconds: nextPause(r.pauseSeconds) } });
            }}
          >
            {pauseLabel(repeat.pauseSeconds)}
          </button>
          {due && (
            <button
              type="button"
              className={cx(css.footerChip, css.due)}
              data-chip="due"
              title={due.title}
              onClick={controller.onStartReview}
            >
              {due.text}
            </button>
          )}
          {effort && (
            <span className={css.effort} data-part="effort" title={effort.title}>
              {effort.text}
            </span>
          )}
        </div>
      )}
    </footer>
  );
}
