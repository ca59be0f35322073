// The surah picker over the playlist manager: search, filter, tick surahs in
// any order and append them to the playlist in that order.
import { useMemo, useRef, useState } from "react";
import { useStore } from "zustand";
import { Search } from "lucide-react";
import type { SurahFilter } from "../../../model/study/playlists";
import { pickSurahs } from "../../../model/study/playlists";
import { Button } from "../../components/Button";
import { Icon } from "../../components/Icon";
import { Sheet } from "../../components/Sheet";
import type { SheetProps } from "../sheetProps";
import {
  pickerAddText,
  pickerHint,
  pickerRows,
  SURAH_FILTERS,
  SURAH_PICKER_TEXTS as T,
  toggleTick,
} from "./surahPickerModel";
import "../sheets.css";

export function SurahPicker({ app, sheet, onClose }: SheetProps) {
  const { store } = app;
  const memorized = useStore(store.api, (s) => s.memorizedSurahs);
  const [search, setSearch] = useState("");
  const [filter, setFilter] = useState<SurahFilter>("all");
  const [ticked, setTicked] = useState<number[]>([]);
  const searchField = useRef<HTMLInputElement>(null);
  const rows = useMemo(
    () => pickerRows(pickSurahs(filter, search, memorized), ticked, memorized),
    [filter, search, memorized, ticked],
  );
  const add = () => {
    if (sheet.target) store.addSurahsToPlaylist(sheet.target, ticked);
    onClose();
  };
  return (
    <Sheet
      open
      onClose={onClose}
      title={T.title}
      plainCloseTitle
      initialFocus={searchField}
      width={560}
      className="nv-picker-sheet"
      onEscapeKeyDown={(e) => {
        e.preventDefault();
        app.controller.onEscape();
      }}
      footer={
        <div className="nv-picker-foot">
          <span className="nv-muted nv-grow">{pickerHint(ticked.length)}</span>
          <Button variant="quiet" onClick={() => setTicked([])}>
            {T.clear}
          </Button>
          <Button variant="primary" disabled={ticked.length === 0} onClick={add}>
            {pickerAddText(ticked.length)}
          </Button>
        </div>
      }
    >
      <div className="nv-picker-tools">
        <label className="nv-search">
          <Icon of={Search} size={14} />
          <input
            ref={searchField}
            type="search"
            aria-label={T.search}
            placeholder={T.search}
            value={search}
            onChange={(e) => setSearch(e.target.value)}
          />
        </label>
        <div className="nv-chips" role="radiogroup">
          {SURAH_FILTERS.map((f) => (
            <button
              key={f.filter}
              type="button"
              role="radio"
              aria-checked={filter === f.filter}
              className="nv-chip"
              onClick={() => setFilter(f.filter)}
            >
              {f.label}
            </button>
          ))}
        </div>
      </div>
      <ul className="nv-list nv-picker-rows">
        {rows.map((r) => (
          <li
            key={r.surah.number}
            className="nv-picker-row"
            data-ticked={r.ticked || undefined}
            onClick={() => setTicked((t) => toggleTick(t, r.surah.number))}
          >
            <input
              type="checkbox"
              checked={r.ticked}
              aria-label={`${r.surah.number}. ${r.surah.transliteration}`}
              onChange={() => setTicked((t) => toggleTick(t, r.surah.number))}
              onClick={(e) => e.stopPropagation()}
            />
            <span className="nv-picker-num">{r.surah.number}.</span>
            <span className="nv-grow nv-ellipsis">{r.surah.transliteration}</span>
            {r.surah.hasSajda && (
              <span className="nv-sajda" role="img" aria-label={T.sajda} title={T.sajda}>
                ↵
              </span>
            )}
            <span className="nv-picker-arabic" lang="ar" dir="rtl">
              {r.surah.arabicName}
            </span>
            <span className="nv-muted nv-picker-count">{r.ayahs}</span>
            <button
              type="button"
              className="nv-memo-dot"
              data-on={r.memorized || undefined}
              title={r.memorizedTitle}
              aria-label={r.memorizedTitle}
              aria-pressed={r.memorized}
              onClick={(e) => {
                e.stopPropagation();
                store.toggleMemorized(r.surah.number);
              }}
            />
            <span className="nv-muted nv-picker-juz">{r.juz}</span>
          </li>
        ))}
      </ul>
    </Sheet>
  );
}
