// The host as the page sees it: the typed commands, the window operations,
// local-file addresses and the configured audio hosts. Outside the host the
// same object works: commands reject, window operations do nothing.
import type { AudioShell } from "../audio/audioShell";
import { audioHosts, localFileUrl, shellWindow, type ShellWindow } from "../services/bridge";
import { hostCommands, type CommandClient } from "../services/commands";

export interface HostLink {
  commands: CommandClient;
  window: ShellWindow;
  audio: AudioShell;
}

export function realHost(): HostLink {
  return {
    commands: hostCommands,
    window: shellWindow,
    audio: {
      insideShell: hostCommands.insideShell,
      invoke: hostCommands.invoke,
      localFileUrl,
      audioHosts,
    },
  };
}
