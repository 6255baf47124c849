#!/usr/bin/env bash
# What four long replays being verified cost a password change, a registration and an honest
# upload: bench/proof_load against a lobby of its own (the built one), then again with a verifier
# that spends all the CPU time it is given (as the longest replay a stage allows would, for the
# verifier's whole CPU budget), or against the lobby or front of the URL given. Figures only.
# Usage: scripts/bench-proofs.sh [http://HOST:PORT/skarnid/online/]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build/release --target proof_load skarnid-lobby SkarnidOnline >/dev/null
if [ $# -gt 0 ]; then
  exec build/release/bench/proof_load --url "$1"
fi
echo "=== the game as the verifier"
build/release/bench/proof_load
burn=$(mktemp -d)
trap 'rm -rf "$burn"' EXIT
chmod 755 "$burn"
printf '#!/bin/sh\nwhile :; do :; done\n' > "$burn/burn"
chmod 755 "$burn/burn"
echo
echo "=== a verifier that spends all its CPU time"
build/release/bench/proof_load --verifier "$burn/burn"
