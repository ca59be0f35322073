// The passage sheet: choose a juz, a surah range (alone or gathered with
// others), the fragile verses, or a playlist.
import { useEffect, useRef, useState } from "react";
import * as Tabs from "@radix-ui/react-tabs";
import type { App } from "../../../app/createApp";
import { selectionLabel, surahs, ayahCountOf, type Selection } from "../../../model/quran/corpus";
import { readAyahField } from "../../../model/study/playlists";
import { Button } from "../../components/Button";
import { NumberField, SelectField } from "../../components/FormFields";
import { Sheet } from "../../components/Sheet";
import type { SheetProps } from "../sheetProps";
import { FragileBoardView } from "./FragileBoardView";
import {
  chooseButton,
  gatheredBoxTitle,
  firstSheetFields,
  juzOptionLabel,
  PASSAGE_TEXTS as T,
  sheetFieldsFor,
  sheetTabFor,
  surahOptionLabel,
  tabSelection,
  type PassageTab,
  type SheetFields,
} from "./passageSheetModel";
import { PlaylistManager } from "./PlaylistManager";
import parts from "../parts.module.css";
import css from "./PassageSheet.module.css";
import { useStore } from "../../hooks";

const PASSAGE_SHEET_TITLE = "Passage";

const TABS: readonly PassageTab[] = ["juz", "surah", "fragile", "playlist"];
const JUZ = Array.from({ length: 30 }, (_, i) => i + 1);

// The fields outlive one opening: a field not set by the current passage keeps its last value.
const lastFields = new WeakMap<App, SheetFields>();

const isTab = (t: string | undefined): t is PassageTab => TABS.includes(t as PassageTab);

export function PassageSheet({ app, sheet, onClose }: SheetProps) {
  const { store } = app;
  const selection = useStore(store.api, (s) => s.selection);
  const fragile = useStore(store.api, (s) => s.fragileVerses);
  const requested = isTab(sheet.tab) ? sheet.tab : null;
  const [tab, setTab] = useState<PassageTab>(() => sheetTabFor(selection, requested));
  const [fields, setFieldsState] = useState<SheetFields>(() =>
    sheetFieldsFor(
      selection,
      lastFields.get(app) ?? firstSheetFields(app.controller.getState().currentVerse?.surahNumber ?? null),
    ),
  );
  const [gathered, setGathered] = useState<Selection[]>([]);
  const setFields = (next: SheetFields) => {
    lastFields.set(app, next);
    setFieldsState(next);
  };

  // A new current passage while open (a review started from the atlas) applies the opening rule again.
  const seen = useRef(selection);
  useEffect(() => {
    if (seen.current === selection) return;
    seen.current = selection;
    setTab(sheetTabFor(selection));
    setFieldsState((f) => {
      const next = sheetFieldsFor(selection, f);
      lastFields.set(app, next);
      return next;
    });
  }, [selection, app]);
  useEffect(() => {
    lastFields.set(app, fields);
  }, [app, fields]);

  const choose = chooseButton(tab, fields, fragile, gathered);
  const open = (s: Selection | null) => {
    if (!s) return;
    store.choosePassage(s);
    onClose();
  };

  return (
    <Sheet
      open
      onClose={onClose}
      title={PASSAGE_SHEET_TITLE}
      width={560}
      name="passage"
      className={css.passageSheet}
      onEscapeKeyDown={(e) => {
        e.preventDefault();
        app.controller.onEscape();
      }}
      footer={
        choose ? (
          <Button variant="primary" disabled={choose.disabled} onClick={() => open(choose.selection)}>
            {choose.text}
          </Button>
        ) : undefined
      }
    >
      <Tabs.Root className={css.tabbed} value={tab} onValueChange={(t) => isTab(t) && setTab(t)}>
        <Tabs.List className={css.tabs} aria-label={PASSAGE_SHEET_TITLE}>
          {TABS.map((t) => (
            <Tabs.Trigger key={t} value={t} className={css.tab}>
              {T.tabs[t]}
            </Tabs.Trigger>
          ))}
        </Tabs.List>
        <Tabs.Content value={tab} className={css.tabpanel}>
          {tab === "juz" && (
            <SelectField
              label={T.juzField}
              value={fields.juzNumber}
              choices={JUZ.map((j) => ({ value: j, label: juzOptionLabel(j) }))}
              onChange={(v) => setFields({ ...fields, juzNumber: Number(v) })}
            />
          )}
          {tab === "surah" && (
            <SurahTab
              fields={fields}
              setFields={setFields}
              gathered={gathered}
              onAdd={() => {
                const k = tabSelection("surah", fields, fragile);
                if (k) setGathered([...gathered, k]);
              }}
              onRemove={(i) => setGathered(gathered.filter((_, j) => j !== i))}
            />
          )}
          {tab === "fragile" && (
            <>
              <Button icon="layers" onClick={() => app.overlays.openSheet({ kind: "atlas" })}>
                {T.atlas}
              </Button>
              <FragileBoardView
                fragile={fragile}
                onReview={(s) => open(s)}
                onRemove={(key) => store.removeFragile(key)}
              />
            </>
          )}
          {tab === "playlist" && <PlaylistManager app={app} onLaunched={onClose} />}
        </Tabs.Content>
      </Tabs.Root>
    </Sheet>
  );
}

function SurahTab({
  fields,
  setFields,
  gathered,
  onAdd,
  onRemove,
}: {
  fields: SheetFields;
  setFields(f: SheetFields): void;
  gathered: readonly Selection[];
  onAdd(): void;
  onRemove(index: number): void;
}) {
  const n = ayahCountOf(fields.surahNumber);
  const first = Math.min(n, readAyahField(fields.fromAyah, 1));
  return (
    <div className={parts.stack}>
      <SelectField
        label={T.surahField}
        value={fields.surahNumber}
        choices={surahs().map((s) => ({ value: s.number, label: surahOptionLabel(s) }))}
        onChange={(v) => {
          const s = Number(v);
          setFields({ ...fields, surahNumber: s, fromAyah: 1, toAyah: ayahCountOf(s) });
        }}
      />
      <div className={parts.formRow}>
        <NumberField
          small
          label={T.fromAyahField}
          min={1}
          max={n}
          value={String(fields.fromAyah ?? "")}
          onChange={(v) => setFields({ ...fields, fromAyah: v })}
        />
        <NumberField
          small
          label={T.toAyahField}
          min={first}
          max={n}
          value={String(fields.toAyah ?? "")}
          onChange={(v) => setFields({ ...fields, toAyah: v })}
        />
        <Button onClick={() => setFields({ ...fields, fromAyah: 1, toAyah: n })}>{T.wholeSurah}</Button>
      </div>
      <div>
        <Button onClick={onAdd}>{T.addToSelection}</Button>
      </div>
      {gathered.length > 0 && (
        <section className={parts.box} aria-label={gatheredBoxTitle(gathered.length)}>
          <h3 className={parts.boxTitle}>{gatheredBoxTitle(gathered.length)}</h3>
          <ul className={parts.plainList}>
            {gathered.map((g, i) => (
              <li key={i} className={parts.listRow}>
                <span className={parts.grow}>{selectionLabel(g)}</span>
                <Button variant="quiet" onClick={() => onRemove(i)} title={T.removeGathered}>
                  {T.removeGathered}
                </Button>
              </li>
            ))}
          </ul>
        </section>
      )}
    </div>
  );
}
