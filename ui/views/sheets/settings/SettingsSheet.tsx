// The settings sheet: every preference, each written through the store's
// update, plus the tool shortcuts and the backup export and import.
import * as RadioGroup from "@radix-ui/react-radio-group";
import { useEffect, useId, useRef, useState, type ReactNode } from "react";
import { RECITERS } from "../../../audio/reciters";
import type { App } from "../../../app/createApp";
import type { PreparedRestore } from "../../../model/record/storeCore";
import type { Settings } from "../../../model/record/studyRecord";
import { Button } from "../../components/Button";
import { CheckField, RangeField, SelectField } from "../../components/FormFields";
import { Sheet } from "../../components/Sheet";
import { DownloadSheet } from "../download/DownloadSheet";
import { THEME_IDS, THEMES } from "../../theme/palettes";
import { swatchOrb } from "../../theme/tokens";
import type { SheetProps } from "../sheetProps";
import {
  BACKUP_ACCEPT,
  BACKUP_TYPE,
  backupFileName,
  countOptions,
  createStatusHolder,
  isFailureStatus,
  DISPLAY_MODES,
  GLOSS_LANGS,
  LABELS,
  PRACTICE_MODES,
  RANGE_COUNT_OPTIONS,
  SLIDERS,
  readCount,
  REPEAT_MODES,
  RESTORE_CONFIRM,
  repeatPatch,
  SCROLL_STEPS,
  SCROLL_TEMPOS,
  SECTIONS,
  SETTINGS_TITLE,
  snap,
  STATUS,
  TRANSLATION_LANGS,
  type Option,
  type StatusHolder,
} from "./settingsModel";
import css from "./SettingsSheet.module.css";
import { useStore, useStoreRecord } from "../../hooks";

// The status message lives as long as the app, not the sheet: it is still
// there when the sheet is opened again.
const statusHolders = new WeakMap<object, StatusHolder>();
function backupStatus(app: Pick<App, "store">): StatusHolder {
  let holder = statusHolders.get(app.store);
  if (!holder) statusHolders.set(app.store, (holder = createStatusHolder()));
  return holder;
}

/** Offers a text as a file through the page's download handling (the host asks where to save it). */
function offerFile(doc: Document, text: string, name: string, type: string): void {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const a = doc.createElement("a");
  a.href = url;
  a.download = name;
  a.style.display = "none";
  doc.body.append(a);
  a.click();
  a.remove();
  // The download has taken its copy by the next task.
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

function Select<V extends string | number>({
  label,
  value,
  options,
  onChange,
}: {
  label: string;
  value: V;
  options: readonly Option<V>[];
  onChange: (value: string) => void;
}) {
  return (
    <SelectField label={label} value={value} choices={options} onChange={onChange} className={css.setting} />
  );
}

function Slider({
  label,
  value,
  range,
  onChange,
}: {
  label: string;
  value: number;
  range: { min: number; max: number; step: number };
  onChange: (value: number) => void;
}) {
  return (
    <RangeField
      label={label}
      value={value}
      range={range}
      onChange={(v) => onChange(snap(v, range.step))}
      className={css.setting}
    />
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  const id = useId();
  return (
    <section className={css.settingsSection} aria-labelledby={id}>
      <h3 id={id}>{title}</h3>
      {children}
    </section>
  );
}

export function SettingsSheet({ app, onClose }: SheetProps) {
  const { store, controller, overlays } = app;
  const s = useStoreRecord(store);
  const downloadSheet = useStore(overlays).sheets.find((sheet) => sheet.kind === "download");
  const status = backupStatus(app);
  const message = useStore(status);
  const fileInput = useRef<HTMLInputElement>(null);
  const [confirming, setConfirming] = useState<PreparedRestore | null>(null);
  const cancelRestore = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (confirming) cancelRestore.current?.focus();
  }, [confirming]);
  const set = (patch: Partial<Settings>) => store.update(patch);
  const setRepeat = (change: Partial<Settings["repeat"]>) => set(repeatPatch(store.get().repeat, change));

  const openPassage = (tab: "fragile" | "playlist") => {
    overlays.closeSheet("settings");
    controller.onOpenPassage(tab);
  };
  const openHelp = () => {
    overlays.closeSheet("settings");
    if (!overlays.getState().helpOpen) controller.onToggleHelp();
  };
  const exportData = async () => {
    const name = backupFileName(new Date());
    const text = store.exportData();
    // Success only once the file is on disk; a cancelled dialog says nothing new.
    const outcome = await app.saveFile(name, () => offerFile(document, text, name, BACKUP_TYPE));
    if (outcome === null || outcome === "completed") status.set(STATUS.exported);
    else if (outcome === "interrupted") status.set(STATUS.exportFailed);
  };
  const importFile = async (input: HTMLInputElement) => {
    const file = input.files?.[0];
    // Reset so that choosing the same file again still fires.
    input.value = "";
    if (!file) return;
    let text: string;
    try {
      text = await file.text();
    } catch {
      return;
    }
    setConfirming(null);
    const prepared = store.prepareRestore(text);
    if (!prepared) status.set(STATUS.invalid);
    else if (prepared.replacesProgress) setConfirming(prepared);
    else await applyRestore(prepared);
  };
  const applyRestore = async (prepared: PreparedRestore) => {
    setConfirming(null);
    const outcome = await prepared.apply();
    status.set(
      outcome === "restored" ? STATUS.restored : outcome === "unsaved" ? STATUS.unsaved : STATUS.invalid,
    );
  };

  const { repeat, practice } = s;
  return (
    <Sheet
      open
      onClose={onClose}
      title={SETTINGS_TITLE}
      name="settings"
      width={560}
      onEscapeKeyDown={(e) => {
        e.preventDefault();
        controller.onEscape();
      }}
    >
      <Section title={SECTIONS.recitation}>
        <Select
          label={LABELS.reciter}
          value={s.reciter}
          options={RECITERS.map((r) => ({ value: r.id, label: r.name }))}
          onChange={(reciter) => set({ reciter })}
        />
        <Slider
          label={LABELS.speed(s.playbackRate)}
          value={s.playbackRate}
          range={SLIDERS.playbackRate}
          onChange={(playbackRate) => set({ playbackRate })}
        />
        <CheckField
          className={css.settingCheck}
          label={LABELS.wordAudio}
          checked={s.wordAudio}
          onChange={(wordAudio) => set({ wordAudio })}
        />
        <div className={css.settingsRow}>
          <Select
            label={LABELS.repeat}
            value={repeat.mode}
            options={REPEAT_MODES}
            onChange={(mode) => setRepeat({ mode: mode as Settings["repeat"]["mode"] })}
          />
          <Select
            label={LABELS.count}
            value={repeat.count}
            options={countOptions(repeat.mode)}
            onChange={(v) => setRepeat({ count: readCount(v) })}
          />
          {repeat.mode === "ayah" && (
            <Select
              label={LABELS.rangeCount}
              value={repeat.rangeCount}
              options={RANGE_COUNT_OPTIONS}
              onChange={(v) => setRepeat({ rangeCount: readCount(v) })}
            />
          )}
          <Slider
            label={LABELS.pause(repeat.pauseSeconds)}
            value={repeat.pauseSeconds}
            range={SLIDERS.pauseSeconds}
            onChange={(pauseSeconds) => setRepeat({ pauseSeconds })}
          />
        </div>
        <Select
          label={LABELS.scrollTempo}
          value={s.scrollTempo}
          options={SCROLL_TEMPOS}
          onChange={(v) => set({ scrollTempo: v as Settings["scrollTempo"] })}
        />
        {s.scrollTempo !== "sync" && (
          <Slider
            label={LABELS.strength(s.scrollTempoStrength)}
            value={s.scrollTempoStrength}
            range={SLIDERS.scrollTempoStrength}
            onChange={(scrollTempoStrength) => set({ scrollTempoStrength })}
          />
        )}
        <CheckField
          className={css.settingCheck}
          label={LABELS.autoScroll}
          checked={s.autoScroll}
          onChange={(autoScroll) => set({ autoScroll })}
        />
        {s.autoScroll && (
          <Select
            label={LABELS.scrollLineStep}
            value={s.scrollLineStep}
            options={SCROLL_STEPS}
            onChange={(v) => set({ scrollLineStep: Number(v) })}
          />
        )}
      </Section>

      <Section title={SECTIONS.display}>
        <div className={css.settingsRow}>
          <Select
            label={LABELS.displayMode}
            value={s.displayMode}
            options={DISPLAY_MODES}
            onChange={(v) => set({ displayMode: v as Settings["displayMode"] })}
          />
          <Select
            label={LABELS.practice}
            value={practice.mode}
            options={PRACTICE_MODES}
            onChange={(v) =>
              set({ practice: { ...store.get().practice, mode: v as Settings["practice"]["mode"] } })
            }
          />
          {practice.mode === "firstWords" && (
            <Slider
              label={LABELS.firstWords(practice.firstWordsCount)}
              value={practice.firstWordsCount}
              range={SLIDERS.firstWordsCount}
              onChange={(firstWordsCount) => set({ practice: { ...store.get().practice, firstWordsCount } })}
            />
          )}
        </div>
        <div className={css.settingsRow}>
          <Select
            label={LABELS.glossLang}
            value={s.glossLang}
            options={GLOSS_LANGS}
            onChange={(v) => set({ glossLang: v as Settings["glossLang"] })}
          />
          <Select
            label={LABELS.translationLang}
            value={s.translationLang}
            options={TRANSLATION_LANGS}
            onChange={(v) => set({ translationLang: v as Settings["translationLang"] })}
          />
        </div>
        <CheckField
          className={css.settingCheck}
          label={LABELS.tajweed}
          checked={s.tajweedColors}
          onChange={(tajweedColors) => set({ tajweedColors })}
        />
        <CheckField
          className={css.settingCheck}
          label={LABELS.latinAyahNumbers}
          checked={s.latinAyahNumbers}
          onChange={(latinAyahNumbers) => set({ latinAyahNumbers })}
        />
      </Section>

      <Section title={SECTIONS.appearance}>
        <div className={css.setting}>
          <span className={css.settingLabel}>{LABELS.theme}</span>
          <RadioGroup.Root
            className={css.themeSwatches}
            aria-label={LABELS.theme}
            value={s.theme}
            onValueChange={(v) => {
              const theme = THEME_IDS.find((id) => id === v);
              if (theme) set({ theme });
            }}
          >
            {THEME_IDS.map((id) => (
              <RadioGroup.Item
                key={id}
                value={id}
                className={css.themeSwatch}
                data-theme={id}
                title={THEMES[id].name}
              >
                <span className={css.themeOrb} style={{ background: swatchOrb(id) }} aria-hidden="true" />
                <span>{THEMES[id].name}</span>
              </RadioGroup.Item>
            ))}
          </RadioGroup.Root>
        </div>
        <Slider
          label={LABELS.opacity(s.opacity)}
          value={s.opacity}
          range={SLIDERS.opacity}
          onChange={(opacity) => set({ opacity })}
        />
        <CheckField
          className={css.settingCheck}
          label={LABELS.calmChrome}
          checked={s.calmChrome}
          onChange={(calmChrome) => set({ calmChrome })}
        />
        <CheckField
          className={css.settingCheck}
          label={LABELS.alwaysOnTop}
          checked={s.alwaysOnTop}
          onChange={(alwaysOnTop) => set({ alwaysOnTop })}
        />
        <CheckField
          className={css.settingCheck}
          label={LABELS.ambientDecor}
          checked={s.ambientDecor}
          onChange={(ambientDecor) => set({ ambientDecor })}
        />
      </Section>

      <Section title={SECTIONS.tools}>
        <div className={css.settingsButtons}>
          <Button icon="rotateCcw" onClick={() => openPassage("fragile")}>
            {LABELS.review}
          </Button>
          <Button icon="listMusic" onClick={() => openPassage("playlist")}>
            {LABELS.playlists}
          </Button>
          <Button icon="circleHelp" onClick={openHelp}>
            {LABELS.help}
          </Button>
        </div>
      </Section>

      <Section title={SECTIONS.data}>
        <div className={css.settingsButtons}>
          <Button icon="download" onClick={() => void exportData()}>
            {LABELS.exportData}
          </Button>
          <Button icon="upload" onClick={() => fileInput.current?.click()}>
            {LABELS.importData}
          </Button>
          <input
            ref={fileInput}
            type="file"
            accept={BACKUP_ACCEPT}
            hidden
            data-testid="backup-file"
            onChange={(e) => void importFile(e.currentTarget)}
          />
          {app.commands.insideShell() && (
            <Button icon="hardDriveDownload" onClick={() => overlays.openSheet({ kind: "download" })}>
              {LABELS.download}
            </Button>
          )}
        </div>
        {confirming && (
          <div role="group" aria-label={RESTORE_CONFIRM.question}>
            <p>{RESTORE_CONFIRM.question}</p>
            <div className={css.settingsButtons}>
              <Button onClick={() => void applyRestore(confirming)}>{RESTORE_CONFIRM.replace}</Button>
              <Button ref={cancelRestore} onClick={() => setConfirming(null)}>
                {RESTORE_CONFIRM.cancel}
              </Button>
            </div>
          </div>
        )}
        {message !== null && (
          <p className={css.settingsStatus} role="status" data-failed={isFailureStatus(message) || undefined}>
            {message}
          </p>
        )}
      </Section>
      {/* The downloads live inside this sheet: its focus trap and Escape are theirs too. */}
      {downloadSheet && (
        <DownloadSheet app={app} sheet={downloadSheet} onClose={() => overlays.closeSheet("download")} />
      )}
    </Sheet>
  );
}
