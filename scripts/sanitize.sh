#!/usr/bin/env bash
# Builds the host's core and its test suites with sanitizers in a build folder
# of their own, then runs the suites: `address` (AddressSanitizer and
# UndefinedBehaviorSanitizer, build-asan) or `thread` (ThreadSanitizer,
# build-tsan). On demand only: too slow for every test run. Any report fails
# the run. Extra arguments go to ctest (for example -R dispatch).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-address}
shift || true
case $kind in
  address) dir=build-asan ;;
  thread) dir=build-tsan ;;
  *) echo "usage: scripts/sanitize.sh [address|thread] [ctest arguments]" >&2; exit 2 ;;
esac

# Only the core, nurvela-cmd and the suites: the Qt program is not needed.
nice cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNURVELA_SANITIZE="$kind" \
  -DNURVELA_SHELL=OFF -DNURVELA_WERROR=OFF >/dev/null
targets=(nurvela-cmd nurvela_host_tests nurvela_tempSweep_test nurvela_loopback_server nurvela_content_crash_trials)
for suite in audioCache contentStore quranenc net dataFolder; do targets+=("nurvela_${suite}_test"); done
nice cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
# The fuzz targets are the fuzzers' own sanitized builds; not run here.
nice ctest --test-dir "$dir" --output-on-failure -LE fuzz "$@"
