#!/usr/bin/env bash
# Installs the Debian packages the build needs (only the missing ones), then configures and builds.
# Usage: scripts/setup.sh            -> Release build in build/release, program folder build/dist
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-net-dev
  libfontconfig-dev fonts-dejavu-core libimgui-dev libstb-dev libcurl4-openssl-dev libssl-dev
  libgtest-dev libbenchmark-dev zlib1g-dev libcairo2-dev lame libminiupnpc-dev libnatpmp-dev
  libcpp-httplib-dev libsqlite3-dev libpq-dev postgresql xvfb openbox xdotool
  libargon2-dev libwebkit2gtk-4.1-dev ccache nginx)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "== installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

JOBS=$(nproc)
# Compiled through ccache, with paths relative to the checkout (a fresh clone reuses the cache).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKARNID_DIST_DIR="$PWD/build/dist" \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build/release -j "$JOBS"
