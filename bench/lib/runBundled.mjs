// Bundles a benchmark entry with Vite (target chrome102, like the page) and runs
// it in node and in Chromium; prints the median of several runs of each case.
// The entry sets a global function (runs) => BenchResult[].
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { build } from "vite";
import { generate } from "../../data/generate.mjs";
import { CHROMIUM_ARGS } from "../../tests/e2e/support/browser.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

export function benchArgs(argv = process.argv.slice(2), defaultRuns = 31) {
  const option = (name, fallback) => {
    const i = argv.indexOf(name);
    return i >= 0 && argv[i + 1] ? argv[i + 1] : fallback;
  };
  return {
    runs: Number(option("--runs", String(defaultRuns))),
    chromiumPath: option("--chromium", "/usr/bin/chromium"),
    node: !argv.includes("--chromium-only"),
    chromium: !argv.includes("--node-only"),
  };
}

async function bundle(entry, outDir) {
  await build({
    configFile: false,
    root,
    logLevel: "warn",
    build: {
      outDir,
      emptyOutDir: true,
      target: "chrome102",
      minify: true,
      lib: { entry: join(root, entry), formats: ["es"], fileName: () => "bench.js" },
    },
  });
  return join(outDir, "bench.js");
}

function print(engine, results) {
  console.log(`\n${engine}`);
  for (const r of results) {
    const fmt = (x) => x.toFixed(3).padStart(9);
    console.log(
      `  ${r.name.padEnd(58)} median ${fmt(r.medianMs)} ms  min ${fmt(r.minMs)}  max ${fmt(r.maxMs)}  (${r.runs} runs, check ${r.check})`,
    );
  }
}

/** entry: path from the repository root; fn: the global the entry defines. */
export async function runBundled(entry, fn, { runs, chromiumPath, node, chromium }) {
  // The bundle embeds the generated Quran texts; make sure they exist and are current.
  await generate();
  const outDir = mkdtempSync(join(tmpdir(), "nurvela-bench-"));
  try {
    const file = await bundle(entry, outDir);
    if (node) {
      await import(pathToFileURL(file).href);
      print(`node ${process.version}`, await globalThis[fn](runs));
    }
    if (chromium) {
      const { chromium: launcher } = await import("playwright-core");
      const browser = await launcher.launch({
        executablePath: chromiumPath,
        args: CHROMIUM_ARGS,
      });
      try {
        const page = await browser.newPage();
        await page.addScriptTag({ content: readFileSync(file, "utf8"), type: "module" });
        await page.waitForFunction((name) => typeof globalThis[name] === "function", fn);
        const results = await page.evaluate(([name, n]) => globalThis[name](n), [fn, runs]);
        print(`Chromium ${browser.version()}`, results);
      } finally {
        await browser.close();
      }
    }
  } finally {
    rmSync(outDir, { recursive: true, force: true });
  }
}
