// Basic Arabic letters only (HAMZA..GHAIN, FEH..YEH): marks, tatweel, alef
// wasla, small letters and signs are not letters a reciter is credited for.
export function countLetters(text: string): number {
  let n = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if ((c >= 0x0621 && c <= 0x063a) || (c >= 0x0641 && c <= 0x064a)) n++;
  }
  return n;
}
