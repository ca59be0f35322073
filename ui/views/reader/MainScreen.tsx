// The main screen's first form: passage, current verse (or its veil) and position.
import type { SessionController } from "../../model/session/controller";
import { useSession } from "../useSession";

export function MainScreen({ controller }: { controller: SessionController }) {
  const s = useSession(controller);

  return (
    <main className="session" data-playing={s.playing || undefined}>
      <header className="passage-label">{s.passageLabel}</header>
      <section className="verse" aria-live="polite">
        {s.currentVerse === null ? (
          <p className="verse-empty">Aucune ayah</p>
        ) : s.displayText === null ? (
          <button type="button" className="veil" onClick={controller.onReveal}>
            Révéler
          </button>
        ) : (
          <p className="verse-text" lang="ar" dir="rtl" data-verse-key={s.currentVerse.verseKey}>
            {s.displayText}
          </p>
        )}
      </section>
      <footer className="position">
        {s.n === 0 ? "0/0" : `${s.effectiveIndex + 1}/${s.n}`}
        {s.reviewDoneShown && (
          <p role="status" className="notice">
            Révision terminée — les prochains versets reviendront à leur date.
          </p>
        )}
      </footer>
    </main>
  );
}
