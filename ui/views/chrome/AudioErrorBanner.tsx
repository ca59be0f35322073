import { useState } from "react";
import { Button } from "../components/Button";
import css from "./AudioErrorBanner.module.css";

export const AUDIO_ERROR_TEXT =
  "Audio indisponible pour ce verset — nouvel essai puis passage au suivant. Vérifie ta connexion ou télécharge le récitateur hors ligne.";
/** After failures in a row the player gives up and the session pauses: the banner says so. */
const AUDIO_STOPPED_TEXT =
  "Audio indisponible — lecture arrêtée après plusieurs échecs. Vérifie ta connexion ou télécharge le récitateur hors ligne.";
const AUDIO_ERROR_CLOSE = "Fermer";

/**
 * Alert line under the verse while the current verse cannot be played. It can
 * be closed; it comes back only with a new message.
 */
export function AudioErrorBanner({ error, stalled = false }: { error: boolean; stalled?: boolean }) {
  const text = stalled ? AUDIO_STOPPED_TEXT : AUDIO_ERROR_TEXT;
  const [closed, setClosed] = useState<string | null>(null);
  // Over: a later failure is news again.
  if (!error && closed !== null) setClosed(null);
  if (!error || closed === text) return null;
  return (
    <div className={css.audioError} role="alert" title={text}>
      <span className={css.audioErrorText}>{text}</span>
      <Button
        icon="x"
        variant="quiet"
        title={AUDIO_ERROR_CLOSE}
        className={css.audioErrorClose}
        onClick={() => setClosed(text)}
      />
    </div>
  );
}
