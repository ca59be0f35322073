// The store's named actions, gathered from the modules that own their data.
// Each module declares its actions as an interface and a factory; factories
// receive the finished store, so one action may call another.
import type { Selection } from "../quran/corpus";
import { markActions, type MarkActions } from "../study/marks";
import { playlistActions, type PlaylistActions } from "../study/playlists";
import { activityActions, type ActivityActions } from "../study/activity";
import { srsActions, type SrsActions } from "../study/scheduler";
import type { StoreCore } from "./storeCore";

interface PassageActions {
  /** Opens a passage on its first verse. */
  choosePassage(selection: Selection): void;
}

function passageActions(store: StoreCore): PassageActions {
  return {
    choosePassage(selection) {
      store.update({ selection, currentVerseKey: undefined });
    },
  };
}

export type StoreActions = PassageActions & SrsActions & MarkActions & PlaylistActions & ActivityActions;

export function createActions(store: StoreCore & StoreActions): StoreActions {
  return {
    ...passageActions(store),
    ...srsActions(store),
    ...markActions(store),
    ...playlistActions(store),
    ...activityActions(store),
  };
}
