// Audio fixtures made at test time with sox and lame (nothing downloaded).
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

/** A quiet 440 Hz tone of the given length, as MP3 bytes. */
export function toneMp3(seconds) {
  const dir = mkdtempSync(path.join(tmpdir(), "nurvela-tone-"));
  try {
    const wav = path.join(dir, "t.wav");
    const mp3 = path.join(dir, "t.mp3");
    execFileSync("sox", [
      "-n",
      "-r",
      "22050",
      "-c",
      "1",
      wav,
      "synth",
      String(seconds),
      "sine",
      "440",
      "vol",
      "0.2",
    ]);
    execFileSync("lame", ["--quiet", "-b", "32", wav, mp3]);
    return readFileSync(mp3);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
