#!/usr/bin/env bash
# Sets up, builds and starts Nurvela. Without a native host build, serves the
# front end as a plain web page on http://localhost:4173/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ -x build/nurvela ]; then
  exec build/nurvela "$@"
fi
echo "Open http://localhost:4173/ in a browser."
exec npx vite preview --port 4173 --strictPort
