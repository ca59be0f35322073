// The surah picker over the playlist manager: search, filter, tick surahs in
// any order and append them to the playlist in that order. All 114 rows stay
// mounted and the search only hides the others, so a keystroke changes a few
// attributes instead of building rows again.
import { memo, useCallback, useMemo, useRef, useState, type RefObject } from "react";
import { surahs } from "../../../model/quran/corpus";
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
  type PickerRow,
  SURAH_FILTERS,
  SURAH_PICKER_TEXTS as T,
  toggleTick,
} from "./surahPickerModel";
import { cx } from "../../components/classNames";
import parts from "../parts.module.css";
import css from "./SurahPicker.module.css";
import { useStore } from "../../hooks";
import { FilterChips } from "../../components/FilterChips";

const FILTER_CHIPS = SURAH_FILTERS.map((f) => ({ value: f.filter, label: f.label }));

export function SurahPicker({ app, sheet, onClose }: SheetProps) {
  const { store } = app;
  const memorized = useStore(store.api, (s) => s.memorizedSurahs);
  const [ticked, setTicked] = useState<number[]>([]);
  const searchField = useRef<HTMLInputElement>(null);
  const toggle = useCallback((n: number) => setTicked((t) => toggleTick(t, n)), []);
  const toggleMemorized = useCallback((n: number) => store.toggleMemorized(n), [store]);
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
      name="surah-picker"
      onEscapeKeyDown={(e) => {
        e.preventDefault();
        app.controller.onEscape();
      }}
      footer={
        <div className={css.pickerFoot}>
          <span className={cx(parts.muted, parts.grow, css.pickerHint)}>{pickerHint(ticked.length)}</span>
          <Button variant="quiet" onClick={() => setTicked([])}>
            {T.clear}
          </Button>
          <Button variant="primary" disabled={ticked.length === 0} onClick={add}>
            {pickerAddText(ticked.length)}
          </Button>
        </div>
      }
    >
      <PickerBody
        memorized={memorized}
        ticked={ticked}
        searchField={searchField}
        onToggle={toggle}
        onToggleMemorized={toggleMemorized}
      />
    </Sheet>
  );
}

/** The search, the filters and the rows: a keystroke redraws these alone, not the sheet around them. */
const PickerBody = memo(function PickerBody({
  memorized,
  ticked,
  searchField,
  onToggle,
  onToggleMemorized,
}: {
  memorized: readonly number[];
  ticked: readonly number[];
  searchField: RefObject<HTMLInputElement | null>;
  onToggle(surah: number): void;
  onToggleMemorized(surah: number): void;
}) {
  const [search, setSearch] = useState("");
  const [filter, setFilter] = useState<SurahFilter>("all");
  const rows = useMemo(() => pickerRows(surahs(), ticked, memorized), [ticked, memorized]);
  const shown = useMemo(
    () => new Set(pickSurahs(filter, search, memorized).map((s) => s.number)),
    [filter, search, memorized],
  );
  return (
    <>
      <div className={css.pickerTools}>
        <label className={css.search} data-part="search">
          <Icon name="search" size={14} />
          <input
            ref={searchField}
            type="search"
            aria-label={T.search}
            placeholder={T.search}
            value={search}
            onChange={(e) => setSearch(e.target.value)}
          />
        </label>
        <FilterChips
          className={css.pickerFilters}
          filters={FILTER_CHIPS}
          value={filter}
          onChange={setFilter}
        />
      </div>
      <ul className={parts.plainList} data-part="picker-rows">
        {rows.map((r) => (
          <PickerRowView
            key={r.surah.number}
            row={r}
            hidden={!shown.has(r.surah.number)}
            onToggle={onToggle}
            onToggleMemorized={onToggleMemorized}
          />
        ))}
      </ul>
    </>
  );
});

const PickerRowView = memo(function PickerRowView({
  row: r,
  hidden,
  onToggle,
  onToggleMemorized,
}: {
  row: PickerRow;
  hidden: boolean;
  onToggle(surah: number): void;
  onToggleMemorized(surah: number): void;
}) {
  const n = r.surah.number;
  return (
    <li
      className={css.pickerRow}
      data-part="picker-row"
      hidden={hidden}
      data-ticked={r.ticked || undefined}
      onClick={() => onToggle(n)}
    >
      <input
        type="checkbox"
        checked={r.ticked}
        aria-label={`${n}. ${r.surah.transliteration}`}
        onChange={() => onToggle(n)}
        onClick={(e) => e.stopPropagation()}
      />
      <span className={css.pickerNum}>{n}.</span>
      <span className={cx(parts.grow, parts.ellipsis)}>{r.surah.transliteration}</span>
      {r.surah.hasSajda && (
        <span className={css.sajda} role="img" aria-label={T.sajda} title={T.sajda}>
          ↵
        </span>
      )}
      <span className={css.pickerArabic} lang="ar" dir="rtl">
        {r.surah.arabicName}
      </span>
      <span className={cx(parts.muted, css.pickerCount)}>{r.ayahs}</span>
      <button
        type="button"
        className={css.memoDot}
        data-on={r.memorized || undefined}
        title={r.memorizedTitle}
        aria-label={r.memorizedTitle}
        aria-pressed={r.memorized}
        onClick={(e) => {
          e.stopPropagation();
          onToggleMemorized(n);
        }}
      />
      <span className={cx(parts.muted, css.pickerJuz)}>{r.juz}</span>
    </li>
  );
});
