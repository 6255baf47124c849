#!/usr/bin/env bash
# The public lobby on this machine, as a server runs it: a PostgreSQL cluster, two skarnid-lobby
# processes on it, and nginx in front with TLS (a test authority and a certificate for localhost /
# 127.0.0.1 that this script makes), all in one folder of their own.
#
#   scripts/lobby-stack.sh start [options]   starts everything, prints the addresses, returns
#   scripts/lobby-stack.sh stop [--dir DIR]  stops what start started in DIR
#   scripts/lobby-stack.sh run [options]     start, then stop on Ctrl-C
#   scripts/lobby-stack.sh db-stop|db-start|db-restart [--dir DIR]   PostgreSQL alone ("-m fast")
#   scripts/lobby-stack.sh sql --query "SELECT ..." [--dir DIR]        one query, rows as text
# Options: --dir DIR (default build/lobby-stack), --https-port N (8443), --http-port N (8080),
#          --lobby-ports "A B" (8181 8182), --lobby FILE (build/dist/skarnid-lobby), --stages DIR
#          (build/dist), --notice FILE.
# The game: URL=https://127.0.0.1:8443/skarnid/online/ with SKARNID_CA_FILE=DIR/tls/ca.pem (a real
# deployment has a certificate the system trusts and needs no such variable).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"

action="${1:-}"
[ $# -gt 0 ] && shift
DIR="$ROOT/build/lobby-stack" HTTPS_PORT=8443 HTTP_PORT=8080 LOBBY_PORTS="8181 8182"
LOBBY="$ROOT/build/dist/skarnid-lobby" STAGES="$ROOT/build/dist" NOTICE="" QUERY=""
while [ $# -gt 0 ]; do
  case "$1" in
    --dir) DIR="$2" ;;
    --https-port) HTTPS_PORT="$2" ;;
    --http-port) HTTP_PORT="$2" ;;
    --lobby-ports) LOBBY_PORTS="$2" ;;
    --lobby) LOBBY="$2" ;;
    --stages) STAGES="$2" ;;
    --notice) NOTICE="$2" ;;
    --query) QUERY="$2" ;;
    *) echo "lobby-stack: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
mkdir -p "$DIR"
DIR="$(cd "$DIR" && pwd)"

PGBIN=""
for v in /usr/lib/postgresql/*/bin; do [ -x "$v/initdb" ] && PGBIN="$v/"; done
NGINX="$(command -v nginx || echo /usr/sbin/nginx)"
AS=()   # PostgreSQL refuses to run as root: its cluster belongs to the postgres user then
[ "$(id -u)" = 0 ] && AS=(runuser -u postgres --)

make_certificates() {
  local t="$DIR/tls"
  [ -f "$t/server.pem" ] && return
  mkdir -p "$t"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 3650 -subj "/CN=Skarnid test authority" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$t/ca.key" -out "$t/ca.pem" 2>/dev/null
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=localhost" \
    -keyout "$t/server.key" -out "$t/server.csr" 2>/dev/null
  printf 'subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
    >"$t/server.ext"
  openssl x509 -req -in "$t/server.csr" -CA "$t/ca.pem" -CAkey "$t/ca.key" -CAcreateserial -days 825 \
    -extfile "$t/server.ext" -out "$t/server.pem" 2>/dev/null
  chmod 600 "$t/ca.key" "$t/server.key"
}

start_postgres() {
  local pg="$DIR/pg"
  mkdir -p "$pg"
  [ ${#AS[@]} -gt 0 ] && chown postgres: "$pg"
  if [ ! -f "$pg/data/PG_VERSION" ]; then
    "${AS[@]}" "${PGBIN}initdb" -D "$pg/data" -A trust -U lobby -E UTF8 --no-sync >"$DIR/pg-init.log"
  fi
  # In the cluster's own settings, so that a restart (db-restart) keeps them.
  if ! grep -q unix_socket_directories "$pg/data/postgresql.auto.conf"; then
    printf "listen_addresses = ''\nunix_socket_directories = '%s'\nmax_connections = 60\n" "$pg" |
      "${AS[@]}" tee -a "$pg/data/postgresql.auto.conf" >/dev/null
  fi
  "${AS[@]}" "${PGBIN}pg_ctl" -D "$pg/data" -l "$pg/log" -w -t 30 start >/dev/null
  "${AS[@]}" "${PGBIN}psql" -h "$pg" -U lobby -d postgres -tAc "SELECT 1 FROM pg_database WHERE datname='skarnid'" |
    grep -q 1 || "${AS[@]}" "${PGBIN}createdb" -h "$pg" -U lobby skarnid
}

wait_for() {   # URL, what
  for _ in $(seq 100); do
    curl -s -o /dev/null --cacert "$DIR/tls/ca.pem" "$1" && return 0
    sleep 0.1
  done
  echo "lobby-stack: $2 did not start (logs in $DIR)" >&2
  return 1
}

start_lobbies() {
  local n=0 p args=()
  [ -n "$NOTICE" ] && args=(--notice "$NOTICE")
  for p in $LOBBY_PORTS; do
    n=$((n + 1))
    SKARNID_LOBBY_POSTGRES="host=$DIR/pg user=lobby dbname=skarnid" \
      setsid "$LOBBY" --bind 127.0.0.1 --port "$p" --trusted-proxy 127.0.0.1 --stages "$STAGES" "${args[@]}" \
      >"$DIR/lobby-$n.log" 2>&1 </dev/null &
    echo $! >"$DIR/lobby-$n.pid"
    wait_for "http://127.0.0.1:$p/skarnid/online/index.php" "lobby $n"
  done
}

start_nginx() {
  local upstreams="" p
  for p in $LOBBY_PORTS; do upstreams+="server 127.0.0.1:$p max_fails=3 fail_timeout=5s; "; done
  mkdir -p "$DIR/nginx-tmp"
  chmod 1777 "$DIR/nginx-tmp"
  sed -e "s|@HTTPS_PORT@|$HTTPS_PORT|g" -e "s|@HTTP_PORT@|$HTTP_PORT|g" -e "s|@LOBBIES@|$upstreams|" \
    -e "s|@CERT@|$DIR/tls/server.pem|" -e "s|@KEY@|$DIR/tls/server.key|" -e "s|@SERVER_NAME@|localhost|g" \
    -e "s|@CONF_DIR@|$DIR|g" "$ROOT/deploy/nginx/skarnid-lobby.conf" >"$DIR/skarnid-lobby.conf"
  cp "$ROOT/deploy/nginx/skarnid-lobby-proxy.conf" "$DIR/"
  sed -e "s|@DIR@|$DIR|g" "$ROOT/deploy/nginx/stack-nginx.conf" >"$DIR/nginx.conf"
  "$NGINX" -q -p "$DIR" -c "$DIR/nginx.conf" -e "$DIR/nginx-error.log"
  wait_for "https://127.0.0.1:$HTTPS_PORT/skarnid/online/index.php" "nginx"
}

stop_all() {
  [ -f "$DIR/nginx.pid" ] && kill "$(cat "$DIR/nginx.pid")" 2>/dev/null || true
  local f
  for f in "$DIR"/lobby-*.pid; do
    [ -f "$f" ] || continue
    kill "$(cat "$f")" 2>/dev/null || true
    rm -f "$f"
  done
  if [ -f "$DIR/pg/data/postmaster.pid" ]; then
    "${AS[@]}" "${PGBIN}pg_ctl" -D "$DIR/pg/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -f "$DIR/nginx.pid"
}

case "$action" in
  start | run)
    [ -x "$LOBBY" ] || { echo "lobby-stack: no $LOBBY (build first: scripts/setup.sh)" >&2; exit 1; }
    command -v "$NGINX" >/dev/null || [ -x "$NGINX" ] || { echo "lobby-stack: nginx is not installed" >&2; exit 1; }
    make_certificates
    start_postgres
    start_lobbies || { stop_all; exit 1; }
    start_nginx || { stop_all; exit 1; }
    echo "lobby stack in $DIR"
    echo "  game URL:  https://127.0.0.1:$HTTPS_PORT/skarnid/online/   (SKARNID_CA_FILE=$DIR/tls/ca.pem)"
    echo "  plain:     http://127.0.0.1:$HTTP_PORT/skarnid/online/   (scripts only)"
    echo "  lobbies:   $LOBBY_PORTS on PostgreSQL at $DIR/pg"
    if [ "$action" = run ]; then
      trap 'stop_all; exit 0' INT TERM
      while sleep 3600; do :; done
    fi
    ;;
  stop) stop_all ;;
  db-stop) "${AS[@]}" "${PGBIN}pg_ctl" -D "$DIR/pg/data" -m fast -w stop >/dev/null ;;
  db-start) "${AS[@]}" "${PGBIN}pg_ctl" -D "$DIR/pg/data" -l "$DIR/pg/log" -w -t 30 start >/dev/null ;;
  db-restart) "${AS[@]}" "${PGBIN}pg_ctl" -D "$DIR/pg/data" -l "$DIR/pg/log" -m fast -w -t 30 restart >/dev/null ;;
  sql) "${AS[@]}" "${PGBIN}psql" -h "$DIR/pg" -U lobby -d skarnid -tA -F ' ' -c "$QUERY" ;;
  *) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac
