#!/usr/bin/env bash
# Figures for the public lobby (printed, never pass/fail): the front of scripts/lobby-stack.sh
# (nginx + TLS + two lobbies on PostgreSQL), then one skarnid-lobby alone on SQLite:
#   - a normal request's latency while 500 idle and 32 slowly dripping connections are open;
#   - each lobby's resident memory after 1,000 password checks and after a 300 MB chunked body;
#   - the mix of 200 clients (85 % games scripts, 15 % record uploads of a stage the lobby keeps,
#     every one written: the plays on the records page are counted after the run), requests/s,
#     p50/p99: as the game makes its requests (kept-alive connections, TLS sessions resumed) and
#     with a new connection and full handshake per request, each closed-loop and at a fixed rate;
#     then the goals through the front: games scripts p99 <= 200 ms, uploads p99 <= 500 ms;
#   - (alone) how long SIGTERM takes while clients drip.
# Usage: scripts/bench-lobby.sh [SECONDS_OF_MIX (20)] [PASSWORD_CHECKS (1000)] [RATE (200)]
# The uploads name the stage $STAGE (default Orbita) of build/dist/Mapas.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
MIX_SECONDS="${1:-20}" CHECKS="${2:-1000}" RATE="${3:-200}" STAGE="${STAGE:-Orbita}"
LOAD="$ROOT/build/release/bench/lobby_load"
LOBBY="$ROOT/build/dist/skarnid-lobby"
[ -x "$LOAD" ] && [ -x "$LOBBY" ] || { echo "build first: cmake --build build/release --target lobby_load skarnid-lobby" >&2; exit 1; }
WORK="$(mktemp -d /tmp/skarnid-bench-lobby.XXXXXX)"
chmod 755 "$WORK"   # PostgreSQL runs as its own user when this is root
HTTPS=28443 HTTP=28080 LOBBIES="28181 28182" ALONE=28190
alone_pid=""
cleanup() {
  [ -n "$alone_pid" ] && kill "$alone_pid" 2>/dev/null || true
  "$ROOT/scripts/lobby-stack.sh" stop --dir "$WORK/stack" >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

rss() {   # the resident memory of each process given
  local p
  for p in "$@"; do printf '  pid %s: %s MB\n' "$p" "$(awk '/VmRSS/ { printf "%.1f", $2 / 1024 }' /proc/"$p"/status)"; done
}

echo "== the front: nginx (TLS) + 2 lobbies on PostgreSQL"
"$ROOT/scripts/lobby-stack.sh" start --dir "$WORK/stack" --https-port $HTTPS --http-port $HTTP \
  --lobby-ports "$LOBBIES" >/dev/null
export SKARNID_CA_FILE="$WORK/stack/tls/ca.pem"
FRONT="https://127.0.0.1:$HTTPS/skarnid/online/"
pids=$(cat "$WORK"/stack/lobby-*.pid)
echo "-- latency with 500 idle + 32 dripping connections (on the front's port $HTTP)"
"$LOAD" slow "$FRONT" $HTTP 500 32
echo "-- memory of each lobby: at start"
rss $pids
"$LOAD" checks "$FRONT" "$CHECKS"
echo "-- after $CHECKS password checks"
rss $pids
"$LOAD" chunked "$FRONT" 300
echo "-- after a 300 MB chunked body"
rss $pids
mix() {   # URL, connections (game|new), rate (0: closed loop)
  "$LOAD" mix "$1" 200 "$MIX_SECONDS" 15 "$ROOT/build/dist" "$STAGE" "$2" "$3" | tee -a "$WORK/mix.out"
}
: >"$WORK/mix.out"
for connections in game new; do
  for rate in 0 "$RATE"; do
    echo "-- the mix: 200 clients, 15 % record uploads, ${MIX_SECONDS} s"
    mix "$FRONT" $connections $rate
  done
done
echo "-- the goals through the front, 200 clients as the game (p99): games scripts <= 200 ms, uploads <= 500 ms"
awk '/clients,/ {
       what = ($3 == "kept-alive") ? "as the game" : "new connections"
       rate = ($0 ~ /fixed rate/) ? "fixed rate" : "closed loop"
     }
     /games scripts|record uploads/ { printf "  %-16s %-12s %-15s p99 %s ms\n", what, rate, $1 " " $2, $(NF - 3) }' \
  "$WORK/mix.out"
"$ROOT/scripts/lobby-stack.sh" stop --dir "$WORK/stack" >/dev/null

echo
echo "== one skarnid-lobby alone on SQLite"
setsid "$LOBBY" --port $ALONE --db "$WORK/alone.db" --stages "$ROOT/build/dist" >"$WORK/alone.log" 2>&1 </dev/null &
alone_pid=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$ALONE/skarnid/online/index.php" && break; sleep 0.1; done
ALONE_URL="http://127.0.0.1:$ALONE/skarnid/online/"
echo "-- latency with 500 idle + 32 dripping connections"
"$LOAD" slow "$ALONE_URL" $ALONE 500 32
echo "-- memory: at start"
rss $alone_pid
"$LOAD" checks "$ALONE_URL" "$CHECKS"
echo "-- after $CHECKS password checks"
rss $alone_pid
"$LOAD" chunked "$ALONE_URL" 300
echo "-- after a 300 MB chunked body"
rss $alone_pid
for connections in game new; do
  echo "-- the mix: 200 clients, 15 % record uploads, ${MIX_SECONDS} s"
  mix "$ALONE_URL" $connections 0
done
echo "-- SIGTERM while 500 idle + 32 dripping connections are open"
"$LOAD" slow "$ALONE_URL" $ALONE 500 32 >/dev/null &
load_pid=$!
sleep 2
start=$(date +%s%N)
kill -TERM "$alone_pid"
wait "$alone_pid" 2>/dev/null || true
echo "  the lobby ended $(( ($(date +%s%N) - start) / 1000000 )) ms after SIGTERM"
alone_pid=""
wait "$load_pid" 2>/dev/null || true
