// Today's review at the top of the atlas: what is due, the batch proposed,
// the load of the coming week, the last fifteen weeks, and the settings.
import { useMemo, useState } from "react";
import type { StudyStore } from "../../../model/record/store";
import { localDay } from "../../../model/quran/days";
import { RANGES } from "../../../model/record/studyRecord";
import { readDailyCap } from "../../../model/study/activity";
import { Button } from "../../components/Button";
import { CheckField, LabelledRow, NumberField } from "../../components/FormFields";
import {
  CUSTOMIZE_TITLE,
  DAILY_CAP_LABEL,
  currentReviewPanel,
  FORECAST_TITLE,
  PACE_FIELD_LABEL,
  PACE_LABELS,
  REVIEW_PANEL_TITLE,
  SRS_ENABLED_LABEL,
} from "./reviewPanelModel";
import { cx } from "../../components/classNames";
import parts from "../parts.module.css";
import css from "./ReviewPanel.module.css";
import { useStore } from "../../hooks";
import { ChoiceChips } from "../../components/ChoiceChips";

const PACE_CHOICES = PACE_LABELS.map((p) => ({ value: p.pace, label: p.label }));

export function ReviewPanel({ store, onStart }: { store: StudyStore; onStart(keys: string[]): void }) {
  const srs = useStore(store.api, (s) => s.srs);
  const reviewLog = useStore(store.api, (s) => s.reviewLog);
  const srsDailyCap = useStore(store.api, (s) => s.srsDailyCap);
  const today = localDay();
  const panel = useMemo(
    () => currentReviewPanel({ srs, reviewLog, srsDailyCap }, today),
    [srs, reviewLog, srsDailyCap, today],
  );
  return (
    <section className={css.review} data-part="review" aria-label={REVIEW_PANEL_TITLE}>
      <div className={css.reviewHead}>
        <div className={parts.grow}>
          <h3 className={css.reviewTitle}>{REVIEW_PANEL_TITLE}</h3>
          <p className={cx(parts.muted, css.reviewSubtitle)} data-part="review-subtitle">
            {panel.subtitle}
          </p>
        </div>
        <Button variant="primary" disabled={panel.startDisabled} onClick={() => onStart(panel.proposed)}>
          {panel.startText}
        </Button>
      </div>
      {panel.showGraphs && (
        <div className={css.reviewGraphs}>
          <figure className={css.forecast} aria-label={FORECAST_TITLE}>
            <figcaption className={css.graphTitle}>{FORECAST_TITLE}</figcaption>
            <div className={css.forecastCols}>
              {panel.forecast.map((c) => (
                <div key={c.label} className={css.forecastCol} title={c.tooltip}>
                  <span className={css.forecastCount} data-part="forecast-count">
                    {c.count}
                  </span>
                  <span className={css.forecastTrack}>
                    <span className={css.forecastBar} style={{ height: `${Math.max(4, c.height * 100)}%` }} />
                  </span>
                  <span className={css.forecastLabel}>{c.label}</span>
                </div>
              ))}
            </div>
          </figure>
          <figure className={css.regularity} aria-label={panel.regularity.title}>
            <figcaption className={css.graphTitle}>{panel.regularity.title}</figcaption>
            <div className={css.regularityGrid}>
              {panel.regularity.cells.map((c) => (
                <span
                  key={c.day}
                  className={css.regularityCell}
                  data-part="regularity-cell"
                  data-level={c.future ? undefined : c.level}
                  data-future={c.future || undefined}
                  title={c.future ? undefined : c.tooltip}
                />
              ))}
            </div>
            <p className={cx(parts.muted, css.regularityFoot)}>{panel.regularity.footer}</p>
          </figure>
        </div>
      )}
      <ReviewSettings store={store} />
    </section>
  );
}

function ReviewSettings({ store }: { store: StudyStore }) {
  const enabled = useStore(store.api, (s) => s.srsEnabled);
  const cap = useStore(store.api, (s) => s.srsDailyCap);
  const pace = useStore(store.api, (s) => s.srsPace);
  // The cap is typed freely and read when the field is left, so "50" can pass through "5".
  const [draft, setDraft] = useState<string | null>(null);
  const commitCap = () => {
    if (draft === null) return;
    store.update({ srsDailyCap: readDailyCap(draft) });
    setDraft(null);
  };
  return (
    <details className={css.customize}>
      <summary>{CUSTOMIZE_TITLE}</summary>
      <div className={parts.stack}>
        <CheckField
          label={SRS_ENABLED_LABEL}
          checked={enabled}
          onChange={(checked) => store.update({ srsEnabled: checked })}
        />
        <NumberField
          inline
          label={DAILY_CAP_LABEL}
          min={RANGES.srsDailyCap.min}
          max={RANGES.srsDailyCap.max}
          value={draft ?? String(cap)}
          onChange={setDraft}
          onBlur={commitCap}
          onKeyDown={(e) => {
            if (e.key === "Enter") commitCap();
          }}
        />
        <LabelledRow label={PACE_FIELD_LABEL}>
          <ChoiceChips
            label={PACE_FIELD_LABEL}
            choices={PACE_CHOICES}
            value={pace}
            onChange={(srsPace) => store.update({ srsPace })}
          />
        </LabelledRow>
      </div>
    </details>
  );
}
