#!/usr/bin/env bash
# Builds, then runs every test headless: the Release suites (unit and end-to-end), the unit
# suites again under AddressSanitizer and UndefinedBehaviorSanitizer, the editor's end-to-end
# suites with the editor sanitized likewise, the fuzzers for a
# bounded time, and the benchmarks (figures printed, never pass/fail; SKARNID_BENCH=0 skips them).
# Each step prints the seconds it took.
set -uo pipefail
cd "$(dirname "$0")"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
JOBS=$(nproc)
failed=()

started=$SECONDS
step() {
  echo "   ($((SECONDS - started)) s)"
  started=$SECONDS
  echo; echo "== $*"
}

# Every tree compiles through ccache (scripts/setup.sh installs it), with paths relative to the
# checkout, so a fresh clone elsewhere still finds the cached objects.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

echo "== set-up and Release build"
scripts/setup.sh || { echo "SUMMARY: FAILED (build)"; exit 1; }

step "Release test suites"
ctest --test-dir build/release --output-on-failure -j "$JOBS" || failed+=("release suites")

step "unit suites under ASan + UBSan"
# Debug sanitizes; -O1 keeps every check and runs the suites several times faster than -O0.
# fontconfig's own fonts live until exit; the full unwinder lets the suppressions see its frames.
# The enemy suites read the shipped enemy data that the Release build laid out in build/dist.
if cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
         -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DSKARNID_PROGRAMS=ON -DSKARNID_ASSETS=OFF \
         -DSKARNID_DIST_DIR="$PWD/build/dist" -DSKARNID_EDITOR_DIR="$PWD/build/asan/editor" "${LAUNCHER[@]}" >/dev/null &&
   cmake --build build/asan -j "$JOBS" --target core_tests stageformat_tests platform_tests game_tests editor_tests lobby_tests; then
  # The lobby's load test measures the Release build only (a sanitized server is far slower).
  GTEST_FILTER='-LobbyLoad.*' LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" ASAN_OPTIONS=fast_unwind_on_malloc=0 \
    ctest --test-dir build/asan -R '^(core|stageformat|platform|game|editor|lobby)_tests$' --output-on-failure -j "$JOBS" ||
    failed+=("sanitizer suites")
else
  failed+=("sanitizer build")
fi

step "editor end-to-end suites under ASan + UBSan"
# Mapwright sanitized, put into a copy of the Release program folder; the Release end-to-end
# binary runs the editor's suites on that copy (SKARNID_E2E_DIST).
if [ -d build/asan ] && cmake --build build/asan -j "$JOBS" --target Mapwright; then
  rm -rf build/asan-dist && cp -r build/dist build/asan-dist && cp build/asan/editor/Mapwright build/asan-dist/Mapwright &&
  # Address and undefined-behaviour errors end the editor with an error code the tests see; leaks
  # at exit (SDL's and X's own) are left to the unit suites above.
  SKARNID_E2E_DIST="$PWD/build/asan-dist" ASAN_OPTIONS=detect_leaks=0 \
    ctest --test-dir build/release -R '^e2e\.Mapwright' --output-on-failure -j "$JOBS" ||
    failed+=("editor suites under ASan")
else
  failed+=("editor sanitizer build")
fi

step "fuzzers (libFuzzer, clang; ${SKARNID_FUZZ_SECONDS:-20} s each, $JOBS at a time)"
if [ -f tests/fuzz/CMakeLists.txt ]; then
  if CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DSKARNID_PROGRAMS=OFF -DSKARNID_FUZZ=ON "${LAUNCHER[@]}" >/dev/null && cmake --build build/fuzz -j "$JOBS"; then
    fuzz_one() {
      local f=$1 name corpus
      name=$(basename "$f")
      corpus="tests/fuzz/corpus/${name#fuzz_}"
      mkdir -p "build/fuzz/work/$name"
      "$f" -max_total_time="${SKARNID_FUZZ_SECONDS:-20}" -print_final_stats=0 "build/fuzz/work/$name" \
        $( [ -d "$corpus" ] && echo "$corpus" ) >"build/fuzz/work/$name.log" 2>&1
    }
    fuzzers=()
    for f in build/fuzz/tests/fuzz/fuzz_*; do [ -x "$f" ] && fuzzers+=("$f"); done
    # One fuzzer per core; each one's last lines are shown when it ends, with its failure.
    running=()
    for f in "${fuzzers[@]}"; do
      fuzz_one "$f" & running+=("$!:$f")
      if ((${#running[@]} >= JOBS)) || [ "$f" = "${fuzzers[-1]}" ]; then
        for job in "${running[@]}"; do
          name=$(basename "${job#*:}")
          wait "${job%%:*}" || failed+=("$name")
          echo "-- $name"
          tail -n 3 "build/fuzz/work/$name.log"
        done
        running=()
      fi
    done
  else
    failed+=("fuzz build")
  fi
fi

if [ "${SKARNID_BENCH:-1}" != 0 ]; then
  step "benchmarks (figures only)"
  for b in build/release/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "-- $(basename "$b")"
    "$b" --benchmark_min_time=0.2 2>&1 | grep -v '^\*\*\*' || true
  done
fi

echo "   ($((SECONDS - started)) s)"
echo
if ((${#failed[@]})); then
  echo "SUMMARY: FAILED: ${failed[*]}"
  exit 1
fi
echo "SUMMARY: ALL TESTS PASSED"
