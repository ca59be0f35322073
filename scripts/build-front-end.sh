#!/usr/bin/env bash
# Builds the front end (npm run build: generated data, type check, dist/)
# unless neither its inputs nor dist/ changed since the last build made here.
# An untouched dist/ lets the host's embedding step and link be skipped too.
# The record of the last build is build/frontend.stamp.
set -euo pipefail
cd "$(dirname "$0")/.."

# Every tracked or new file the build reads, by content; a deleted file is
# missing from the sums, which changes them as well.
inputs() {
  git rev-parse --is-inside-work-tree >/dev/null 2>&1 || return 1
  local files
  files=$(git ls-files -co --exclude-standard -- ui data index.html vite.config.ts \
    tsconfig.json package.json package-lock.json public) || return 1
  {
    printf '%s\n' "$files" | while IFS= read -r f; do if [ -f "$f" ]; then printf '%s\0' "$f"; fi; done |
      xargs -0 sha1sum
    sha1sum node_modules/.package-lock.json
  } | sha1sum
}
dist_listing() {
  [ -f dist/index.html ] && find dist -type f -printf '%P %s %T@\n' | sort | sha1sum
}

stamp=build/frontend.stamp
now=$(inputs) || now=""
if [ -n "$now" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$now $(dist_listing || true)" ]; then
  echo "Front end unchanged since its last build (dist/ kept)."
  exit 0
fi
rm -f "$stamp"
npm run build
if [ -n "$now" ]; then
  mkdir -p build
  echo "$now $(dist_listing)" >"$stamp"
fi
