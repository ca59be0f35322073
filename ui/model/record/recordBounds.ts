// What the page's storage can hold. A record is one text in the page's
// storage (about 5 M characters for the whole origin) and `JSON.stringify`
// recurses, so a deep enough member makes every save throw. Backups are held
// to these bounds before anything changes; members of a newer version,
// carried along unread, are kept only while they stay small and shallow.
/** The longest record text the store writes: well under the page's quota. */
export const MAX_RECORD_CHARS = 3_000_000;
/** The longest backup file read (an export is indented, so longer than the record it holds). */
export const MAX_BACKUP_CHARS = 8_000_000;
/** Deeper than this, a backup is not one of ours (the record itself is 6 levels deep). */
export const MAX_BACKUP_DEPTH = 64;
/** Bounds of the unknown members carried along, each and all together. */
export const MAX_UNKNOWN_DEPTH = 16;
export const MAX_UNKNOWN_CHARS = 256 * 1024;

/**
 * How deep `value` nests (a scalar is 0, `[]` and `{}` are 1), counted
 * without recursion; stops counting past `limit` and answers `limit + 1`.
 */
export function depthOf(value: unknown, limit: number): number {
  let deepest = 0;
  const values: object[] = [];
  const depths: number[] = [];
  if (typeof value === "object" && value !== null) {
    values.push(value);
    depths.push(1);
  }
  while (values.length > 0) {
    const v = values.pop()!;
    const here = depths.pop()!;
    if (here > limit) return limit + 1;
    if (here > deepest) deepest = here;
    if (Array.isArray(v)) {
      for (const child of v) {
        if (typeof child === "object" && child !== null) {
          values.push(child);
          depths.push(here + 1);
        }
      }
    } else {
      for (const key in v) {
        const child = (v as Record<string, unknown>)[key];
        if (typeof child === "object" && child !== null) {
          values.push(child);
          depths.push(here + 1);
        }
      }
    }
  }
  return deepest;
}

/**
 * The members of `raw` not in `known`, as far as they stay within the bounds:
 * a member nested too deep or too long is dropped, and members are kept in
 * their order until their total would pass the limit.
 */
export function boundedUnknown(
  raw: Record<string, unknown>,
  known: ReadonlySet<string>,
): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  let total = 0;
  for (const [key, value] of Object.entries(raw)) {
    if (known.has(key)) continue;
    if (depthOf(value, MAX_UNKNOWN_DEPTH) > MAX_UNKNOWN_DEPTH) continue;
    let text: string | undefined;
    try {
      text = JSON.stringify(value);
    } catch {
      continue;
    }
    if (text === undefined) continue;
    const size = key.length + text.length + 4;
    if (total + size > MAX_UNKNOWN_CHARS) continue;
    total += size;
    out[key] = value;
  }
  return out;
}
