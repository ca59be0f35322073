#!/usr/bin/env bash
# Installs what is missing (Debian packages, npm packages), then builds the
# front end and the native host. Safe to run again: it only does what is needed.
# With --front-end-only the native host is left alone (scripts/package.sh builds its own).
set -euo pipefail
cd "$(dirname "$0")/.."
front_end_only=false
[ "${1:-}" = "--front-end-only" ] && front_end_only=true

mapfile -t pkgs < <(grep -v -E '^\s*(#|$)' scripts/apt-packages.txt)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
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

# The front end is rebuilt only when its inputs changed since the last build
# here, or when dist/ was changed since: an untouched dist/ lets the host's
# embedding step and link be skipped too.
frontend_inputs() {
  git rev-parse --is-inside-work-tree >/dev/null 2>&1 || return 1
  local files
  files=$(git ls-files -co --exclude-standard -- ui data index.html vite.config.ts \
    tsconfig.json package.json package-lock.json public) || return 1
  # A deleted file is missing from the sums, which changes them as well.
  { printf '%s\n' "$files" | while IFS= read -r f; do if [ -f "$f" ]; then printf '%s\0' "$f"; fi; done |
      xargs -0 sha1sum; sha1sum node_modules/.package-lock.json; } | sha1sum
}
dist_listing() {
  [ -f dist/index.html ] && find dist -type f -printf '%P %s %T@\n' | sort | sha1sum
}
stamp_file=build/frontend.stamp
inputs=$(frontend_inputs) || inputs=""
if [ -z "$inputs" ] || [ ! -f "$stamp_file" ] ||
  [ "$(cat "$stamp_file")" != "$inputs $(dist_listing || true)" ]; then
  rm -f "$stamp_file"
  npm run build
  if [ -n "$inputs" ]; then
    mkdir -p build
    echo "$inputs $(dist_listing)" >"$stamp_file"
  fi
else
  echo "Front end unchanged since the last build (dist/ kept)."
fi
if ! $front_end_only && [ -f host/CMakeLists.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --parallel "$(nproc)"
fi
