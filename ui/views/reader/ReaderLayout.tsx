// The full layout: window bar, reader toolbar and interlinear list, footer,
// and the audio error banner.
import css from "./ReaderLayout.module.css";
import type { ReactNode } from "react";
import { DecorLayer } from "../decor/DecorLayer";
import { shallow } from "zustand/shallow";
import type { StudyStore } from "../../model/record/store";
import type { SessionController } from "../../model/session/controller";
import { AudioErrorBanner } from "../chrome/AudioErrorBanner";
import { BottomDock } from "../chrome/BottomDock";
import type { BarInput } from "../chrome/barModel";
import type { ChromeActions } from "../chrome/chromeActions";
import { WindowBar } from "../chrome/WindowBar";
import { InterlinearList, type ListSettings, type ProgressSource } from "./InterlinearList";
import { ReaderFooter, type FooterSettings } from "./ReaderFooter";
import { ReaderToolbar } from "./ReaderToolbar";
import type { RowVeil } from "./VerseRow";
import type { SizeTier } from "./sizeTier";
import type { VerseContentMap } from "./verseContent";
import { useStore } from "../hooks";

interface ReaderLayoutProps {
  store: StudyStore;
  controller: SessionController;
  progress: ProgressSource;
  error: boolean;
  /** The player gave up after failures in a row. */
  stalled?: boolean;
  tier: SizeTier;
  bar: BarInput;
  actions: ChromeActions;
  content: VerseContentMap;
  credit: string | null;
  /** The tafsir band under the footer, when open. */
  tafsir?: ReactNode;
  /** Shown under the list with the audio banner (the grade bar, the review-done notice). */
  dock?: ReactNode;
}

function useSettings<T extends object>(store: StudyStore, pick: (s: ReturnType<StudyStore["get"]>) => T): T {
  // Shallow-equal selection: the list re-renders only when one of its settings changes.
  return useStore(store.api, pick, shallow);
}

const pickList = (s: ReturnType<StudyStore["get"]>): ListSettings => ({
  readerZoom: s.readerZoom,
  readerWordByWord: s.readerWordByWord,
  readerTranslation: s.readerTranslation,
  tajweedColors: s.tajweedColors,
  wordAudio: s.wordAudio,
  glossLang: s.glossLang,
  translationLang: s.translationLang,
  autoScroll: s.autoScroll,
  scrollTempo: s.scrollTempo,
  scrollTempoStrength: s.scrollTempoStrength,
  scrollLineStep: s.scrollLineStep,
  fragileVerses: s.fragileVerses,
  masteredVerses: s.masteredVerses,
});

const pickFooter = (s: ReturnType<StudyStore["get"]>): FooterSettings & { autoMaster: boolean } => ({
  repeat: s.repeat,
  playbackRate: s.playbackRate,
  ambientDecor: s.ambientDecor,
  ayahsToday: s.ayahsToday,
  lettersToday: s.lettersToday,
  selection: s.selection,
  autoMaster: s.autoMaster,
});

export function ReaderLayout(props: ReaderLayoutProps) {
  const { store, controller } = props;
  const session = useStore(controller);
  const list = useSettings(store, pickList);
  const footer = useSettings(store, pickFooter);
  const firstWordsCount = useStore(store.api, (s) => s.practice.firstWordsCount);
  // The current verse's row follows the veil; every other row stays in full.
  const verse = session.currentVerse;
  const veil: RowVeil = !verse
    ? null
    : session.veiled
      ? "hidden"
      : session.displayText !== null && session.displayText !== verse.text
        ? firstWordsCount
        : null;
  return (
    <div className={css.reader}>
      <DecorLayer app={{ store }} />
      <WindowBar title={session.passageLabel} bar={props.bar} actions={props.actions} />
      <div className={css.readerBody}>
        <ReaderToolbar
          store={store}
          zoom={list.readerZoom}
          wordByWordAvailable={session.wordByWordAvailable}
          readerWordByWord={list.readerWordByWord}
          readerTranslation={list.readerTranslation}
          autoMaster={footer.autoMaster}
        />
        <InterlinearList
          store={store}
          controller={controller}
          verses={session.verses}
          currentKey={session.currentVerse?.verseKey ?? null}
          playing={session.playing}
          wordByWordAvailable={session.wordByWordAvailable}
          progress={props.progress}
          content={props.content}
          credit={props.credit}
          settings={list}
          tier={props.tier}
          veil={veil}
        />
      </div>
      <BottomDock>
        <AudioErrorBanner error={props.error} stalled={props.stalled} />
        {props.dock}
      </BottomDock>
      <ReaderFooter
        store={store}
        controller={controller}
        session={session}
        settings={footer}
        error={props.error}
        tier={props.tier}
      />
      {props.tafsir}
    </div>
  );
}
