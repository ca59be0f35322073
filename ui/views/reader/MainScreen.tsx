// The main screen's first form: passage, current verse (or its veil) and position.
import type { App } from "../../app/createApp";
import { AudioErrorBanner } from "../chrome/AudioErrorBanner";
import { ReviewDoneNotice } from "../chrome/ReviewDoneNotice";
import { DecorLayer } from "../decor/DecorLayer";
import { usePlayback, useSession } from "../hooks";

export function MainScreen({ app }: { app: Pick<App, "store" | "controller" | "overlays" | "playback"> }) {
  const { controller } = app;
  const s = useSession(controller);
  const { error } = usePlayback(app.playback);

  return (
    <main className="session" data-playing={s.playing || undefined}>
      <DecorLayer app={app} />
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
        <ReviewDoneNotice overlays={app.overlays} />
      </footer>
      <AudioErrorBanner error={error} />
    </main>
  );
}
