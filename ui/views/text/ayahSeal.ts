// The verse-end seal: U+06DD with Arabic-Indic digits, or the bare Latin
// number that the views draw inside a round badge.
const END_OF_AYAH = "\u06DD";

function arabicIndicDigits(n: number): string {
  return String(n).replace(/[0-9]/g, (d) => String.fromCharCode(0x0660 + Number(d)));
}

export function ayahSeal(ayah: number, latin: boolean): string {
  return latin ? String(ayah) : END_OF_AYAH + arabicIndicDigits(ayah);
}
