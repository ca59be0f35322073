import css from "./AudioErrorBanner.module.css";

export const AUDIO_ERROR_TEXT =
  "Audio indisponible pour ce verset — nouvel essai puis passage au suivant. Vérifie ta connexion ou télécharge le récitateur hors ligne.";

/** Alert line at the bottom centre of the window while the current verse cannot be played. */
export function AudioErrorBanner({ error }: { error: boolean }) {
  if (!error) return null;
  return (
    <div className={css.audioError} role="alert">
      {AUDIO_ERROR_TEXT}
    </div>
  );
}
