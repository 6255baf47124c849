#!/usr/bin/env bash
# Builds everything, lays the program folder out in build/dist and starts the game there.
#   ./run.sh [game options]   build and play
#   ./run.sh --install        build, then add the game and the editor to the desktop's menu
#                             (scripts/install-desktop.sh)
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
if [ "${1:-}" = "--install" ]; then
  exec scripts/install-desktop.sh build/dist
fi
cd build/dist
exec ./SkarnidOnline "$@"
