// A command client answering from a table of handlers, recording every command sent.
import { HostCommandError, type CommandClient, type CommandName, type Invoke } from "../services/commands";

export type Handler = (args: Record<string, unknown>) => unknown;

export function fakeCommands(handlers: Partial<Record<CommandName, Handler>>, inside = true) {
  const sent: [CommandName, Record<string, unknown>][] = [];
  const invoke = (async (command: CommandName, args: Record<string, unknown> = {}) => {
    sent.push([command, args]);
    const handler = handlers[command];
    if (!handler) throw new HostCommandError(command, "pas de réponse");
    try {
      return await handler(args);
    } catch (e) {
      throw new HostCommandError(command, e instanceof Error ? e.message : String(e));
    }
  }) as Invoke;
  const client: CommandClient = { insideShell: () => inside, invoke };
  return { client, sent };
}
