#!/usr/bin/env bash
# Cross-builds the Qt-free host core, nurvela-cmd and the core's GoogleTest
# suites for 64-bit Windows with MinGW-w64, and runs them under Wine (no
# display needed). Called by scripts/test.sh; runs on its own too.
#
# The third-party libraries (libcurl with Schannel, the TLS a Windows build
# ships; simdjson; GoogleTest; nlohmann/json's headers) are built from
# Debian's own source packages into .cache/windows/ (ignored by git), once:
# later runs reuse them. NURVELA_WINDOWS_CACHE moves that folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cache=${NURVELA_WINDOWS_CACHE:-$root/.cache/windows}
prefix=$cache/prefix
jobs=$(nproc)
started=$SECONDS

say() { printf '[windows %4ds] %s\n' "$((SECONDS - started))" "$*"; }

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# --- Debian packages ----------------------------------------------------------
packages=(g++-mingw-w64-x86-64-posix wine64 dpkg-dev cmake ninja-build)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  say "installing ${missing[*]}"
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

# --- Third-party libraries for MinGW, from Debian's source packages -----------
# The source lines of the suite this machine runs, so the sources are the ones
# of the Linux packages it has.
enable_deb_src() {
  local list=/etc/apt/sources.list.d/nurvela-deb-src.sources
  [ -f "$list" ] && return 0
  local suite
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  say "enabling deb-src for $suite"
  $sudo tee "$list" >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $suite-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
}

# Configures, builds and installs one CMake project into the prefix.
cmake_install() {
  local name=$1 src=$2 log=$cache/log-$1.txt
  shift 2
  {
    nice cmake -S "$src" -B "$cache/build-$name" -G Ninja -Wno-dev \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DNURVELA_MINGW_PREFIX="$prefix" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" &&
      nice cmake --build "$cache/build-$name" --parallel "$jobs" &&
      cmake --install "$cache/build-$name"
  } >"$log" 2>&1 || {
    tail -40 "$log"
    echo "building $name for MinGW failed (whole log: $log)" >&2
    return 1
  }
}

# apt-get source of one package: the version of the Linux package this machine
# has (<binary>) first, then the others the archive lists, newest first (a
# mirror may list a version it no longer serves).
fetch_source() {
  local src=$1 binary=$2 versions v
  versions=$(
    dpkg-query -W -f='${source:Version}\n' "$binary" 2>/dev/null
    apt-cache showsrc "$src" | awk '/^Version:/ {print $2}' | sort -Vr
  )
  for v in $versions; do
    (cd "$cache/src" && apt-get source -qq "$src=$v" >/dev/null 2>&1) && return 0
  done
  echo "apt-get source $src failed for every version ($versions)" >&2
  return 1
}

build_third_party() {
  enable_deb_src
  rm -rf "$cache/src" "$prefix" "$cache"/build-* "$cache"/log-*
  mkdir -p "$cache/src"
  fetch_source curl libcurl4-openssl-dev
  fetch_source simdjson libsimdjson-dev
  fetch_source googletest libgtest-dev
  fetch_source nlohmann-json3 nlohmann-json3-dev
  local s=$cache/src
  say "building libcurl (Schannel) for MinGW"
  # Only what the host uses: HTTP(S) through Schannel, no compression, IDN,
  # PSL or SSH; Unicode file names (the CA file) through the wide API; no
  # CA bundle path of this Linux machine baked in (Schannel trusts the system store).
  cmake_install curl "$(echo "$s"/curl-*/)" \
    -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DHTTP_ONLY=ON \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DENABLE_UNICODE=ON -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none \
    -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=ON \
    -DCURL_USE_LIBPSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_DOH=ON
  say "building simdjson for MinGW"
  cmake_install simdjson "$(echo "$s"/simdjson-*/)" -DSIMDJSON_DEVELOPER_MODE=OFF
  say "building GoogleTest for MinGW"
  cmake_install googletest "$(echo "$s"/googletest-*/)" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  say "installing nlohmann/json headers"
  cmake_install nlohmann-json "$(echo "$s"/nlohmann-json3-*/)" -DJSON_BuildTests=OFF -DJSON_Install=ON
  rm -rf "$cache"/build-curl "$cache"/build-simdjson "$cache"/build-googletest "$cache"/build-nlohmann-json
}

# The libraries are rebuilt when this recipe or the toolchain file change.
recipe=$( (declare -f build_third_party cmake_install; cat cmake/mingw-w64.cmake) | sha256sum | cut -c1-16)
mkdir -p "$cache"
if [ ! -f "$prefix/.recipe-$recipe" ]; then
  say "third-party libraries: building (recipe $recipe)"
  build_third_party
  touch "$prefix/.recipe-$recipe"
fi
say "third-party libraries ready in $prefix"

# --- Wine ---------------------------------------------------------------------
# A private prefix, no display, no Mono or Gecko installers; its wineserver is
# stopped when the script ends, whatever happens.
export WINEPREFIX=$cache/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
stop_wine() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
}
trap stop_wine EXIT
say "starting Wine ($("$wine" --version)) in $WINEPREFIX"
"$wine" wineboot >/dev/null 2>&1

# --- The cross-build ----------------------------------------------------------
# The core without Qt, nurvela-cmd and every GoogleTest suite that needs no Qt.
build=$cache/nurvela
if [ -f "$build/CMakeCache.txt" ] && ! grep -q "NURVELA_MINGW_PREFIX:.*=$prefix\$" "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
say "configuring the cross-build in $build"
# Warnings are errors here too (NURVELA_WINDOWS_WERROR=OFF to see them as warnings).
nice cmake --preset mingw-cross -B "$build" -DNURVELA_MINGW_PREFIX="$prefix" \
  -DNURVELA_WERROR="${NURVELA_WINDOWS_WERROR:-ON}" >"$cache/log-configure.txt" ||
  { cat "$cache/log-configure.txt"; exit 1; }
say "building the core, nurvela-cmd.exe and the test suites"
nice cmake --build "$build" --parallel "$jobs" >"$cache/log-build.txt" || { tail -50 "$cache/log-build.txt"; exit 1; }

failed=()
# Runs one GoogleTest program under Wine and prints its name and result.
run_suite() {
  local exe=$1 name log
  name=$(basename "$exe" .exe)
  log=$cache/suite-$name.txt
  if (cd "$build" && timeout 900 "$wine" "$exe" --gtest_color=no) >"$log" 2>&1; then
    say "PASS  $name  ($(grep -Eo '[0-9]+ tests? from [0-9]+ test (suites?|cases?) ran' "$log" | tail -1)$(
      grep -Eo '^\[  SKIPPED \] [0-9]+ tests?' "$log" | sed 's/.*\] /, skipped /'))"
    # Each skipped test with the reason it gives.
    tr -d '\r' <"$log" | awk '/: Skipped$/ {getline why; reason = why} /^\[  SKIPPED \] [^0-9]/ && / \(/ {print $4 ": " reason}' |
      sed 's/^/        skipped /'
  else
    say "FAIL  $name"
    grep -E '^\[  FAILED  \]|Failure|error' "$log" | head -40 | sed 's/^/        /'
    failed+=("$name")
  fi
}
mapfile -t suites < <(find "$build" -maxdepth 1 -name '*_test*.exe' | sort)
((${#suites[@]})) || { echo "no test suites were built in $build" >&2; exit 1; }
say "running ${#suites[@]} suites under Wine"
for s in "${suites[@]}"; do run_suite "$s"; done

# --- nurvela-cmd.exe on a non-ASCII data folder -------------------------------
# Against the Linux build's loopback HTTPS server (scripts/setup.sh builds it).
loopback=$root/build/nurvela_loopback_server
[ -x "$loopback" ] || nice cmake --build "$root/build" --target nurvela_loopback_server >/dev/null
say "nurvela-cmd.exe under Wine: sync, read, cache, list and clear in a non-ASCII data folder"
if NURVELA_WINE=$wine NURVELA_CMD_EXE=$build/nurvela-cmd.exe NURVELA_LOOPBACK=$loopback \
  node --test --test-concurrency=1 --test-reporter=spec tests/windows/ >"$cache/log-nurvela-cmd.txt" 2>&1; then
  say "PASS  nurvela-cmd.exe ($(grep -cE '^\s+✔' "$cache/log-nurvela-cmd.txt") checks)"
else
  say "FAIL  nurvela-cmd.exe"
  sed 's/^/        /' "$cache/log-nurvela-cmd.txt" | tail -60
  failed+=(nurvela-cmd.exe)
fi

if ((${#failed[@]})); then
  say "failed under Wine: ${failed[*]}"
  exit 1
fi
say "all passed under Wine"
