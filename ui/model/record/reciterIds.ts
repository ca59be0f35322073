// Reciter ids in selector order; the playback catalogue attaches names and
// folders to these. The store only needs to know which ids exist.
export const RECITER_IDS = [
  "qf-7",
  "qf-6",
  "qf-12",
  "qf-3",
  "qf-1",
  "qf-2",
  "qf-10",
  "qf-9",
  "qf-8",
  "qf-4",
  "qf-5",
  "qf-11",
] as const;

export type ReciterId = (typeof RECITER_IDS)[number];

export const DEFAULT_RECITER_ID: ReciterId = "qf-7";

export function isReciterId(id: unknown): id is ReciterId {
  return typeof id === "string" && (RECITER_IDS as readonly string[]).includes(id);
}
