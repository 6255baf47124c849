#!/usr/bin/env bash
# Flies the shipped stages with the autopilot, headless, and prints a table of clears, ships lost
# and time per stage (docs/autopilot.md keeps the latest table):
#   scripts/autopilot-campaign.sh [--seeds N] [--step MS] [--cheats] [--jobs N] [STAGE...]
# Defaults: seeds 1-5, 15 ms frames (the game's own), no cheats, two flights at a time, every
# stage folder of build/dist/Mapas in level order. With --cheats the ship is invulnerable and
# fully armed (typed cheat words) and the table also counts the hits on boss cores. Each flight
# runs in a program folder of its own under a temporary folder, removed at the end, and draws no
# frame (--draw shots without screenshots: play is the same, about ten times faster).
set -euo pipefail
cd "$(dirname "$0")/.."
dist="$(pwd)/build/dist"
seeds=5 step=15 cheats=0 jobs=2 stages=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seeds) seeds="$2"; shift 2 ;;
    --step) step="$2"; shift 2 ;;
    --cheats) cheats=1; shift ;;
    --jobs) jobs="$2"; shift 2 ;;
    -*) echo "autopilot-campaign: unknown option $1" >&2; exit 2 ;;
    *) stages+=("$1"); shift ;;
  esac
done
[ -x "$dist/SkarnidOnline" ] || { echo "autopilot-campaign: build first ($dist/SkarnidOnline)" >&2; exit 1; }
ini() { tr -d '\r' < "$dist/Mapas/$1/Config.ini" | sed -n "s/^$2=//p" | head -1; }
if [ ${#stages[@]} -eq 0 ]; then
  mapfile -t stages < <(for d in "$dist"/Mapas/*/; do s=$(basename "$d"); echo "$(ini "$s" Nivel) $s"; done | sort -n | cut -d' ' -f2)
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fly() {  # stage seed -> a line "stage seed cleared lost seconds corehits" in $work/STAGE-SEED.res
  local stage="$1" seed="$2" dir="$work/$1-$2"
  mkdir -p "$dir"
  for f in "$dist"/*; do ln -s "$f" "$dir/$(basename "$f")"; done
  printf '[Perfil]\r\nNombre=piloto\r\n[Pantalla]\r\nPantallaCompleta=0\r\n' > "$dir/Skarnid Online.ini"
  local frames=$(( ($(ini "$stage" Tiempo) + 60) * 1000 / step ))
  local args=(--root "$dir" --fixed-step "$step" --seed "$seed" --frames "$frames" --trace "$dir/flight.trace"
              --play-stage "$stage" --autopilot --draw shots)
  if [ "$cheats" = 1 ]; then
    printf 'at 6 text "inmortal"\nat 7 key PRESS Return\nat 9 text "arsenal"\nat 10 key PRESS Return\n' > "$dir/cheats.script"
    args+=(--script "$dir/cheats.script")
  fi
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
    "$dist/SkarnidOnline" "${args[@]}" > "$dir/out.log" 2>&1 || true
  local t="$dir/flight.trace" clear lost hits
  clear=$(grep -m1 '"step":"stage_clear"' "$t" | sed 's/{"frame":\([0-9]*\).*/\1/' || true)
  lost=$(grep -c '"event":"ship_destroyed"' "$t" || true)
  hits=$(grep -c '"event":"core_hit"' "$t" || true)
  echo "$stage $seed $([ -n "$clear" ] && echo 1 || echo 0) $lost $(( ${clear:-0} * step / 1000 )) $hits" > "$dir.res"
}

for stage in "${stages[@]}"; do
  for seed in $(seq 1 "$seeds"); do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    fly "$stage" "$seed" &
  done
done
wait

printf '%-12s %5s %8s %10s %12s %10s\n' stage level cleared "ships lost" "clear time" "core hits"
for stage in "${stages[@]}"; do
  cat "$work/$stage"-*.res | awk -v s="$stage" -v l="$(ini "$stage" Nivel)" -v n="$seeds" '
    { c += $3; lost += $4; hits += $6; if ($3) { t += $5 } }
    END { printf "%-12s %5s %5d/%-2d %10.1f %11s %10.0f\n", s, l, c, n, lost / n,
          c ? sprintf("%.0f s", t / c) : "-", hits / n }'
done
echo "($seeds seeds, $step ms frames$([ "$cheats" = 1 ] && echo ', inmortal + arsenal'); ships lost and core hits per flight, clear time of the cleared flights)"
