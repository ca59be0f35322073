// The reciter catalogue and the audio hosts. Folder paths and host names are
// our best knowledge of the public services; they could not be checked from
// the development machines, so they live here, in one table, to be corrected
// in one place.
import { DEFAULT_RECITER_ID, isReciterId, RECITER_IDS, type ReciterId } from "../model/record/reciterIds";

export { DEFAULT_RECITER_ID };

export interface Reciter {
  id: string;
  name: string;
  /** A folder on the verse-audio host, or "mirrors:" + a folder on the mirror host. */
  path: string;
}

export const MIRROR_PREFIX = "mirrors:";

// Keyed by id so the catalogue covers exactly the ids the study record knows;
// the selector order is the id list's.
const CATALOGUE: Record<ReciterId, Omit<Reciter, "id">> = {
  "qf-7": { name: "Mishary Rashid Alafasy", path: "Alafasy/mp3" },
  "qf-6": { name: "Mahmoud Khalil al-Husary", path: "mirrors:Husary_128kbps" },
  "qf-12": { name: "Mahmoud Khalil al-Husary (muallim)", path: "mirrors:Husary_Muallim_128kbps" },
  "qf-3": { name: "Abdur-Rahman as-Sudais", path: "Sudais/mp3" },
  "qf-1": { name: "Abdul Basit Abdus-Samad (mujawwad)", path: "AbdulBaset/Mujawwad/mp3" },
  "qf-2": { name: "Abdul Basit Abdus-Samad (murattal)", path: "AbdulBaset/Murattal/mp3" },
  "qf-10": { name: "Saud ash-Shuraim", path: "Shuraym/mp3" },
  "qf-9": { name: "Mohamed Siddiq al-Minshawi (murattal)", path: "Minshawi/Murattal/mp3" },
  "qf-8": { name: "Mohamed Siddiq al-Minshawi (mujawwad)", path: "Minshawi/Mujawwad/mp3" },
  "qf-4": { name: "Abu Bakr ash-Shatri", path: "Shatri/mp3" },
  "qf-5": { name: "Hani ar-Rifai", path: "Rifai/mp3" },
  "qf-11": { name: "Mohamed al-Tablawi", path: "mirrors:Mohammad_al_Tablaway_128kbps" },
};

/** Selector order. */
export const RECITERS: readonly Reciter[] = RECITER_IDS.map((id) => ({ id, ...CATALOGUE[id] }));

/** The store's validity test: ids are shared with the study model. */
export const isValidReciterId = isReciterId;

/** The entry for `id`, or the first entry for an unknown id. */
export function reciterEntry(id: string): Reciter {
  return RECITERS.find((r) => r.id === id) ?? RECITERS[0];
}

// The built-in hosts are the bridge's: the page uses them outside the native host.
// Playback composes addresses on three of them; the alternate host is the cache's alone.
import type { AudioHosts as ConfiguredHosts } from "../services/bridge";
export { DEFAULT_AUDIO_HOSTS } from "../services/bridge";
export type AudioHosts = Pick<ConfiguredHosts, "verse" | "mirror" | "word">;
