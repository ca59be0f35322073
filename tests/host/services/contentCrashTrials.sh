#!/usr/bin/env bash
# The long run of the content store crash trials: nurvela-cmd killed during
# forced syncs over a ready store. Usage: contentCrashTrials.sh [trials] [seed]
set -euo pipefail
cd "$(dirname "$0")/../../.."
cmake --build build -j2 --target nurvela-cmd nurvela_content_crash_trials >/dev/null
exec build/nurvela_content_crash_trials build/nurvela-cmd "${1:-120}" ${2:+"$2"}
