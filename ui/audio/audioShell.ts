// The little of the native shell that playback needs, behind one seam so the
// players and resolvers can be tested without it. The composition root hands
// the real one in.
import type { Invoke } from "../services/commands";
import type { AudioHosts } from "./reciters";

export interface AudioShell {
  /** Asked at each use: the bridge may appear after start-up. */
  insideShell(): boolean;
  invoke: Invoke;
  localFileUrl(path: string): string;
  /** The configured hosts inside the shell, the built-in defaults outside. */
  audioHosts(): AudioHosts | Promise<AudioHosts>;
}
