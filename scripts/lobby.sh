#!/usr/bin/env bash
# Builds (installing missing packages first) and starts the reference lobby on this machine:
#   scripts/lobby.sh [skarnid-lobby options]     e.g. --port 8080 --db skarnid-lobby.db
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >/dev/null
# Records are kept for the stages of the built program folder.
exec build/dist/skarnid-lobby --stages build/dist "$@"
