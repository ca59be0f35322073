// The page's only way to the native host. Inside the host a web channel
// publishes two objects: "nurvela" (the ten commands, the audio hosts) and
// "shellWindow" (the window operations the page may use). Outside the host
// every call is skipped: commands reject, window operations do nothing and
// answer safe defaults.

import audioHostDefaults from "../../data/audioHosts.json";

/** One text: the host's French message or the bridge's own error. */
type BridgeError = string;

export interface AudioHosts {
  /** host[:port] of the verse-audio host */
  verse: string;
  altVerse: string;
  mirror: string;
  word: string;
}

interface PhysicalPosition {
  x: number;
  y: number;
}

interface PhysicalSize {
  width: number;
  height: number;
}

/** Window-state aspects; the page saves and restores size | position | maximized. */
export const WindowStateFlags = {
  size: 1,
  position: 2,
  maximized: 4,
  geometry: 7,
} as const;

/** The built-in audio hosts, shared with the native host's build. */
export const DEFAULT_AUDIO_HOSTS: Readonly<AudioHosts> = Object.freeze({ ...audioHostDefaults });

const LOCAL_FILE_BASE = "nurvela-file://local/";
const OUTSIDE_TEXT = "Hors de l'application: commande indisponible";

type Callback<T> = (value: T) => void;

interface HostCommands {
  call(command: string, argsJson: string, done: Callback<string>): void;
  start(command: string, argsJson: string, done: Callback<string>): void;
  readonly taskCommands: string[];
  readonly audioHosts: Partial<AudioHosts>;
}

interface HostWindow {
  close(done?: Callback<void>): void;
  hide(done?: Callback<void>): void;
  minimize(done?: Callback<void>): void;
  toggleMaximize(done?: Callback<void>): void;
  startDragging(done: Callback<boolean>): void;
  setAlwaysOnTop(on: boolean, done?: Callback<void>): void;
  setIgnoreCursorEvents(ignore: boolean, done?: Callback<void>): void;
  setResizable(on: boolean, done?: Callback<void>): void;
  setMinSize(width: number, height: number, done?: Callback<void>): void;
  outerPosition(done: Callback<PhysicalPosition>): void;
  outerSize(done: Callback<PhysicalSize>): void;
  scaleFactor(done: Callback<number>): void;
  isMinimized(done: Callback<boolean>): void;
  saveWindowState(flags: number, done: Callback<boolean>): void;
  restoreWindowState(flags: number, done: Callback<boolean>): void;
  /** The host's word on each download the page offered: its suggested name and how it ended. */
  readonly downloadFinished: HostSignal<[fileName: string, outcome: string]>;
}

interface HostSignal<A extends unknown[]> {
  connect(listener: (...args: A) => void): void;
  disconnect(listener: (...args: A) => void): void;
}

/** How a download the page offered ended: written to disk, refused in the save dialog, or failed. */
export type DownloadOutcome = "completed" | "cancelled" | "interrupted";

/** The host's durable copy of the study record. */
interface HostRecordMirror {
  saveRecord(text: string, done: Callback<boolean>): void;
  recordAtStart(pageText: string, done: Callback<string>): void;
}

interface HostObjects {
  nurvela: HostCommands;
  shellWindow: HostWindow;
  recordMirror: HostRecordMirror;
}

interface ShellGlobals {
  qt?: { webChannelTransport?: unknown };
  QWebChannel?: new (transport: unknown, ready: (channel: { objects: HostObjects }) => void) => unknown;
}

function globals(): ShellGlobals {
  return globalThis as unknown as ShellGlobals;
}

/** True when the native host's command bridge is present; checked at each use. */
export function insideShell(): boolean {
  const g = globals();
  return g.qt?.webChannelTransport !== undefined && typeof g.QWebChannel === "function";
}

let connection: Promise<HostObjects> | null = null;

// One channel per transport, even across copies of this module (the host tests
// load one): a second channel would take over the transport's messages.
const CHANNEL = Symbol.for("nurvela.webChannel");

function host(): Promise<HostObjects> {
  if (!connection) {
    const g = globals();
    const Channel = g.QWebChannel!;
    const transport = g.qt!.webChannelTransport as { [CHANNEL]?: Promise<HostObjects> };
    connection = transport[CHANNEL] ??= new Promise<HostObjects>((resolve) => {
      new Channel(transport, (channel) => resolve(channel.objects));
    });
  }
  return connection;
}

/** Forgets the channel (tests). */
export function resetBridgeForTests(): void {
  connection = null;
}

function errorText(e: unknown): BridgeError {
  if (typeof e === "string") return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

/**
 * Sends one command message. Resolves with the command's JSON value; rejects
 * with one text. Outside the shell it rejects without sending. Callers use the
 * typed client in ./commands.
 */
export async function send(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
  if (!insideShell()) throw OUTSIDE_TEXT;
  let envelope: string;
  try {
    const { nurvela } = await host();
    const argsJson = JSON.stringify(args ?? {});
    const isTask = nurvela.taskCommands.includes(command);
    envelope = await new Promise<string>((resolve) => {
      if (isTask) nurvela.start(command, argsJson, resolve);
      else nurvela.call(command, argsJson, resolve);
    });
  } catch (e) {
    throw errorText(e);
  }
  let answer: { ok: boolean; value?: unknown; error?: string };
  try {
    answer = JSON.parse(envelope);
  } catch {
    throw "Reponse illisible de l'hote";
  }
  if (answer.ok) return answer.value;
  throw answer.error ?? "Erreur inconnue de l'hote";
}

/** The audio hosts the host was configured with; the built-in ones outside. */
export async function audioHosts(): Promise<AudioHosts> {
  if (!insideShell()) return { ...DEFAULT_AUDIO_HOSTS };
  try {
    const configured = (await host()).nurvela.audioHosts ?? {};
    const pick = (k: keyof AudioHosts) => configured[k] || DEFAULT_AUDIO_HOSTS[k];
    return { verse: pick("verse"), altVerse: pick("altVerse"), mirror: pick("mirror"), word: pick("word") };
  } catch {
    return { ...DEFAULT_AUDIO_HOSTS };
  }
}

/** Address of a local file (absolute path) for <audio> and the like. */
export function localFileUrl(path: string): string {
  return LOCAL_FILE_BASE + encodeURIComponent(path);
}

function objectCall<O, T>(
  pick: (objects: HostObjects) => O,
  fallback: T,
  run: (o: O, done: Callback<T>) => void,
): Promise<T> {
  if (!insideShell()) return Promise.resolve(fallback);
  return host().then(
    (objects) =>
      new Promise<T>((resolve, reject) => {
        try {
          run(pick(objects), resolve);
        } catch (e) {
          reject(errorText(e));
        }
      }),
    (e) => Promise.reject(errorText(e)),
  );
}

const windowCall = <T>(fallback: T, run: (w: HostWindow, done: Callback<T>) => void) =>
  objectCall((o) => o.shellWindow, fallback, run);

/**
 * The window operations open to the page. Positions and sizes are physical
 * pixels; setMinSize takes logical pixels. Outside the shell: no-ops.
 */
export const shellWindow = {
  close: () => windowCall<void>(undefined, (w, done) => w.close(() => done())),
  hide: () => windowCall<void>(undefined, (w, done) => w.hide(() => done())),
  minimize: () => windowCall<void>(undefined, (w, done) => w.minimize(() => done())),
  toggleMaximize: () => windowCall<void>(undefined, (w, done) => w.toggleMaximize(() => done())),
  startDragging: () => windowCall<boolean>(false, (w, done) => w.startDragging(done)),
  setAlwaysOnTop: (on: boolean) =>
    windowCall<void>(undefined, (w, done) => w.setAlwaysOnTop(on, () => done())),
  setIgnoreCursorEvents: (ignore: boolean) =>
    windowCall<void>(undefined, (w, done) => w.setIgnoreCursorEvents(ignore, () => done())),
  setResizable: (on: boolean) => windowCall<void>(undefined, (w, done) => w.setResizable(on, () => done())),
  setMinSize: (width: number, height: number) =>
    windowCall<void>(undefined, (w, done) => w.setMinSize(width, height, () => done())),
  outerPosition: () => windowCall<PhysicalPosition>({ x: 0, y: 0 }, (w, done) => w.outerPosition(done)),
  outerSize: () => windowCall<PhysicalSize>({ width: 0, height: 0 }, (w, done) => w.outerSize(done)),
  scaleFactor: () => windowCall<number>(1, (w, done) => w.scaleFactor(done)),
  isMinimized: () => windowCall<boolean>(false, (w, done) => w.isMinimized(done)),
  saveWindowState: (flags: number = WindowStateFlags.geometry) =>
    windowCall<boolean>(false, (w, done) => w.saveWindowState(flags, done)),
  restoreWindowState: (flags: number = WindowStateFlags.geometry) =>
    windowCall<boolean>(false, (w, done) => w.restoreWindowState(flags, done)),
};

export type ShellWindow = typeof shellWindow;

/** The host's durable copy of the study record, a channel object of its own. Outside the shell: nothing kept. */
export const hostRecordCopy = {
  /** Hands the saved study record to the host's durable copy. */
  saveRecord: (text: string) =>
    objectCall<HostRecordMirror, boolean>(
      (o) => o.recordMirror,
      false,
      (r, done) => r.saveRecord(text, done),
    ),
  /** The record to start from, given the page's own stored text ("" for none); "" keeps the page's own. */
  recordAtStart: (pageText: string) =>
    objectCall<HostRecordMirror, string>(
      (o) => o.recordMirror,
      "",
      (r, done) => r.recordAtStart(pageText, done),
    ),
};

/**
 * Offers a file through the page's download handling (`start` clicks the
 * link) and resolves with what became of it. Inside the shell the host asks
 * where to save it and tells the outcome; outside nobody tells: null.
 */
export async function downloadThroughShell(
  fileName: string,
  start: () => void,
): Promise<DownloadOutcome | null> {
  if (!insideShell()) {
    start();
    return null;
  }
  const { shellWindow: w } = await host();
  return new Promise<DownloadOutcome>((resolve) => {
    const heard = (name: string, outcome: string) => {
      if (name !== fileName) return;
      w.downloadFinished.disconnect(heard);
      resolve(outcome === "completed" || outcome === "cancelled" ? outcome : "interrupted");
    };
    // Listening before the link is clicked: the answer cannot come too early.
    w.downloadFinished.connect(heard);
    start();
  });
}
