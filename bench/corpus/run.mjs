#!/usr/bin/env node
// Corpus build time in node and Chromium, median of several runs.
//   node bench/corpus/run.mjs [--runs N] [--node-only | --chromium-only] [--chromium PATH]
import { benchArgs, runBundled } from "../lib/runBundled.mjs";

await runBundled("bench/corpus/corpusBench.ts", "runCorpusBench", benchArgs(undefined, 21));
