// One download run at a time for the offline download sheet: verse audio of
// a list of verses, then (when word audio is on) its word audio. The run's
// state lives here rather than in the sheet, so closing and reopening the
// sheet shows a run still going and can still cancel it.
import type { AudioHosts } from "../audio/reciters";
import type { Verse } from "../model/quran/corpus";
import { createReadable, type Readable } from "../model/readable";
import type { CommandClient } from "./commands";
import {
  downloadVerseAudio,
  downloadWordAudio,
  type CancelToken,
  type DownloadSummary,
  type Progress,
} from "./offlineDownloads";

type DownloadPhase = "verses" | "words";

/** How the last run ended, when it needs saying. */
export type RunOutcome =
  | { kind: "cancelled"; label: string }
  | { kind: "failures"; failed: number }
  | { kind: "diskFull"; failed: number }
  | { kind: "error" };

export interface DownloadRunState {
  running: boolean;
  phase: DownloadPhase | null;
  progress: Progress | null;
  /** The last finished run's counts (cleared when a run starts). */
  summary: DownloadSummary | null;
  outcome: RunOutcome | null;
}

interface DownloadRunDeps {
  commands: CommandClient;
  audioHosts(): Promise<AudioHosts>;
  /** Read once, when a run starts. */
  settings(): { reciter: string; wordAudio: boolean };
}

export interface DownloadRunner extends Readable<DownloadRunState> {
  /** Does nothing for an empty list or while a run is going. */
  start(verses: readonly Verse[], label: string): Promise<void>;
  /** In-flight requests finish; no new one starts. */
  cancel(): void;
}

/** How often a running download's count is told to its viewers. */
export const PROGRESS_EVERY_MS = 250;

const IDLE: DownloadRunState = { running: false, phase: null, progress: null, summary: null, outcome: null };

function sum(a: DownloadSummary, b: DownloadSummary): DownloadSummary {
  return {
    total: a.total + b.total,
    cached: a.cached + b.cached,
    downloaded: a.downloaded + b.downloaded,
    failed: a.failed + b.failed,
    cancelled: b.cancelled,
    diskFull: a.diskFull || b.diskFull,
  };
}

export function createDownloadRunner(deps: DownloadRunDeps): DownloadRunner {
  let state = IDLE;
  let token: CancelToken = { cancelled: false };
  // What the viewers see: `state` as of the last emit.
  const told = createReadable(state);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const emit = () => {
    clearTimeout(timer);
    timer = undefined;
    told.set(state);
  };
  const set = (patch: Partial<DownloadRunState>) => {
    state = { ...state, ...patch };
    emit();
  };
  // Files finish by the hundred per second from the cache: the count is told
  // at most every PROGRESS_EVERY_MS, so redrawing never slows the run.
  const onProgress = (progress: Progress) => {
    state = { ...state, progress };
    timer ??= setTimeout(emit, PROGRESS_EVERY_MS);
  };

  return {
    getState: told.getState,
    getInitialState: told.getInitialState,
    subscribe: told.subscribe,
    cancel() {
      token.cancelled = true;
    },
    async start(verses, label) {
      if (verses.length === 0 || state.running) return;
      const mine: CancelToken = { cancelled: false };
      token = mine;
      const { reciter, wordAudio } = deps.settings();
      set({
        running: true,
        phase: "verses",
        progress: { done: 0, total: verses.length },
        summary: null,
        outcome: null,
      });
      let summary: DownloadSummary | null = null;
      let outcome: RunOutcome | null = null;
      try {
        const hosts = await deps.audioHosts();
        summary = await downloadVerseAudio(deps.commands, hosts, reciter, verses, onProgress, mine);
        if (wordAudio && !mine.cancelled && !summary.diskFull) {
          set({ phase: "words" });
          summary = sum(summary, await downloadWordAudio(deps.commands, hosts, verses, onProgress, mine));
        }
        if (mine.cancelled) outcome = { kind: "cancelled", label };
        else if (summary.diskFull) outcome = { kind: "diskFull", failed: summary.failed };
        else if (summary.failed > 0) outcome = { kind: "failures", failed: summary.failed };
      } catch {
        outcome = { kind: "error" };
      }
      set({ running: false, phase: null, summary, outcome });
    },
  };
}
