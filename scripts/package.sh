#!/usr/bin/env bash
# Builds the Debian package build-package/nurvela_<version>_amd64.deb.
#   scripts/package.sh              release build of the program in build-package/
#   scripts/package.sh --from DIR   packages the program already built in DIR
#                                   (the test run packages build/, which it has just built)
# Its dependencies are read from the program's libraries (dpkg-shlibdeps).
set -euo pipefail
cd "$(dirname "$0")/.."

from=""
if [ "${1:-}" = "--from" ]; then
  from="${2:?--from needs a build folder}"
fi

for tool in dpkg-shlibdeps dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "package.sh: $tool is missing (Debian package dpkg-dev)" >&2; exit 1; }
done

if [ -z "$from" ]; then
  scripts/setup.sh --front-end-only
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Installing (hence cpack) then needs only the program, not every test.
  cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
    "${launcher[@]}" >/dev/null
  nice cmake --build build-package --target nurvela --parallel "$(nproc)"
  from=build-package
fi

[ -x "$from/nurvela" ] || { echo "package.sh: $from/nurvela is not built" >&2; exit 1; }
cpack --config "$from/CPackConfig.cmake" -G DEB -B "$PWD/build-package"
rm -rf build-package/_CPack_Packages
ls build-package/nurvela_*_amd64.deb
