#!/usr/bin/env node
// Bundles the study-model benchmark with Vite and runs it in node and in
// Chromium; prints the median of several runs of each operation.
//   node bench/model/run.mjs [--runs N] [--node-only | --chromium-only] [--chromium PATH]
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { build } from "vite";
import { generate } from "../../data/generate.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const args = process.argv.slice(2);
const flag = (name) => args.includes(name);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && args[i + 1] ? args[i + 1] : fallback;
};
const runs = Number(option("--runs", "31"));
const chromiumPath = option("--chromium", "/usr/bin/chromium");

async function bundle(outDir) {
  await build({
    configFile: false,
    root,
    logLevel: "warn",
    build: {
      outDir,
      emptyOutDir: true,
      target: "chrome102",
      minify: true,
      lib: {
        entry: join(root, "bench/model/studyBench.ts"),
        formats: ["es"],
        fileName: () => "study-bench.js",
      },
    },
  });
  return join(outDir, "study-bench.js");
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

// The bundle embeds the generated Quran texts; make sure they exist and are current.
await generate();
const outDir = mkdtempSync(join(tmpdir(), "nurvela-bench-"));
try {
  const file = await bundle(outDir);
  if (!flag("--chromium-only")) {
    await import(pathToFileURL(file).href);
    print(`node ${process.version}`, globalThis.runStudyBench(runs));
  }
  if (!flag("--node-only")) {
    const { chromium } = await import("playwright-core");
    const browser = await chromium.launch({
      executablePath: chromiumPath,
      args: [
        "--no-sandbox",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
      ],
    });
    try {
      const page = await browser.newPage();
      await page.addScriptTag({ content: readFileSync(file, "utf8"), type: "module" });
      await page.waitForFunction(() => typeof globalThis.runStudyBench === "function");
      const results = await page.evaluate((n) => globalThis.runStudyBench(n), runs);
      print(`Chromium ${browser.version()}`, results);
    } finally {
      await browser.close();
    }
  }
} finally {
  rmSync(outDir, { recursive: true, force: true });
}
