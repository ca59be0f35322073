// The band under the reader that shows the current verse's tafsir, French or
// English, with the resource's credit line as its title.
import css from "./TafsirPanel.module.css";
import { useEffect, useState } from "react";
import type { App } from "../../app/createApp";
import type { TafsirResult } from "../../services/translationClient";
import { Button } from "../components/Button";
import { TAFSIR_TEXTS, tafsirBody, tafsirTitleParts } from "./tafsirPanelModel";
import { useSetting, useStore } from "../hooks";

export function TafsirPanel({ app }: { app: Pick<App, "store" | "controller" | "translations"> }) {
  const { currentVerse: verse } = useStore(app.controller);
  const language = useSetting(app.store, "tafsirLanguage");
  const [result, setResult] = useState<TafsirResult | null>(null);
  const [loading, setLoading] = useState(false);

  useEffect(() => {
    if (!verse) {
      setResult(null);
      setLoading(false);
      return;
    }
    // The previous result stays until the new one arrives; a late answer is dropped.
    let live = true;
    setLoading(true);
    void app.translations.lookupTafsir(verse.surahNumber, verse.ayahNumber, language).then((r) => {
      if (!live) return;
      setResult(r);
      setLoading(false);
    });
    return () => {
      live = false;
    };
  }, [app.translations, verse, language]);

  const body = tafsirBody(result, loading);
  const title = tafsirTitleParts(result, verse);
  return (
    <section className={css.tafsir} data-part="tafsir" aria-label={TAFSIR_TEXTS.label}>
      <header className={css.tafsirHead}>
        <h2 className={css.tafsirTitle} data-part="tafsir-title">
          <span dir="auto">{title.name}</span>
          {title.verseKey && ` · ${title.verseKey}`}
        </h2>
        <div className={css.tafsirLangs} role="group" aria-label={TAFSIR_TEXTS.languageGroup}>
          {(["fr", "en"] as const).map((lang) => (
            <Button
              key={lang}
              variant="quiet"
              pressed={language === lang}
              onClick={() => app.store.update({ tafsirLanguage: lang })}
            >
              {lang.toUpperCase()}
            </Button>
          ))}
        </div>
        <Button icon="x" variant="quiet" title={TAFSIR_TEXTS.close} onClick={app.controller.onToggleTafsir} />
      </header>
      <div className={css.tafsirBody}>
        {body.kind === "notice" ? (
          <p className={css.tafsirNotice} data-part="tafsir-notice">
            {body.text}
          </p>
        ) : (
          <p className={css.tafsirText} data-part="tafsir-text" dir="auto">
            {body.text}
          </p>
        )}
      </div>
    </section>
  );
}
