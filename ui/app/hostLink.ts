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
import { hostRecordMirror, type MirrorHost } from "../services/recordMirror";

export interface HostLink {
  commands: CommandClient;
  window: ShellWindow;
  audio: AudioShell;
  /** The host's durable copy of the study record; none when absent (tests). */
  records?: MirrorHost;
  /** Offers a file (`start` clicks its link); resolves with its outcome, null where nobody tells. */
  saveFile?(fileName: string, start: () => void): Promise<DownloadOutcome | null>;
}

export function realHost(): HostLink {
  return {
    commands: hostCommands,
    window: shellWindow,
    saveFile: downloadThroughShell,
    records: hostRecordMirror,
    audio: {
      insideShell: hostCommands.insideShell,
      invoke: hostCommands.invoke,
      localFileUrl,
      audioHosts,
    },
  };
}
