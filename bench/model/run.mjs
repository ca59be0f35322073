#!/usr/bin/env node
// Study-model benchmarks (atlas heat, due list, forecast) in node and Chromium.
//   node bench/model/run.mjs [--runs N] [--node-only | --chromium-only] [--chromium PATH]
import { benchArgs, runBundled } from "../lib/runBundled.mjs";

await runBundled("bench/model/studyBench.ts", "runStudyBench", benchArgs());
