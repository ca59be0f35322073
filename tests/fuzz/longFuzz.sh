#!/usr/bin/env bash
# The on-demand long run of every fuzz target (snapshot reading, argument
# decoding, translation decoding) with the sanitizers they are built with
# (address, undefined, leaks). Each target runs until it has executed RUNS
# inputs or for SECONDS, whichever comes first; then one line per target gives
# its executions, time, executions per second, corpus size and the crash, leak,
# timeout and out-of-memory inputs it wrote. New inputs go to build folders,
# never to the seeds; a crash input goes to build/fuzz/long (minimise it with
# `<target> -minimize_crash=1 -runs=100000 <input>`).
# Usage: tests/fuzz/longFuzz.sh [RUNS, default 10000000] [SECONDS, default 7200] [target...]
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-10000000}
seconds=${2:-7200}
shift 2 || shift $#
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(snapshot argumentDecoding translationDecode)

# The command targets build with the host (folder build), the snapshot target
# in a clang build of its own (build-fuzz).
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [[ " ${targets[*]} " != " snapshot " ]]; then
  cmake --build build -j2 --target nurvela_command_fuzz >/dev/null
fi
if [[ " ${targets[*]} " == *" snapshot "* ]]; then
  if [ ! -f build-fuzz/build.ninja ]; then
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNURVELA_FUZZ=ON >/dev/null
  fi
  cmake --build build-fuzz -j2 --target nurvela_snapshot_fuzz >/dev/null
fi

out=build/fuzz/long
mkdir -p "$out"
status=0
for name in "${targets[@]}"; do
  case "$name" in
  snapshot)
    binary=build-fuzz/nurvela_snapshot_fuzz
    corpus=build-fuzz/snapshot-corpus
    options=(-max_len=8192 -dict=tests/fuzz/snapshot.dict)
    seeds=tests/fuzz/snapshotCorpus
    ;;
  argumentDecoding | translationDecode)
    binary=build/fuzz/${name}Fuzz
    corpus=build/fuzz/$name-corpus
    options=(-max_len=4096)
    seeds=tests/fuzz/seeds/$name
    ;;
  *)
    echo "unknown target $name" >&2
    exit 2
    ;;
  esac
  mkdir -p "$corpus"
  rm -f "$out/$name"-crash-* "$out/$name"-leak-* "$out/$name"-timeout-* "$out/$name"-oom-*
  log="$out/$name.log"
  started=$(date +%s)
  set +e
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$binary" \
    -runs="$runs" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${options[@]}" \
    -print_final_stats=1 -artifact_prefix="$out/$name-" "$corpus" "$seeds" >"$log" 2>&1
  rc=$?
  set -e
  wall=$(($(date +%s) - started))
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | tail -1 | awk '{print $2}')
  # The corpus libFuzzer holds at the end (inputs/bytes), and the files in the build folder.
  held=$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$log" | tail -1 | awk '{print $2}')
  size=$(find "$corpus" -type f | wc -l)
  artifacts=$(find "$out" -maxdepth 1 \( -name "$name-crash-*" -o -name "$name-leak-*" -o -name "$name-timeout-*" -o -name "$name-oom-*" \) | wc -l)
  echo "$name: ${execs:-?} execs in $wall s (${rate:-?} exec/s), corpus ${held:-?} (${size} files kept), exit $rc, crash/leak/timeout/oom inputs: $artifacts (log $log)"
  [ "$rc" -eq 0 ] && [ "$artifacts" -eq 0 ] || status=1
done
exit $status
