#!/usr/bin/env bash
# Frame cost of the game on a real X desktop without a GPU: Xvfb 1280x800 with openbox, the game at
# full screen, and beside each figure the same figure for bench/bare_present, a bare SDL program
# that only presents a scaled 720x480 picture every 15 ms (the floor every frame pays).
#
# Prints, for the menu left idle, the room left idle and a stage flown by the autopilot, the CPU
# time the process used (all its threads, user + system, from /proc/PID/stat) as a percentage of
# one core over the measured seconds, its thread count, its resident memory (VmRSS) at the end and
# whether an OpenGL driver is loaded in it. CPU time, not wall-clock time, so other work on the machine changes the figures little.
# Figures only: nothing passes or fails here.
#
#   scripts/bench-frame-cost.sh [BUILD_DIR]      (default build/release; the game is in its dist)
#
# Environment: DISPLAY_NUMBER (default 30), SECONDS_MEASURED (20), REPEAT (3 runs of each),
# STAGE (the stage flown, default Orbita), SDL_RENDER_DRIVER (forces a renderer on both programs),
# SDL_AUDIODRIVER (default dummy), SCENES (default "bare bare-sw menu room stage"; bare is SDL's own
# choice of renderer, bare-sw the software renderer the game takes without a GPU).
set -u
cd "$(dirname "$0")/.."
BUILD=${1:-build/release}
DIST=$(sed -n 's/^SKARNID_DIST_DIR:[A-Z]*=//p' "$BUILD/CMakeCache.txt" 2>/dev/null)
DIST=${DIST:-build/dist}
BARE="$BUILD/bench/bare_present"
DISPLAY_NUMBER=${DISPLAY_NUMBER:-30}
MEASURED=${SECONDS_MEASURED:-20}
REPEAT=${REPEAT:-3}
STAGE=${STAGE:-Orbita}
SCENES=${SCENES:-bare bare-sw menu room stage}
for f in "$DIST/SkarnidOnline" "$BARE"; do
  [[ -x $f ]] || { echo "missing $f: build first (cmake --build $BUILD)" >&2; exit 1; }
done
for p in Xvfb openbox; do command -v $p >/dev/null || { echo "missing $p (scripts/setup.sh installs it)" >&2; exit 1; }; done

WORK=$(mktemp -d /tmp/frame-cost.XXXXXX)
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

export DISPLAY=:$DISPLAY_NUMBER
# Xvfb has no sound card: the dummy audio device plays (and decodes) the music as a real one would,
# and no start-up notice about the sound waits in front of the menu.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$DISPLAY_NUMBER ]] && break; sleep 0.1; done
openbox >"$WORK/openbox.log" 2>&1 &
PIDS+=($!)
sleep 1

TICKS=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }
rss_mb() { awk '/^VmRSS/ {printf "%.0f", $2 / 1024}' "/proc/$1/status" 2>/dev/null; }
threads() { awk '/^Threads/ {print $2}' "/proc/$1/status" 2>/dev/null; }
# Whether the process has an OpenGL driver loaded (Mesa's llvmpipe draws with it without a GPU).
gl_loaded() { grep -q -E '_dri\.so|libLLVM' "/proc/$1/maps" 2>/dev/null && echo yes || echo no; }

# measure PID WARMUP: waits WARMUP seconds, then measures for MEASURED seconds; prints
# "cpu% rss threads gl".
measure() {
  local pid=$1 warmup=$2
  sleep "$warmup"
  local t0 c0 t1 c1
  t0=$(date +%s.%N); c0=$(cpu_ticks "$pid")
  sleep "$MEASURED"
  t1=$(date +%s.%N); c1=$(cpu_ticks "$pid")
  if [[ -z $c0 || -z $c1 ]]; then echo "ended-early - - -"; return; fi
  echo "$(awk -v a="$c0" -v b="$c1" -v s="$t0" -v e="$t1" -v hz="$TICKS" 'BEGIN {printf "%.1f", (b - a) / hz / (e - s) * 100}') $(rss_mb "$pid") $(threads "$pid") $(gl_loaded "$pid")"
}

# A fresh copy of the program folder at full screen, wide, with a profile (no first-start window).
game_folder() {
  local dir="$WORK/game"
  rm -rf "$dir"
  cp -r "$DIST" "$dir"
  printf '[Pantalla]\r\nPantallaCompleta=1\r\nPanoramico=1\r\n[Perfil]\r\nNombre=pilot\r\nSubirOffline=0\r\n' \
    >"$dir/Skarnid Online.ini"
  echo "$dir"
}

run_scene() {
  local scene=$1 dir pid warmup args=()
  case $scene in
    bare)   # SDL's own choice of renderer (OpenGL, on Mesa's llvmpipe without a GPU)
      "$BARE" --fullscreen --seconds $((MEASURED + 8)) >"$WORK/bare.log" 2>&1 &
      pid=$!; warmup=3 ;;
    bare-sw)   # the software renderer drawing into the window's X11 image, as the game without a GPU
      SDL_FRAMEBUFFER_ACCELERATION=0 "$BARE" --fullscreen --seconds $((MEASURED + 8)) --renderer software \
        >"$WORK/bare-sw.log" 2>&1 &
      pid=$!; warmup=3 ;;
    menu)
      # The items show from the skin's menu time; the demo would start after 30 s without a key.
      dir=$(game_folder)
      "$dir/SkarnidOnline" --root "$dir" >"$WORK/game.log" 2>&1 &
      pid=$!; warmup=7 ;;
    room)
      dir=$(game_folder)
      printf 'at 500 key PRESS Space\n' >"$WORK/room.script"   # play offline: the room
      "$dir/SkarnidOnline" --root "$dir" --script "$WORK/room.script" >"$WORK/game.log" 2>&1 &
      pid=$!; warmup=12 ;;
    stage)
      dir=$(game_folder)
      "$dir/SkarnidOnline" --root "$dir" --play-stage "$STAGE" --autopilot >"$WORK/game.log" 2>&1 &
      pid=$!; warmup=5 ;;
  esac
  PIDS+=("$pid")
  local figures
  figures=$(measure "$pid" "$warmup")
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  echo "$figures"
}

echo "Frame cost at full screen 1280x800 on $DISPLAY (Xvfb + openbox, no GPU), ${MEASURED} s measured per run," \
     "$REPEAT runs each; CPU = process CPU time (all threads) in % of one core; RSS at the end of the run."
echo "SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER:-(unset: the game chooses)}  cores: $(nproc)  load: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-8s %-4s %8s %8s %8s %8s\n' scene run "cpu%" "rss MB" threads "GL lib"
for scene in $SCENES; do
  for run in $(seq "$REPEAT"); do
    read -r cpu rss thr gl <<<"$(run_scene "$scene")"
    printf '%-8s %-4s %8s %8s %8s %8s\n' "$scene" "$run" "$cpu" "$rss" "$thr" "$gl"
  done
done
for f in "$WORK"/bare*.log; do [[ -e $f ]] && echo "$(basename "$f" .log): $(grep -h "^renderer" "$f")"; done
