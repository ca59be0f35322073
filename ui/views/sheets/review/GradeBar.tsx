// The grade bar, floating at the bottom centre while grading is offered:
// three answers, each previewing when the verse would come back.
import { useStore } from "zustand";
import type { App } from "../../../app/createApp";
import { localDay } from "../../../model/quran/days";
import { useSession } from "../../hooks";
import { GRADE_BAR_LABEL, GRADE_BAR_QUESTION, gradeButtons } from "./gradeBarModel";
import "./gradeBar.css";

export function GradeBar({ app }: { app: Pick<App, "controller" | "store"> }) {
  const s = useSession(app.controller);
  const key = s.currentVerse?.verseKey ?? null;
  const record = useStore(app.store.api, (st) => (key ? st.srs[key] : undefined));
  const pace = useStore(app.store.api, (st) => st.srsPace);
  if (!s.gradingOffered || key === null) return null;
  const buttons = gradeButtons(record, localDay(), pace);
  return (
    <div className="nv-grade-bar" role="group" aria-label={GRADE_BAR_LABEL} data-verse-key={key}>
      <span className="nv-grade-question">{GRADE_BAR_QUESTION}</span>
      {buttons.map((b) => (
        <button
          key={b.key}
          type="button"
          className="nv-grade-button"
          data-grade={b.grade}
          title={b.tooltip}
          onClick={() => app.controller.onGrade(b.grade)}
        >
          <kbd className="nv-grade-key">{b.key}</kbd>
          <span className="nv-grade-label">{b.label}</span>
          <small className="nv-grade-interval">{b.intervalText}</small>
        </button>
      ))}
    </div>
  );
}
