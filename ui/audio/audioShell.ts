// The little of the native shell that playback needs, behind one seam so the
// player and resolvers can be tested without it and pointed at the real
// bridge once it is there.
import { DEFAULT_AUDIO_HOSTS, type AudioHosts } from "./reciters";

export interface AudioShell {
  /** Asked at each use: the bridge may appear after start-up. */
  insideShell(): boolean;
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  localFileUrl(path: string): string;
  /** The configured hosts inside the shell, the built-in defaults outside. */
  audioHosts(): AudioHosts | Promise<AudioHosts>;
}

/** A plain web page: remote addresses played directly, no host command. */
export const OUTSIDE_SHELL: AudioShell = {
  insideShell: () => false,
  invoke: () => Promise.reject(new Error("no native shell")),
  localFileUrl: (path) => path,
  audioHosts: () => DEFAULT_AUDIO_HOSTS,
};

let current: AudioShell = OUTSIDE_SHELL;

export function audioShell(): AudioShell {
  return current;
}

/** Installed once at start-up by the page, with the bridge's functions. */
export function setAudioShell(shell: AudioShell): void {
  current = shell;
}
