// The offline download sheet: choose a scope, see how much of it is on disk,
// fill the offline audio cache. Only offered inside the host.
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { RECITERS } from "../../../audio/reciters";
import {
  allVerses,
  selectionLabel,
  surahs,
  versesForSelection,
  type Verse,
} from "../../../model/quran/corpus";
import type { DownloadRunner } from "../../../services/downloadRun";
import {
  listCachedVerseKeys,
  listCachedWordKeys,
  verseCoverage,
  wordCoverage,
} from "../../../services/offlineDownloads";
import { Button } from "../../components/Button";
import { CheckField, SelectField } from "../../components/FormFields";
import { Icon } from "../../components/Icon";
import { Sheet } from "../../components/Sheet";
import type { SheetProps } from "../sheetProps";
import {
  chosenPlaylist,
  coverageBadge,
  DOWNLOAD_LABEL,
  DOWNLOAD_TITLE,
  downloadTitle,
  JUZ_NUMBERS,
  juzLabel,
  juzVerses,
  playlistLabel,
  playlistOption,
  playlistVerses,
  statusLine,
  surahLabel,
  surahOption,
  surahVerses,
  TEXT,
  WHOLE_LABEL,
  wholeButtonText,
} from "./downloadModel";
import { cx } from "../../components/classNames";
import parts from "../parts.module.css";
import css from "./DownloadSheet.module.css";
import { useSetting, useStore } from "../../hooks";

interface Choices {
  surah: number;
  juz: number;
  playlistId: string;
}

// The chosen surah, juz and playlist outlive the sheet, as its run does.
const remembered = new WeakMap<DownloadRunner, Choices>();

interface CachedSets {
  verse: ReadonlySet<string>;
  word: ReadonlySet<string>;
}
const NOTHING: CachedSets = { verse: new Set(), word: new Set() };

function Badges({ verses, sets }: { verses: readonly Verse[]; sets: CachedSets }) {
  const verse = useMemo(
    () => coverageBadge("verse", verseCoverage(verses, sets.verse)),
    [verses, sets.verse],
  );
  const word = useMemo(() => coverageBadge("word", wordCoverage(verses, sets.word)), [verses, sets.word]);
  return (
    <span className={css.coverage}>
      {[verse, word].map((b) => (
        <span
          key={b.word}
          className={css.pill}
          data-part="coverage-pill"
          data-kind={b.word === "mots" ? "word" : "verse"}
          data-state={b.state}
          title={b.title}
        >
          {b.full && <Icon name="check" />}
          <b>{b.word}</b>
          {b.figures}
        </span>
      ))}
    </span>
  );
}

function Scope({
  heading,
  label,
  verses,
  sets,
  busy,
  onDownload,
  field,
}: {
  heading: ReactNode;
  label: string;
  verses: readonly Verse[];
  sets: CachedSets;
  busy: boolean;
  onDownload(verses: readonly Verse[], label: string): void;
  field?: ReactNode;
}) {
  return (
    <section className={css.downloadScope}>
      <div className={css.downloadHead}>
        <h3>{heading}</h3>
        <Badges verses={verses} sets={sets} />
      </div>
      <div className={css.downloadLine}>
        {field}
        <Button
          icon="download"
          title={downloadTitle(label)}
          disabled={busy || verses.length === 0}
          onClick={() => onDownload(verses, label)}
        >
          {TEXT.download}
        </Button>
      </div>
    </section>
  );
}

function RunLine({ downloads }: { downloads: DownloadRunner }) {
  const run = useStore(downloads);
  const status = statusLine(run);
  return (
    <>
      {run.running && run.progress && (
        <div
          className={css.downloadProgress}
          role="progressbar"
          aria-valuemin={0}
          aria-valuemax={run.progress.total}
          aria-valuenow={run.progress.done}
        >
          <span style={{ transform: `scaleX(${run.progress.done / Math.max(1, run.progress.total)})` }} />
        </div>
      )}
      {/* Always in the page, so screen readers hear each new line. */}
      <p className={css.downloadStatus} data-danger={status?.danger || undefined} role="status">
        {status?.text}
      </p>
    </>
  );
}

export function DownloadSheet({ app, onClose }: SheetProps) {
  const { store, commands, downloads } = app;
  const reciter = useSetting(store, "reciter");
  const wordAudio = useSetting(store, "wordAudio");
  const selection = useSetting(store, "selection");
  const playlists = useSetting(store, "playlists");
  // Only the run line follows each file; the rest redraws when a run starts or ends.
  const busy = useStore(downloads, (s) => s.running);
  const summary = useStore(downloads, (s) => s.summary);

  const [choices, setChoices] = useState<Choices>(
    () => remembered.get(downloads) ?? { surah: 1, juz: 1, playlistId: playlists[0]?.id ?? "" },
  );
  const choose = (patch: Partial<Choices>) => {
    const next = { ...choices, ...patch };
    remembered.set(downloads, next);
    setChoices(next);
  };
  const [confirming, setConfirming] = useState(false);

  // What is on disk, read again when the reciter changes and around each run.
  const [sets, setSets] = useState<CachedSets>(NOTHING);
  useEffect(() => {
    let current = true;
    void Promise.all([listCachedVerseKeys(commands, reciter), listCachedWordKeys(commands)]).then(
      ([verse, word]) => {
        if (current) setSets({ verse, word });
      },
    );
    return () => {
      current = false;
    };
  }, [commands, reciter, summary]);

  const selected = useMemo(() => versesForSelection(selection), [selection]);
  const surahList = useMemo(() => surahVerses(choices.surah), [choices.surah]);
  const juzList = useMemo(() => juzVerses(choices.juz), [choices.juz]);
  const playlist = chosenPlaylist(playlists, choices.playlistId);
  const playlistList = useMemo(() => playlistVerses(playlist), [playlist]);
  const surahOptions = useMemo(
    () => surahs().map((s) => ({ value: String(s.number), label: surahOption(s) })),
    [],
  );

  const start = (verses: readonly Verse[], label: string) => {
    setConfirming(false);
    void downloads.start(verses, label);
  };

  return (
    <Sheet
      open
      onClose={onClose}
      title={DOWNLOAD_TITLE}
      label={DOWNLOAD_LABEL}
      plainCloseTitle
      name="download"
      width={500}
      inline
    >
      <div className={parts.stack}>
        <SelectField
          className={cx(parts.grow, css.lineField)}
          label={TEXT.reciter}
          value={reciter}
          choices={RECITERS.map((r) => ({ value: r.id, label: r.name }))}
          onChange={(value) => store.update({ reciter: value })}
        />
        <CheckField
          label={TEXT.wordAudio}
          checked={wordAudio}
          onChange={(checked) => store.update({ wordAudio: checked })}
        />

        <Scope
          heading={TEXT.selected + selectionLabel(selection)}
          label={selectionLabel(selection)}
          verses={selected}
          sets={sets}
          busy={busy}
          onDownload={start}
        />
        <Scope
          heading={TEXT.bySurah}
          label={surahLabel(choices.surah)}
          verses={surahList}
          sets={sets}
          busy={busy}
          onDownload={start}
          field={
            <SelectField
              className={cx(parts.grow, css.lineField)}
              label={TEXT.surah}
              value={String(choices.surah)}
              choices={surahOptions}
              onChange={(v) => choose({ surah: Number(v) })}
            />
          }
        />
        <Scope
          heading={TEXT.byJuz}
          label={juzLabel(choices.juz)}
          verses={juzList}
          sets={sets}
          busy={busy}
          onDownload={start}
          field={
            <SelectField
              className={cx(parts.grow, css.lineField)}
              label={TEXT.juz}
              value={String(choices.juz)}
              choices={JUZ_NUMBERS.map((n) => ({ value: String(n), label: juzLabel(n) }))}
              onChange={(v) => choose({ juz: Number(v) })}
            />
          }
        />
        {playlist ? (
          <Scope
            heading={TEXT.byPlaylist}
            label={playlistLabel(playlist)}
            verses={playlistList}
            sets={sets}
            busy={busy}
            onDownload={start}
            field={
              <SelectField
                className={cx(parts.grow, css.lineField)}
                label={TEXT.playlist}
                value={playlist.id}
                choices={playlists.map((p) => ({ value: p.id, label: playlistOption(p) }))}
                onChange={(v) => choose({ playlistId: v })}
              />
            }
          />
        ) : (
          <section className={css.downloadScope}>
            <div className={css.downloadHead}>
              <h3>{TEXT.byPlaylist}</h3>
            </div>
            <p className={parts.empty}>{TEXT.noPlaylist}</p>
          </section>
        )}

        <section className={css.downloadScope}>
          <div className={css.downloadHead}>
            <h3>{TEXT.whole}</h3>
            <Badges verses={allVerses()} sets={sets} />
          </div>
          <div className={css.downloadLine}>
            <Button
              icon="download"
              variant={confirming ? "primary" : "plain"}
              disabled={busy}
              onClick={() => (confirming ? start(allVerses(), WHOLE_LABEL) : setConfirming(true))}
            >
              {wholeButtonText(confirming, wordAudio)}
            </Button>
            {busy && (
              <Button icon="x" danger onClick={() => downloads.cancel()}>
                {TEXT.cancel}
              </Button>
            )}
          </div>
        </section>

        <RunLine downloads={downloads} />
      </div>
    </Sheet>
  );
}
