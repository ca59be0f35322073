// Today's review at the top of the atlas: what is due, the batch proposed,
// the load of the coming week, the last fifteen weeks, and the settings.
import { useMemo, useState } from "react";
import { useStore } from "zustand";
import type { StudyStore } from "../../../model/record/store";
import { localDay } from "../../../model/quran/days";
import { readDailyCap } from "../../../model/study/activity";
import { Button } from "../../components/Button";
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
import "../sheets.css";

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
    <section className="nv-review" aria-label={REVIEW_PANEL_TITLE}>
      <div className="nv-review-head">
        <div className="nv-grow">
          <h3 className="nv-review-title">{REVIEW_PANEL_TITLE}</h3>
          <p className="nv-muted nv-review-subtitle">{panel.subtitle}</p>
        </div>
        <Button variant="primary" disabled={panel.startDisabled} onClick={() => onStart(panel.proposed)}>
          {panel.startText}
        </Button>
      </div>
      {panel.showGraphs && (
        <div className="nv-review-graphs">
          <figure className="nv-forecast" aria-label={FORECAST_TITLE}>
            <figcaption className="nv-graph-title">{FORECAST_TITLE}</figcaption>
            <div className="nv-forecast-cols">
              {panel.forecast.map((c) => (
                <div key={c.label} className="nv-forecast-col" title={c.tooltip}>
                  <span className="nv-forecast-count">{c.count}</span>
                  <span className="nv-forecast-track">
                    <span className="nv-forecast-bar" style={{ height: `${Math.max(4, c.height * 100)}%` }} />
                  </span>
                  <span className="nv-forecast-label">{c.label}</span>
                </div>
              ))}
            </div>
          </figure>
          <figure className="nv-regularity" aria-label={panel.regularity.title}>
            <figcaption className="nv-graph-title">{panel.regularity.title}</figcaption>
            <div className="nv-regularity-grid">
              {panel.regularity.cells.map((c) => (
                <span
                  key={c.day}
                  className="nv-regularity-cell"
                  data-level={c.future ? undefined : c.level}
                  data-future={c.future || undefined}
                  title={c.future ? undefined : c.tooltip}
                />
              ))}
            </div>
            <p className="nv-muted nv-regularity-foot">{panel.regularity.footer}</p>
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
    <details className="nv-customize">
      <summary>{CUSTOMIZE_TITLE}</summary>
      <div className="nv-stack">
        <label className="nv-check">
          <input
            type="checkbox"
            checked={enabled}
            onChange={(e) => store.update({ srsEnabled: e.target.checked })}
          />
          {SRS_ENABLED_LABEL}
        </label>
        <label className="nv-field nv-field-inline">
          <span>{DAILY_CAP_LABEL}</span>
          <input
            type="number"
            min={3}
            max={100}
            value={draft ?? String(cap)}
            onChange={(e) => setDraft(e.target.value)}
            onBlur={commitCap}
            onKeyDown={(e) => {
              if (e.key === "Enter") commitCap();
            }}
          />
        </label>
        <div className="nv-field nv-field-inline" role="radiogroup" aria-label={PACE_FIELD_LABEL}>
          <span>{PACE_FIELD_LABEL}</span>
          <div className="nv-chips">
            {PACE_LABELS.map((p) => (
              <button
                key={p.pace}
                type="button"
                role="radio"
                aria-checked={pace === p.pace}
                className="nv-chip"
                onClick={() => store.update({ srsPace: p.pace })}
              >
                {p.label}
              </button>
            ))}
          </div>
        </div>
      </div>
    </details>
  );
}
