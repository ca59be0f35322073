// The single-verse view: one verse fitted to the frame at the largest readable
// size or cut into pages that follow the recitation, clickable words, the veil.
import { cx } from "../components/classNames";
import css from "./VerseStage.module.css";
import {
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type ReactNode,
} from "react";
import { splitWords, shownWordRefs } from "../../model/quran/words";
import { verseCaption, type Verse, type WordRef } from "../../model/quran/corpus";
import { ayahSeal } from "../text/ayahSeal";
import { TAJWEED_COLORS, tokenSegments } from "../text/tajweed";
import { isPauseMark, separatorAfter } from "../../model/quran/words";
import type { FitProfile, SealSpec, StageLayout } from "./fitter";
import { FitCache, type FitInputs } from "./fitCache";
import { DomTextMeasurer, type StageMeasurer } from "./measurer";
import { automaticPage, choosePage, withManualPage, type PageMemory } from "./pageChoice";
import { createReadable, type Readable } from "../../model/readable";
import { useStore } from "../hooks";
import { useFrameSize } from "./useFrameSize";

export type ProgressSource = Readable<{ progress: number }>;
// Read when the progress is given as a value: never changes.
const NO_SOURCE: ProgressSource = createReadable({ progress: 0 });

export const BASMALA_PLACEHOLDER = "بِسْمِ ٱللَّهِ ٱلرَّحْمَـٰنِ ٱلرَّحِيمِ";

export interface VerseStageProps {
  verse: Verse | null;
  /** Full text, first words, or null when veiled. */
  displayText: string | null;
  isPlaying: boolean;
  /**
   * The player's progress (0–1): a value, or the player's store, which the
   * stage follows without drawing again until the page it shows would change.
   */
  progress: number | ProgressSource;
  scrollLead: number;
  smartPageSync: boolean;
  fit: FitProfile;
  tajweed: boolean;
  latinAyahNumbers: boolean;
  wordAudioEnabled: boolean;
  isFragile: boolean;
  isMastered: boolean;
  isScarred: boolean;
  onWordAudio: (ref: WordRef) => void;
  onReveal: () => void;
  /** The "micro" size tier: badges shrink behind the text. */
  micro?: boolean;
  /** The verse after this one: fitted ahead in idle time while playing. */
  nextVerse?: Verse | null;
  /** Replaces the hidden DOM measurer (tests). */
  measurer?: StageMeasurer;
  /** Runs a fit that missed the cache; by default in a task of its own, after input. */
  scheduleFit?: (run: () => void) => () => void;
}

/** A task of its own, so a long fit runs after pending input rather than inside a render. */
function fitInNextTask(run: () => void): () => void {
  const id = setTimeout(run, 0);
  return () => clearTimeout(id);
}

type IdleWindow = {
  requestIdleCallback?: (cb: () => void, o?: { timeout: number }) => number;
  cancelIdleCallback?: (id: number) => void;
};

function whenIdle(run: () => void): () => void {
  const w = window as unknown as IdleWindow;
  if (w.requestIdleCallback && w.cancelIdleCallback) {
    const id = w.requestIdleCallback(run, { timeout: 1000 });
    return () => w.cancelIdleCallback!(id);
  }
  const id = setTimeout(run, 100);
  return () => clearTimeout(id);
}

const sealOf = (verse: Verse, latin: boolean): SealSpec => ({
  text: ayahSeal(verse.ayahNumber, latin),
  latin,
});

function useMeasurer(given?: StageMeasurer): StageMeasurer | null {
  const [own, setOwn] = useState<StageMeasurer | null>(null);
  useLayoutEffect(() => {
    if (given) return;
    const m = new DomTextMeasurer(document);
    setOwn(m);
    return () => m.dispose();
  }, [given]);
  return given ?? own;
}

export function VerseStage(props: VerseStageProps) {
  const { verse, displayText, fit, latinAyahNumbers } = props;
  const stageRef = useRef<HTMLDivElement>(null);
  const frame = useFrameSize(stageRef);
  const measurer = useMeasurer(props.measurer);

  const veiled = !!verse && displayText === null;
  const text = verse ? (displayText ?? "") : BASMALA_PLACEHOLDER;
  const tokens = useMemo(() => splitWords(text), [text]);
  // From the full text: first words alone would not show a leading basmala.
  const refs = useMemo(() => (verse ? shownWordRefs(verse, tokens) : null), [verse, tokens]);
  const sealText = verse && displayText === verse.text ? ayahSeal(verse.ayahNumber, latinAyahNumbers) : null;
  const seal = useMemo<SealSpec | null>(
    () => (sealText === null ? null : { text: sealText, latin: latinAyahNumbers }),
    [sealText, latinAyahNumbers],
  );

  const { readableMinPx, floorPx } = fit;
  // Colouring cuts words into spans, which shifts widths a little: fit what is drawn.
  const colored = props.tajweed && !!verse;
  const [cache] = useState(() => new FitCache());
  const [, setFitted] = useState(0);
  const fontState = measurer?.fontState?.() ?? "-";
  const inputs = useMemo<FitInputs | null>(() => {
    if (!frame || !measurer || veiled) return null;
    return { tokens, seal, frame, fit: { readableMinPx, floorPx }, tajweed: colored, fontState };
  }, [frame, measurer, veiled, tokens, seal, readableMinPx, floorPx, colored, fontState]);
  // Render only reads the cache; a miss is fitted outside render and drawn when done.
  const layout: StageLayout | null = inputs ? (cache.peek(inputs) ?? null) : null;
  const schedule = props.scheduleFit ?? fitInNextTask;
  useEffect(() => {
    if (!inputs || !measurer || layout) return;
    return schedule(() => {
      cache.get(inputs, measurer);
      setFitted((n) => n + 1);
    });
  }, [inputs, measurer, layout, cache, schedule]);

  // While playing, the next verse is fitted ahead so the change only reads the cache.
  const next = props.isPlaying ? (props.nextVerse ?? null) : null;
  useEffect(() => {
    if (!next || !inputs || !measurer || !layout) return;
    const ahead: FitInputs = {
      ...inputs,
      tokens: splitWords(next.text),
      seal: sealOf(next, latinAyahNumbers),
      tajweed: props.tajweed,
    };
    if (cache.peek(ahead)) return;
    return whenIdle(() => cache.get(ahead, measurer));
  }, [next, inputs, measurer, layout, cache, latinAyahNumbers, props.tajweed]);

  // Page state: kept across renders, reset by choosePage on a new verse or page count.
  const memoryRef = useRef<PageMemory | null>(null);
  const [, setManualTick] = useState(0);
  const pages = layout?.pages ?? [{ start: 0, end: Math.max(0, tokens.length - 1) }];
  // Progress moves ten times a second while playing; the page it picks, a few times a verse.
  const reachedAt = (progress: number) =>
    automaticPage(pages, tokens, progress, props.scrollLead, props.smartPageSync);
  const given = typeof props.progress === "number" ? props.progress : null;
  const followed = useStore(given === null ? (props.progress as ProgressSource) : NO_SOURCE, (p) =>
    reachedAt(p.progress),
  );
  const choice = choosePage(memoryRef.current, {
    verseKey: verse?.verseKey ?? null,
    pageCount: pages.length,
    playing: props.isPlaying,
    reached: given === null ? followed : reachedAt(given),
  });
  memoryRef.current = choice.memory;
  const pickPage = (page: number) => {
    if (memoryRef.current) memoryRef.current = withManualPage(memoryRef.current, page);
    setManualTick((t) => t + 1);
  };

  const page = pages[choice.page];
  const pageSeal = seal && page.end === tokens.length - 1 ? seal : null;
  const boxWidth = useMemo(() => {
    if (!layout || !frame || !measurer) return null;
    return measurer.balancedWidth({
      tokens,
      start: page.start,
      end: page.end,
      seal: pageSeal,
      fontPx: layout.fontPx,
      width: frame.width,
      tajweed: colored,
    });
  }, [layout, frame, measurer, tokens, page.start, page.end, pageSeal, colored]);

  return (
    <div
      className={css.stage}
      data-part="stage"
      ref={stageRef}
      data-layout={layout?.kind ?? "pending"}
      data-frame={frame ? `${frame.width}x${frame.height}` : ""}
    >
      <div className={css.stageFrame} data-part="stage-frame">
        {veiled ? (
          <Veil verse={verse} onReveal={props.onReveal} />
        ) : (
          <PageText
            {...props}
            tokens={tokens}
            refs={refs}
            start={page.start}
            end={page.end}
            seal={pageSeal}
            fontPx={layout?.fontPx ?? floorPx}
            width={boxWidth}
            pending={!layout}
          />
        )}
      </div>
      {!veiled && layout && layout.pages.length > 1 && (
        <div className={css.pageDots}>
          {layout.pages.map((_, i) => (
            <button
              key={i}
              type="button"
              className={css.pageDot}
              data-part="page-dot"
              aria-label={`Page ${i + 1} sur ${layout.pages.length}`}
              title={`Page ${i + 1} sur ${layout.pages.length}`}
              aria-current={i === choice.page}
              onClick={() => pickPage(i)}
            />
          ))}
        </div>
      )}
      {verse && (props.isFragile || props.isMastered) && (
        <div className={cx(css.badges, props.micro && css.badgesMicro)} data-part="badges">
          {props.isFragile && (
            <span
              className={css.badge}
              title="Verset fragile — F intensifier · Maj+F retirer"
              data-badge="fragile"
            >
              <FlameIcon />
            </span>
          )}
          {props.isMastered && (
            <span
              className={css.badge}
              title={props.isScarred ? "Maîtrisé — historiquement difficile" : "Verset maîtrisé"}
              data-badge={props.isScarred ? "scarred" : "mastered"}
            >
              <LeafIcon />
              {props.isScarred && <span className={css.badgeScar} data-part="badge-scar" />}
            </span>
          )}
        </div>
      )}
    </div>
  );
}

interface PageTextProps extends VerseStageProps {
  tokens: string[];
  refs: (WordRef | null)[] | null;
  start: number;
  end: number;
  seal: SealSpec | null;
  fontPx: number;
  width: number | null;
  pending: boolean;
}

function PageText(p: PageTextProps) {
  const run = p.tokens.slice(p.start, p.end + 1);
  const hasVerse = !!p.verse;

  const tokenEl = (t: string, i: number) => {
    if (isPauseMark(t)) {
      return (
        <span key={`t${i}`} className={css.pause} data-part="pause">
          {t}
        </span>
      );
    }
    const content =
      p.tajweed && hasVerse
        ? tokenSegments(p.tokens, i).map((s, k) =>
            s.cls ? (
              <span
                key={k}
                className={s.cls}
                style={{ color: TAJWEED_COLORS[s.cls].color, opacity: TAJWEED_COLORS[s.cls].opacity }}
              >
                {s.text}
              </span>
            ) : (
              s.text
            ),
          )
        : t;
    const ref = p.refs?.[i] ?? null;
    if (!(p.wordAudioEnabled && hasVerse && ref)) {
      return (
        <span key={`t${i}`} data-part="word">
          {content}
        </span>
      );
    }
    const activate = () => p.onWordAudio(ref);
    const onKeyDown = (e: KeyboardEvent) => {
      if (e.key === "Enter" || e.key === " ") {
        e.preventDefault();
        e.stopPropagation();
        activate();
      }
    };
    return (
      <span
        key={`t${i}`}
        className={css.wordButton}
        data-part="word"
        role="button"
        tabIndex={0}
        title="Écouter ce mot"
        aria-label="Écouter ce mot"
        data-word={`${ref.surah}:${ref.ayah}:${ref.position}`}
        onClick={activate}
        onKeyDown={onKeyDown}
      >
        {content}
      </span>
    );
  };

  const children: ReactNode[] = [];
  run.forEach((t, k) => {
    const i = p.start + k;
    if (k === run.length - 1 && p.seal) {
      children.push(
        <span key="seal" className={css.sealGroup} data-part="seal-group">
          {tokenEl(t, i)}{" "}
          <span
            className={cx(css.seal, p.seal.latin && css.sealLatin)}
            data-part="seal"
            data-latin={p.seal.latin || undefined}
          >
            {p.seal.text}
          </span>
        </span>,
      );
    } else {
      children.push(tokenEl(t, i));
      const sep = separatorAfter(run, k);
      if (sep) children.push(sep);
    }
  });

  return (
    <div
      className={cx(css.verseText, p.pending && css.stagePending, !hasVerse && css.placeholder)}
      data-part="verse-text"
      data-pending={p.pending || undefined}
      data-placeholder={!hasVerse || undefined}
      lang="ar"
      dir="rtl"
      data-range={`${p.start}-${p.end}`}
      style={{ fontSize: `${p.fontPx}px`, width: p.width === null ? "100%" : `${p.width}px` }}
    >
      {children}
    </div>
  );
}

function Veil({ verse, onReveal }: { verse: Verse | null; onReveal: () => void }) {
  return (
    <div className={css.veil} data-part="veil">
      <div className={css.veilOrnament} data-part="veil-ornament" aria-hidden="true">
        ﴿ ۝ ﴾
      </div>
      <div className={css.veilCaption}>{verseCaption(verse)}</div>
      <button type="button" className={css.reveal} data-part="reveal" onClick={onReveal}>
        Révéler <kbd>H</kbd>
      </button>
    </div>
  );
}

function FlameIcon() {
  return (
    <svg viewBox="0 0 24 24" fill="#e23a55" aria-hidden="true">
      <path d="M12 2c1 4 5 6 5 11a5 5 0 0 1-10 0c0-2.5 1.2-4 2.5-5.5.3 1.8 1 2.8 2 3.3C11 8 11 5 12 2z" />
    </svg>
  );
}

function LeafIcon() {
  return (
    <svg viewBox="0 0 24 24" fill="#10b981" aria-hidden="true">
      <path d="M20 4C10 4 4 9 4 16c0 1.3.2 2.5.6 3.6L3 21.2 4.4 22.6l1.7-1.7c1 .4 2.1.6 3.3.6C16 21.5 20 14 20 4zM8 17c2-4 5-7 9-9-3 3-5.5 6-7.5 10z" />
    </svg>
  );
}
