#!/usr/bin/env bash
# Long fuzzing run of the command fuzz targets (argument decoding, translation
# decoding), on demand. Each target runs until it has executed RUNS inputs or
# for SECONDS, whichever comes first, then its executions and crashes are
# printed. Usage: tests/fuzz/runCommandFuzz.sh [RUNS] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-10000000}
seconds=${2:-3600}
cmake --build build --target nurvela_command_fuzz >/dev/null
out=build/fuzz/long
mkdir -p "$out"
status=0
for name in argumentDecoding translationDecode; do
  rm -f "$out/$name"-crash-* "$out/$name"-leak-* "$out/$name"-timeout-* "$out/$name"-oom-*
  corpus="$out/$name-corpus"
  mkdir -p "$corpus"
  log="$out/$name.log"
  set +e
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 "build/fuzz/${name}Fuzz" \
    -runs="$runs" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/$name-" "$corpus" "tests/fuzz/seeds/$name" >"$log" 2>&1
  rc=$?
  set -e
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  time=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -1 | awk '{print $5}')
  crashes=$(find "$out" -maxdepth 1 -name "$name-crash-*" -o -maxdepth 1 -name "$name-leak-*" -o -maxdepth 1 -name "$name-timeout-*" -o -maxdepth 1 -name "$name-oom-*" | wc -l)
  echo "$name: ${execs:-?} execs in ${time:-?} s, exit $rc, crash/leak/timeout/oom artifacts: $crashes (log $log)"
  [ "$rc" -eq 0 ] && [ "$crashes" -eq 0 ] || status=1
done
exit $status
