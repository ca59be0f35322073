// What the session controller drives or asks: each part attaches through one
// of these, and a missing one simply does nothing.
import type { WordRef } from "../quran/corpus";
import type { SrsRecord } from "../record/studyRecord";
import type { Grade } from "../study/scheduler";

/** Word audio; verse audio follows the controller's state instead. */
export interface PlaybackPort {
  playWord(ref: WordRef): void;
}

export interface SchedulerPort {
  dueVerseKeys(srs: Record<string, SrsRecord>, today: string, cap: number): string[];
  gradeVerse(key: string, grade: Grade): void;
  startReview(keys: string[]): void;
}

export interface MarksPort {
  isFragile(key: string): boolean;
  markFragile(key: string): void;
  removeFragile(key: string): void;
  markMastered(key: string): void;
  unmarkMastered(key: string): void;
  toggleAutoMaster(): void;
}

export interface ActivityPort {
  recordRecitation(letters: number): void;
  countLetters(text: string): number;
}

export interface ContentPort {
  contentStatus(): Promise<{ ready: boolean }>;
  syncContent(): Promise<{ ready: boolean }>;
  clearSurahCache(): void;
}

export interface WindowPort {
  insideShell(): boolean;
  toggleGhost?(): void;
  hideToTray(): void;
  closeWindow(): void;
}
