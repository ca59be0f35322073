// The playlist manager: the list of playlists, and one playlist's items with
// their range editors, the surah picker and a free range line.
import { useState } from "react";
import type { App } from "../../../app/createApp";
import { ayahCountOf, surahs, type Selection } from "../../../model/quran/corpus";
import type { FieldValue } from "../../../model/study/playlists";
import { canEditRange, canLaunch, newPlaylistName, rangeItem } from "../../../model/study/playlists";
import type { Playlist } from "../../../model/record/studyRecord";
import { Button } from "../../components/Button";
import { NumberField, SelectField, TextInput } from "../../components/FormFields";
import {
  EMPTY_PLAYLIST_TEXT,
  NO_PLAYLIST_TEXT,
  PASSAGE_TEXTS as T,
  PLAYLIST_NAME_PLACEHOLDER,
  playlistSummary,
  surahShortLabel,
} from "./passageSheetModel";
import { cx } from "../../components/classNames";
import parts from "../parts.module.css";
import css from "./PlaylistManager.module.css";
import { useStore } from "../../hooks";

interface RangeLine {
  surah: number;
  from: FieldValue;
  to: FieldValue;
}

export function PlaylistManager({ app, onLaunched }: { app: App; onLaunched(): void }) {
  const { store } = app;
  const playlists = useStore(store.api, (s) => s.playlists);
  const activeId = useStore(store.api, (s) => s.activePlaylistId);
  const [editing, setEditing] = useState<string | null>(null);
  const [line, setLine] = useState<RangeLine>({ surah: 1, from: 1, to: 7 });
  const launch = (id: string) => {
    if (store.launchPlaylist(id)) onLaunched();
  };
  const edited = editing === null ? undefined : playlists.find((p) => p.id === editing);

  if (edited) {
    return (
      <PlaylistEditor
        app={app}
        playlist={edited}
        line={line}
        setLine={setLine}
        onBack={() => setEditing(null)}
        onLaunch={() => launch(edited.id)}
      />
    );
  }
  return (
    <div className={parts.stack}>
      {playlists.length === 0 ? (
        <p className={parts.empty}>{NO_PLAYLIST_TEXT}</p>
      ) : (
        <ul className={parts.plainList}>
          {playlists.map((p) => (
            <li key={p.id} className={parts.listRow} data-active={p.id === activeId || undefined}>
              <span className={cx(parts.grow, parts.ellipsis)}>{p.name}</span>
              <span className={parts.muted}>{playlistSummary(p)}</span>
              <Button
                icon="play"
                variant="quiet"
                title={T.play}
                disabled={!canLaunch(p)}
                onClick={() => launch(p.id)}
              />
              <Button variant="quiet" onClick={() => setEditing(p.id)}>
                {T.edit}
              </Button>
              <Button
                icon="trash"
                variant="quiet"
                danger
                title={T.remove}
                onClick={() => store.deletePlaylist(p.id)}
              />
            </li>
          ))}
        </ul>
      )}
      <div>
        <Button
          icon="plus"
          onClick={() => setEditing(store.createPlaylist(newPlaylistName(store.get().playlists)))}
        >
          {T.newPlaylist}
        </Button>
      </div>
    </div>
  );
}

function PlaylistEditor({
  app,
  playlist,
  line,
  setLine,
  onBack,
  onLaunch,
}: {
  app: App;
  playlist: Playlist;
  line: RangeLine;
  setLine(l: RangeLine): void;
  onBack(): void;
  onLaunch(): void;
}) {
  const { store } = app;
  const [rangeOf, setRangeOf] = useState<string | null>(null);
  const items = playlist.items;
  const addRange = () => {
    const { selection, label } = rangeItem(line.surah, line.from, line.to);
    store.addPlaylistItem(playlist.id, selection, label);
  };
  return (
    <div className={parts.stack}>
      <div className={parts.formRow}>
        <Button icon="arrowLeft" variant="quiet" title={T.back} onClick={onBack} />
        <TextInput
          className={parts.grow}
          label={PLAYLIST_NAME_PLACEHOLDER}
          value={playlist.name}
          onChange={(name) => store.renamePlaylist(playlist.id, name)}
        />
      </div>
      {items.length === 0 ? (
        <p className={parts.empty}>{EMPTY_PLAYLIST_TEXT}</p>
      ) : (
        <ol className={parts.plainList}>
          {items.map((item, i) => (
            <li key={item.id}>
              <div className={parts.listRow}>
                <span className={cx(parts.muted, parts.index)}>{i + 1}</span>
                <span className={cx(parts.grow, parts.ellipsis)}>{item.label}</span>
                <Button
                  icon="pencil"
                  variant="quiet"
                  title={T.editRange}
                  disabled={!canEditRange(item)}
                  pressed={rangeOf === item.id}
                  onClick={() => setRangeOf(rangeOf === item.id ? null : item.id)}
                />
                <Button
                  icon="arrowUp"
                  variant="quiet"
                  title={T.moveUp}
                  disabled={i === 0}
                  onClick={() => store.movePlaylistItem(playlist.id, item.id, -1)}
                />
                <Button
                  icon="arrowDown"
                  variant="quiet"
                  title={T.moveDown}
                  disabled={i === items.length - 1}
                  onClick={() => store.movePlaylistItem(playlist.id, item.id, 1)}
                />
                <Button
                  icon="x"
                  variant="quiet"
                  danger
                  title={T.removeItem}
                  onClick={() => store.removePlaylistItem(playlist.id, item.id)}
                />
              </div>
              {rangeOf === item.id && item.selection.mode === "surah" && (
                <RangeEditor
                  selection={item.selection}
                  onValidate={(from, to) => {
                    const surah = (item.selection as Extract<Selection, { mode: "surah" }>).surahNumber;
                    const { selection, label } = rangeItem(surah, from, to);
                    store.updatePlaylistItem(playlist.id, item.id, selection, label);
                    setRangeOf(null);
                  }}
                />
              )}
            </li>
          ))}
        </ol>
      )}
      <div>
        <Button
          icon="plus"
          onClick={() => app.overlays.openSheet({ kind: "surahPicker", target: playlist.id })}
        >
          {T.addSurahs}
        </Button>
      </div>
      <div className={cx(parts.formRow, css.rangeLine)}>
        <SelectField
          className={parts.grow}
          label={T.surahField}
          value={line.surah}
          choices={surahs().map((s) => ({ value: s.number, label: surahShortLabel(s) }))}
          onChange={(v) => {
            const s = Number(v);
            setLine({ surah: s, from: 1, to: ayahCountOf(s) });
          }}
        />
        <AyahInput label={T.rangeFrom} value={line.from} onChange={(v) => setLine({ ...line, from: v })} />
        <AyahInput label={T.rangeTo} value={line.to} onChange={(v) => setLine({ ...line, to: v })} />
        <Button onClick={addRange}>{T.addRange}</Button>
      </div>
      <div>
        <Button variant="primary" icon="play" disabled={!canLaunch(playlist)} onClick={onLaunch}>
          {T.playThis}
        </Button>
      </div>
    </div>
  );
}

function AyahInput({
  label,
  value,
  onChange,
}: {
  label: string;
  value: FieldValue;
  onChange(v: string): void;
}) {
  return <NumberField small label={label} min={0} value={String(value ?? "")} onChange={onChange} />;
}

function RangeEditor({
  selection,
  onValidate,
}: {
  selection: Extract<Selection, { mode: "surah" }>;
  onValidate(from: FieldValue, to: FieldValue): void;
}) {
  const [from, setFrom] = useState<FieldValue>(selection.fromAyah);
  const [to, setTo] = useState<FieldValue>(selection.toAyah);
  return (
    <div className={cx(parts.formRow, css.rangeEditor)}>
      <AyahInput label={T.rangeFrom} value={from} onChange={setFrom} />
      <AyahInput label={T.rangeTo} value={to} onChange={setTo} />
      <Button onClick={() => onValidate(from, to)}>{T.validate}</Button>
    </div>
  );
}
