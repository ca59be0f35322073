#!/usr/bin/env bash
# On demand: the long crash run of the study record (kill -9 of the real
# window at a random moment after a settings change, then a restart). Prints
# how many saves the host had acknowledged before the kill and the lost, torn,
# mixed and stray counts (all must be 0).
# Usage: scripts/record-crash-trials.sh [trials, default 100]
set -euo pipefail
cd "$(dirname "$0")/.."
NURVELA_RECORD_CRASH_TRIALS="${1:-100}" xvfb-run -a -s "-screen 0 1280x800x24" \
  node --test --test-timeout=0 tests/e2e/host/recordCrash.test.mjs
