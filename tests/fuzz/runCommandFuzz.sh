#!/usr/bin/env bash
# Long fuzzing run of the command fuzz targets (argument decoding, translation
# decoding), on demand: tests/fuzz/longFuzz.sh limited to those two targets.
# Usage: tests/fuzz/runCommandFuzz.sh [RUNS] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
exec tests/fuzz/longFuzz.sh "${1:-10000000}" "${2:-3600}" argumentDecoding translationDecode
