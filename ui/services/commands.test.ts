import { describe, expect, it } from "vitest";
import { COMMAND_NAMES, createCommandClient, HostCommandError } from "./commands";

describe("typed command client", () => {
  it("sends each command with its arguments, none as an empty object, and answers the value", async () => {
    const sent: [string, unknown][] = [];
    const client = createCommandClient(
      async (command, args) => {
        sent.push([command, args]);
        return command === "get_cursor_position" ? { x: -12, y: 40 } : { ready: true, syncedAt: 7 };
      },
      () => true,
    );
    expect(await client.invoke("get_cursor_position")).toEqual({ x: -12, y: 40 });
    expect((await client.invoke("sync_content", { force: false })).syncedAt).toBe(7);
    expect(sent).toEqual([
      ["get_cursor_position", {}],
      ["sync_content", { force: false }],
    ]);
  });

  it.each<[string, unknown, string]>([
    ["the host's text", "Sourate invalide.", "Sourate invalide."],
    ["an error object", new Error("canal fermé"), "canal fermé"],
    ["anything else", 42, "42"],
  ])("rejects with a HostCommandError naming the command for %s", async (_, thrown, message) => {
    const client = createCommandClient(
      () => Promise.reject(thrown),
      () => true,
    );
    const failure = await client.invoke("read_content_sura", { sura: 0 }).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(HostCommandError);
    expect(failure).toBeInstanceOf(Error);
    expect(failure).toMatchObject({ command: "read_content_sura", message });
  });

  it("lists the ten commands once each", () => {
    expect(new Set(COMMAND_NAMES).size).toBe(10);
  });
});
