#!/usr/bin/env bash
# Builds everything, lays the program folder out in build/dist and starts the game there.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cd build/dist
exec ./SkarnidOnline "$@"
