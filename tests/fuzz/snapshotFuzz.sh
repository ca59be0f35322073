#!/usr/bin/env bash
# Builds the snapshot fuzzer with clang (folder build-fuzz) and runs it.
# Usage: snapshotFuzz.sh [seconds, default 5] [more libFuzzer options...]
# New inputs it finds go to build-fuzz/snapshot-corpus, never to the seeds.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-5}"
shift || true
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNURVELA_FUZZ=ON >/dev/null
fi
cmake --build build-fuzz -j2 --target nurvela_snapshot_fuzz >/dev/null
mkdir -p build-fuzz/snapshot-corpus
build-fuzz/nurvela_snapshot_fuzz -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
  -dict=tests/fuzz/snapshot.dict "$@" build-fuzz/snapshot-corpus tests/fuzz/snapshotCorpus
