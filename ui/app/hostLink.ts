// The host as the page sees it: the typed commands, the window operations,
// local-file addresses and the configured audio hosts. Outside the host the
// same object works: commands reject, window operations do nothing.
import type { AudioShell } from "../audio/audioShell";
import {
  audioHosts,
  downloadThroughShell,
  localFileUrl,
  shellWindow,
  type DownloadOutcome,
  type ShellWindow,
} from "../services/bridge";
import { hostCommands, type CommandClient } from "../services/commands";

export interface HostLink {
  commands: CommandClient;
  window: ShellWindow;
  audio: AudioShell;
  /** Offers a file (`start` clicks its link); resolves with its outcome, null where nobody tells. */
  saveFile?(fileName: string, start: () => void): Promise<DownloadOutcome | null>;
}

export function realHost(): HostLink {
  return {
    commands: hostCommands,
    window: shellWindow,
    saveFile: downloadThroughShell,
    audio: {
      insideShell: hostCommands.insideShell,
      invoke: hostCommands.invoke,
      localFileUrl,
      audioHosts,
    },
  };
}
