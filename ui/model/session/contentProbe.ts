// At start, without waiting: ask whether word-by-word content is stored, and
// start one non-forced synchronisation. Either ready answer makes it available;
// failures leave it as it was, and answers after cancel() are dropped.
import type { ContentPort } from "./ports";

export function probeContent(content: ContentPort, onAvailable: () => void): () => void {
  let live = true;
  content
    .contentStatus()
    .then((status) => {
      if (live && status.ready) onAvailable();
    })
    .catch(() => undefined);
  content
    .syncContent()
    .then((status) => {
      if (live && status.ready) {
        // A fresh store may hold newer surahs than the ones read so far.
        content.clearSurahCache();
        onAvailable();
      }
    })
    .catch(() => undefined);
  return () => {
    live = false;
  };
}
