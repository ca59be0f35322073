// Component stylesheets take every colour and shared value from the theme
// tokens: no literal colours, no per-file fallbacks, no property that the
// theme does not define.
import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { themeTokens } from "./tokens";

const VIEWS = fileURLToPath(new URL("..", import.meta.url));

function filesUnder(dir: string, ext: RegExp): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return filesUnder(path, ext);
    return ext.test(e.name) && !/\.test\.tsx?$/.test(e.name) ? [path] : [];
  });
}

const DEFINED = new Set(Object.keys(themeTokens("galaxy", 1).properties));
const stylesheets = filesUnder(VIEWS, /\.css$/);
const sources = filesUnder(VIEWS, /\.(css|tsx?)$/);
const withoutComments = (text: string) => text.replace(/\/\*[\s\S]*?\*\//g, "");

/** Custom properties the views define for their own use (`--name:` in a rule or a style object). */
const localProperties = (text: string) =>
  new Set([...text.matchAll(/(--[a-z0-9-]+)["']?\s*:/g)].map((m) => m[1]));
// A list sets sizes that its rows read: a property defined in one view may be read in another.
const viewProperties = new Set(
  sources.flatMap((f) => [...localProperties(withoutComments(readFileSync(f, "utf8")))]),
);

describe("view stylesheets", () => {
  it("exist (the scan found them)", () => {
    expect(stylesheets.map((f) => relative(VIEWS, f))).toEqual(
      expect.arrayContaining(["theme/app.css", "stage/VerseStage.module.css", "reader/VerseRow.module.css"]),
    );
  });

  it.each(stylesheets.map((f) => [relative(VIEWS, f), f]))("%s has no literal colour", (_name, file) => {
    const css = withoutComments(readFileSync(file, "utf8"));
    expect(css.match(/#[0-9a-f]{3,8}\b/gi) ?? []).toEqual([]);
    expect(css.match(/\b(rgba?|hsla?)\(/gi) ?? []).toEqual([]);
    expect(css.match(/:\s*(white|black|red|green|blue|gray|grey)\b/gi) ?? []).toEqual([]);
  });

  it.each(sources.map((f) => [relative(VIEWS, f), f]))(
    "%s reads only defined tokens, without fallbacks",
    (_name, file) => {
      const text = withoutComments(readFileSync(file, "utf8"));
      for (const m of text.matchAll(/var\(\s*(--[a-z0-9-]+)\s*(,)?/gi)) {
        expect(m[2], `fallback for ${m[1]}`).toBeUndefined();
        expect(DEFINED.has(m[1]) || viewProperties.has(m[1]), `${m[1]} is not a theme token`).toBe(true);
      }
    },
  );
});
