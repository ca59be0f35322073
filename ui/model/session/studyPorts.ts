// Connects the session controller to the study store's actions and the
// scheduler's queries. The letter count comes from the text renderer.
import { dueVerseKeys } from "../study/scheduler";
import type { ActivityPort, MarksPort, SchedulerPort } from "./ports";
import type { StudyStore } from "../record/store";

interface StudyPorts {
  scheduler: SchedulerPort;
  marks: MarksPort;
  activity: ActivityPort;
}

export function studyPorts(store: StudyStore, countLetters: (text: string) => number): StudyPorts {
  return {
    scheduler: {
      dueVerseKeys,
      gradeVerse: (key, grade) => store.gradeVerse(key, grade),
      startReview: (keys) => store.startReview(keys),
    },
    marks: {
      isFragile: (key) => Object.prototype.hasOwnProperty.call(store.get().fragileVerses, key),
      markFragile: (key) => store.markFragile(key),
      removeFragile: (key) => store.removeFragile(key),
      markMastered: (key) => store.markMastered(key),
      unmarkMastered: (key) => store.unmarkMastered(key),
      toggleAutoMaster: () => store.toggleAutoMaster(),
    },
    activity: {
      recordRecitation: (letters) => store.recordRecitation(letters),
      countLetters,
    },
  };
}
