// Told once per session when the study record could not be saved: the
// storage keeps the last record it took, and the user should know that what
// they do now may not survive a restart.
import { useState } from "react";
import type { StoreFlag } from "../../model/record/storeCore";
import { Button } from "../components/Button";
import styles from "./SaveFailedNotice.module.css";
import { useStore } from "../hooks";

export const SAVE_FAILED_TEXT =
  "Enregistrement impossible : tes derniers changements ne sont pas sauvegardés. La dernière version enregistrée est conservée.";
export const SAVE_FAILED_CLOSE = "Fermer l'avertissement";

export function SaveFailedNotice({ saveFailed }: { saveFailed: StoreFlag }) {
  const failed = useStore(saveFailed);
  const [dismissed, setDismissed] = useState(false);
  if (!failed || dismissed) return null;
  return (
    <div className={styles.notice} role="alert">
      <span>{SAVE_FAILED_TEXT}</span>
      <Button icon="x" title={SAVE_FAILED_CLOSE} variant="quiet" onClick={() => setDismissed(true)} />
    </div>
  );
}
