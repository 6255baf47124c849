#!/usr/bin/env bash
# Flies the shipped stages with the autopilot, headless, and prints a table of clears, ships lost
# and time per stage (docs/autopilot.md keeps the latest table):
#   scripts/autopilot-campaign.sh [--seeds N] [--first N] [--step MS] [--cheats] [--carry] [--jobs N] [--keep DIR]
#                                 [--dist DIR] [STAGE...]
# Defaults: seeds 1-5 (--first sets the first seed), 15 ms frames (the game's own), no cheats,
# two flights at a time, every stage folder of the program folder's Mapas in level order. With
# --cheats the ship is invulnerable and fully armed (typed cheat words). The program folder is
# build/dist, or the one --dist names (a copy, so that a build can go on meanwhile). Each flight
# runs in a folder of its own under a temporary folder, removed at the end unless --keep names a
# folder to keep them in (each with its trace, flight.trace), and draws no frame (--draw shots
# without screenshots: play is the same, about ten times faster). It prints a line per flight (how
# it ended; the second, the ship's world x and the cause of each ship lost), then the table and
# where ships are lost. With --carry the stages are flown as a campaign is played: each seed's
# flights one after the other in level order, a stage's flight starting with the weapons, options,
# shield and bar the same seed's flight of the stage before ended with (--ship; the lives are a
# fresh ship's, the first stage starts with a fresh ship).
set -euo pipefail
cd "$(dirname "$0")/.."
dist="$(pwd)/build/dist"
seeds=5 first=1 step=15 cheats=0 carry=0 jobs=2 keep= stages=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seeds) seeds="$2"; shift 2 ;;
    --first) first="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    --dist) dist="$(cd "$2" && pwd)"; shift 2 ;;
    --step) step="$2"; shift 2 ;;
    --cheats) cheats=1; shift ;;
    --carry) carry=1; shift ;;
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
if [ -n "$keep" ]; then
  mkdir -p "$keep"; work="$(cd "$keep" && pwd)"
else
  work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
fi

fly() {  # stage seed [ship] -> a line "stage seed cleared lost seconds corehits" in $work/STAGE-SEED.res
  local stage="$1" seed="$2" ship="${3:-}" dir="$work/$1-$2"
  rm -rf "$dir"; mkdir -p "$dir"
  for f in "$dist"/*; do ln -s "$f" "$dir/$(basename "$f")"; done
  printf '[Perfil]\r\nNombre=piloto\r\n[Pantalla]\r\nPantallaCompleta=0\r\n' > "$dir/Skarnid Online.ini"
  local frames=$(( ($(ini "$stage" Tiempo) + 60) * 1000 / step ))
  local args=(--root "$dir" --fixed-step "$step" --seed "$seed" --frames "$frames" --trace "$dir/flight.trace"
              --play-stage "$stage" --autopilot --draw shots)
  [ -z "$ship" ] || args+=(--ship "$ship")
  if [ "$cheats" = 1 ]; then
    printf 'at 6 text "inmortal"\nat 7 key PRESS Return\nat 9 text "arsenal"\nat 10 key PRESS Return\n' > "$dir/cheats.script"
    args+=(--script "$dir/cheats.script")
  fi
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
    "$dist/SkarnidOnline" "${args[@]}" > "$dir/out.log" 2>&1 || true
  local t="$dir/flight.trace" clear lost hits end
  clear=$(grep -m1 '"step":"stage_clear"' "$t" | sed 's/{"frame":\([0-9]*\).*/\1/' || true)
  lost=$(grep -c '"event":"ship_destroyed"' "$t" || true)
  hits=$(grep -c '"event":"core_hit"' "$t" || true)
  end=$(grep -m1 '"event":"autopilot_end"' "$t" | sed 's/{"frame":\([0-9]*\).*/\1/' || true)
  echo "$stage $seed $([ -n "$clear" ] && echo 1 || echo 0) $lost $(( ${clear:-0} * step / 1000 )) $hits" > "$dir.res"
  # The world x of each ship lost, for the histogram.
  grep '"event":"ship_destroyed"' "$t" | sed 's/.*"x":\(-*[0-9]*\).*/\1/' > "$dir.lost" || true
  # How the flight ended, and for each ship lost: the flight's second, the ship's world x (how far
  # into the stage) and the cause.
  {
    printf '%-12s seed %-2s ' "$stage" "$seed"
    if [ -n "$clear" ]; then printf 'cleared at %4d s' $(( clear * step / 1000 ))
    elif grep -q '"step":"time_over"' "$t"; then printf 'time over        '
    elif [ -n "$end" ]; then printf 'game over at %4d s' $(( end * step / 1000 ))
    else printf 'did not end      '; fi
    printf ', %d ships lost' "$lost"
    grep '"event":"ship_destroyed"' "$t" |
      sed 's/{"frame":\([0-9]*\).*"x":\(-*[0-9]*\).*"cause":"\([^"]*\)".*/\1 \2 \3/' |
      awk -v st="$step" '{ printf "%s %d s x %d %s", (NR == 1 ? ":" : ","), $1 * st / 1000, $2, $3 }' || true
    echo
  } > "$dir.line"
}

# A seed's campaign: each stage's flight with the ship the flight of the stage before ended with.
campaign() {
  local seed="$1" ship= stage
  for stage in "${stages[@]}"; do
    fly "$stage" "$seed" "$ship"
    ship=$(grep -m1 '"event":"autopilot_end"' "$work/$stage-$seed/flight.trace" | sed -n 's/.*"ship":"\([^"]*\)".*/\1/p' || true)
  done
}
if [ "$carry" = 1 ]; then
  for seed in $(seq "$first" $(( first + seeds - 1 ))); do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    campaign "$seed" &
  done
else
  for stage in "${stages[@]}"; do
    for seed in $(seq "$first" $(( first + seeds - 1 ))); do
      while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
      fly "$stage" "$seed" &
    done
  done
fi
wait

for stage in "${stages[@]}"; do cat "$work/$stage"-*.line; done
echo
printf '%-12s %5s %8s %10s %12s %10s\n' stage level cleared "ships lost" "clear time" "core hits"
for stage in "${stages[@]}"; do
  cat "$work/$stage"-*.res | awk -v s="$stage" -v l="$(ini "$stage" Nivel)" -v n="$seeds" '
    { c += $3; lost += $4; hits += $6; if ($3) { t += $5 } }
    END { printf "%-12s %5s %5d/%-2d %10.1f %11s %10.0f\n", s, l, c, n, lost / n,
          c ? sprintf("%.0f s", t / c) : "-", hits / n }'
done
echo "($seeds seeds from $first, $step ms frames$([ "$cheats" = 1 ] && echo ', inmortal + arsenal')$([ "$carry" = 1 ] && echo ', weapons carried from the stage before'); ships lost and core hits per flight, clear time of the cleared flights)"
# Where ships are lost: per stage, the flights that lost a ship in each place 400 px wide, the
# places 200 px apart (so that a boss's fight is not split in two); a place where more than half
# of the flights do is marked with *.
echo
echo "where ships are lost (flights losing a ship at world x X to X+399, X every 200 px; * more than half):"
for stage in "${stages[@]}"; do
  for f in "$work/$stage"-*.lost; do awk '{ b = int($1 / 200); print b; print b - 1 }' "$f" | sort -un; done |
    sort -n | uniq -c | awk -v s="$stage" -v n="$seeds" '
      { line = line sprintf(" %d:%d%s", $2 * 200, $1, 2 * $1 > n ? "*" : "") }
      END { printf "%-12s%s\n", s, line == "" ? " -" : line }'
done
