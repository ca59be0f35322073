// The ten host commands, typed: one table of argument and result shapes, and
// an invoke that answers the result or rejects with a HostCommandError naming
// the command. Every host client of the page (audio, content, translation,
// offline downloads, window) calls through here; the transport is ./bridge.
import { insideShell, send } from "./bridge";

export interface ContentStatus {
  ready: boolean;
  /** Seconds since 1970 (UTC); 0 for never. */
  syncedAt: number;
}

export interface AudioCacheResult {
  path: string;
  cached: boolean;
  size_bytes: number;
}

interface CacheClearResult {
  deletedFiles: number;
  deletedBytes: number;
}

interface CursorPosition {
  x: number;
  y: number;
}

type NoArgs = Record<string, never>;

/** Optional members of the two caching commands. */
interface AudioRequestOptions {
  /** A later request of the same lane replaces this one in the host (playback of a verse left). */
  lane?: string;
  /** Drop the cached file and fetch it again (it could not be played). */
  refresh?: boolean;
}

/** One row of the table: the argument and result shapes, carried by the type alone. */
interface Command<Args, Result> {
  readonly args?: Args;
  readonly result?: Result;
}

const command = <Args, Result>(): Command<Args, Result> => ({});

type AudioArgs<Where> = Where & { url: string } & AudioRequestOptions;

/** The ten commands: the names are this table's keys, the types its rows. */
const COMMANDS = {
  content_status: command<NoArgs, ContentStatus>(),
  sync_content: command<{ force: boolean }, ContentStatus>(),
  read_content_sura: command<{ sura: number }, string>(),
  fetch_quranenc: command<{ key: string; sura: number }, string>(),
  cache_verse_audio: command<AudioArgs<{ reciter: string; surah: number; ayah: number }>, AudioCacheResult>(),
  cache_word_audio: command<AudioArgs<{ surah: number; ayah: number; word: number }>, AudioCacheResult>(),
  list_cached_verses: command<{ reciter: string }, string[]>(),
  list_cached_words: command<NoArgs, string[]>(),
  clear_offline_audio_cache: command<{ reciter: string }, CacheClearResult>(),
  get_cursor_position: command<NoArgs, CursorPosition>(),
} as const;

type CommandTable = typeof COMMANDS;
export type CommandName = keyof CommandTable;
type CommandArgs<C extends CommandName> = Exclude<CommandTable[C]["args"], undefined>;
type CommandResult<C extends CommandName> = Exclude<CommandTable[C]["result"], undefined>;

export const COMMAND_NAMES = Object.keys(COMMANDS) as readonly CommandName[];

/** A command that failed: the host's French text, or the bridge's own. */
export class HostCommandError extends Error {
  constructor(
    readonly command: CommandName,
    message: string,
  ) {
    super(message);
    this.name = "HostCommandError";
  }
}

/** Commands without arguments take none; the others take exactly theirs. */
type InvokeArgs<C extends CommandName> = CommandArgs<C> extends NoArgs ? [] : [CommandArgs<C>];

export type Invoke = <C extends CommandName>(command: C, ...args: InvokeArgs<C>) => Promise<CommandResult<C>>;

export interface CommandClient {
  /** Asked at each use: the bridge may appear after start-up. */
  insideShell(): boolean;
  invoke: Invoke;
}

export type Transport = (command: string, args: Record<string, unknown>) => Promise<unknown>;

export function createCommandClient(transport: Transport, inside: () => boolean): CommandClient {
  return {
    insideShell: inside,
    invoke: async <C extends CommandName>(command: C, ...args: InvokeArgs<C>) => {
      try {
        return (await transport(command, (args[0] ?? {}) as Record<string, unknown>)) as CommandResult<C>;
      } catch (e) {
        const text = typeof e === "string" ? e : e instanceof Error ? e.message : String(e);
        throw new HostCommandError(command, text);
      }
    },
  };
}

/** The commands of the real host (skipped with a rejection outside it). */
export const hostCommands: CommandClient = createCommandClient(send, insideShell);
