// The little of the native shell that playback needs, behind one seam so the
// players and resolvers can be tested without it. The composition root hands
// the real one in; a plain web page uses OUTSIDE_SHELL.
import { HostCommandError, type CommandName, type Invoke } from "../services/commands";
import { DEFAULT_AUDIO_HOSTS, type AudioHosts } from "./reciters";

export interface AudioShell {
  /** Asked at each use: the bridge may appear after start-up. */
  insideShell(): boolean;
  invoke: Invoke;
  localFileUrl(path: string): string;
  /** The configured hosts inside the shell, the built-in defaults outside. */
  audioHosts(): AudioHosts | Promise<AudioHosts>;
}

const refuse = ((command: CommandName) =>
  Promise.reject(new HostCommandError(command, "no native shell"))) as Invoke;

/** A plain web page: remote addresses played directly, no host command. */
export const OUTSIDE_SHELL: AudioShell = {
  insideShell: () => false,
  invoke: refuse,
  localFileUrl: (path) => path,
  audioHosts: () => DEFAULT_AUDIO_HOSTS,
};
