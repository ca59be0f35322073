#!/usr/bin/env bash
# Installs what is missing (Debian packages, npm packages), then builds the
# front end and the native host. Safe to run again: it only does what is needed.
# With --front-end-only the native host is left alone (scripts/package.sh builds its own).
set -euo pipefail
cd "$(dirname "$0")/.."
front_end_only=false
[ "${1:-}" = "--front-end-only" ] && front_end_only=true

mapfile -t pkgs < <(grep -v -E '^\s*(#|$)' scripts/apt-packages.txt)
# One query for all of them (one a package costs seconds on a busy machine).
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${pkgs[@]}" 2>/dev/null || true)
missing=()
for p in "${pkgs[@]}"; do
  grep -qx "$p install ok installed" <<<"$installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing Debian packages: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi

# The front end, only when its inputs changed since its last build.
scripts/build-front-end.sh
if ! $front_end_only && [ -f host/CMakeLists.txt ]; then
  # A configured build folder reconfigures itself when a CMake file changes;
  # configured anew when missing or older than the options given here.
  # NURVELA_WERROR=ON (scripts/test.sh) makes compiler warnings errors.
  werror=${NURVELA_WERROR:-OFF}
  if [ ! -f build/build.ninja ] || [ scripts/setup.sh -nt build/build.ninja ] ||
    ! grep -qx "NURVELA_WERROR:BOOL=$werror" build/CMakeCache.txt; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNURVELA_WERROR="$werror" >/dev/null
  fi
  cmake --build build --parallel "$(nproc)"
fi
