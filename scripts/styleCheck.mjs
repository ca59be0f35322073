// Stylesheets cannot collide: the front end's one global sheet styles
// elements only, every component class lives in a CSS Module, and no class
// name is defined in two stylesheets. The build runs this check (vite.config.ts)
// and so does `node scripts/styleCheck.mjs [dir]`.
import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { fileURLToPath } from "node:url";

/** Every .css file under dir, depth first. */
export function stylesheetsUnder(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return e.name === "node_modules" ? [] : stylesheetsUnder(path);
    return e.name.endsWith(".css") ? [path] : [];
  });
}

/** The selectors of a stylesheet (rule preludes, at-rules excluded), in order. */
export function selectorsOf(css) {
  const text = css.replace(/\/\*[\s\S]*?\*\//g, "").replace(/"(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*'/g, '""');
  const selectors = [];
  let buffer = "";
  for (const ch of text) {
    if (ch === "{") {
      const prelude = buffer.trim();
      if (prelude && !prelude.startsWith("@")) selectors.push(prelude);
      buffer = "";
    } else if (ch === "}" || ch === ";") {
      buffer = "";
    } else {
      buffer += ch;
    }
  }
  return selectors;
}

/** Class names a selector list names: `local` ones, and `global` ones (inside :global(...)). */
export function classesOf(selector) {
  const global = new Set();
  const withoutGlobal = selector.replace(/:global\(([^)]*)\)/g, (_, inner) => {
    for (const m of inner.matchAll(/\.(-?[_a-zA-Z][\w-]*)/g)) global.add(m[1]);
    return " ";
  });
  const local = new Set([...withoutGlobal.matchAll(/\.(-?[_a-zA-Z][\w-]*)/g)].map((m) => m[1]));
  return { local, global };
}

/**
 * The problems found in the given stylesheets ({ path, text } each): a class
 * in a sheet that is not a CSS Module, a :global class in a module, a class
 * name defined in two stylesheets.
 */
export function styleProblems(sheets) {
  const problems = [];
  const definedIn = new Map();
  for (const { path, text } of sheets) {
    const isModule = path.endsWith(".module.css");
    const names = new Set();
    for (const selector of selectorsOf(text)) {
      const { local, global } = classesOf(selector);
      for (const name of global) {
        problems.push(`${path}: .${name} is global (":global"); component classes stay in their module`);
        names.add(name);
      }
      for (const name of local) {
        if (!isModule)
          problems.push(`${path}: .${name} is a class in a global stylesheet; move it to a CSS Module`);
        names.add(name);
      }
    }
    for (const name of names) {
      if (!definedIn.has(name)) definedIn.set(name, []);
      definedIn.get(name).push(path);
    }
  }
  for (const [name, paths] of definedIn) {
    if (paths.length > 1)
      problems.push(`.${name} is defined in ${paths.length} stylesheets: ${paths.join(", ")}`);
  }
  return problems;
}

/** Checks every stylesheet under dir; the problems, paths relative to dir. */
export function checkStylesUnder(dir) {
  return styleProblems(
    stylesheetsUnder(dir).map((path) => ({ path: relative(dir, path), text: readFileSync(path, "utf8") })),
  );
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const dir = process.argv[2] ?? fileURLToPath(new URL("../ui", import.meta.url));
  const problems = checkStylesUnder(dir);
  for (const p of problems) console.error(p);
  process.exit(problems.length === 0 ? 0 : 1);
}
