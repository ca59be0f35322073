#!/usr/bin/env node
// Word-by-word content client: building surah 2's content map, in node and Chromium.
//   node bench/content/run.mjs [--runs N] [--node-only | --chromium-only] [--chromium PATH]
import { benchArgs, runBundled } from "../lib/runBundled.mjs";

await runBundled("bench/content/contentBench.ts", "runContentBench", benchArgs());
