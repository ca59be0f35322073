#!/usr/bin/env bash
# Sets up and builds everything, then runs every test: unit tests (Vitest),
# lint, host tests (CTest) and the end-to-end tests in Chromium, in the real
# host window under Xvfb and of the installed Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
# Compiler warnings fail the tests (here and in the Windows cross-build).
export NURVELA_WERROR=ON
scripts/setup.sh

npx eslint .
npx vitest run
if [ -d build ]; then
  ctest --test-dir build --output-on-failure -j"$(nproc)"
fi
# The Windows cross-build of the core and its suites, run under Wine.
scripts/test-windows.sh
# A few seconds of the snapshot fuzzer (clang build in build-fuzz).
tests/fuzz/snapshotFuzz.sh 5
# The Debian package of the program just built, which tests/e2e/package installs,
# starts and removes.
if [ -x build/nurvela ]; then
  scripts/package.sh --from build
fi
# Browser and host end-to-end tests share one virtual display.
xvfb-run -a -s "-screen 0 1280x800x24" node --test --test-concurrency=1 --test-timeout=300000 tests/e2e/
