import css from "./ReviewDoneNotice.module.css";
import type { OverlayStore } from "../../model/session/overlays";
import { useStore } from "../hooks";

const REVIEW_DONE_TEXT = "Révision terminée — les prochains versets reviendront à leur date.";

/** Status line over the screen after the last verse of a review list was graded. */
export function ReviewDoneNotice({ overlays }: { overlays: OverlayStore }) {
  const { notice } = useStore(overlays);
  if (notice !== "reviewDone") return null;
  return (
    <p role="status" className={css.reviewDone}>
      {REVIEW_DONE_TEXT}
    </p>
  );
}
