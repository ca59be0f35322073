// The grade bar, under the verse while grading is offered (in the layout's
// bottom dock): three answers, each previewing when the verse would come back.
import type { App } from "../../../app/createApp";
import { localDay } from "../../../model/quran/days";
import { GRADE_BAR_LABEL, GRADE_BAR_QUESTION, gradeButtons } from "./gradeBarModel";
import css from "./GradeBar.module.css";
import { useStore } from "../../hooks";

export function GradeBar({ app }: { app: Pick<App, "controller" | "store"> }) {
  const s = useStore(app.controller);
  const key = s.currentVerse?.verseKey ?? null;
  const record = useStore(app.store.api, (st) => (key ? st.srs[key] : undefined));
  const pace = useStore(app.store.api, (st) => st.srsPace);
  if (!s.gradingOffered || key === null) return null;
  const buttons = gradeButtons(record, localDay(), pace);
  return (
    <div
      className={css.gradeBar}
      data-part="grade-bar"
      role="group"
      aria-label={GRADE_BAR_LABEL}
      data-verse-key={key}
    >
      <span className={css.gradeQuestion}>{GRADE_BAR_QUESTION}</span>
      {buttons.map((b) => (
        <button
          key={b.key}
          type="button"
          className={css.gradeButton}
          data-grade={b.grade}
          title={b.tooltip}
          onClick={() => app.controller.onGrade(b.grade)}
        >
          <kbd className={css.gradeKey}>{b.key}</kbd>
          <span className={css.gradeLabel}>{b.label}</span>
          <small className={css.gradeInterval} data-part="grade-interval">
            {b.intervalText}
          </small>
        </button>
      ))}
    </div>
  );
}
