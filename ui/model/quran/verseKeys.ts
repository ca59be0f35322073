// Which "surah:ayah" texts name a verse of the Quran. The record is read
// before the corpus files are, so the ayah count of every surah is kept here
// (the corpus test holds it to the metadata).
export const AYAH_COUNTS: readonly number[] = [
  7, 286, 200, 176, 120, 165, 206, 75, 129, 109, 123, 111, 43, 52, 99, 128, 111, 110, 98, 135, 112, 78, 118,
  64, 77, 227, 93, 88, 69, 60, 34, 30, 73, 54, 45, 83, 182, 88, 75, 85, 54, 53, 89, 59, 37, 35, 38, 29, 18,
  45, 60, 49, 62, 55, 78, 96, 29, 22, 24, 13, 14, 11, 11, 18, 12, 12, 30, 52, 52, 44, 28, 28, 20, 56, 40, 31,
  50, 40, 46, 42, 29, 19, 36, 25, 22, 17, 19, 26, 30, 20, 15, 21, 11, 8, 8, 19, 5, 8, 8, 11, 11, 8, 3, 9, 5,
  4, 7, 3, 6, 3, 5, 4, 5, 6,
];

// Written the way the corpus writes its keys: no sign, no leading zero.
const KEY_FORM = /^([1-9]\d{0,2}):([1-9]\d{0,2})$/;

/** True when `key` is "surah:ayah" of a verse that exists ("2:286" yes; "0:0", "36:999", "02:5" no). */
export function isVerseKey(key: unknown): key is string {
  if (typeof key !== "string") return false;
  const m = KEY_FORM.exec(key);
  if (!m) return false;
  const count = AYAH_COUNTS[Number(m[1]) - 1];
  return count !== undefined && Number(m[2]) <= count;
}
