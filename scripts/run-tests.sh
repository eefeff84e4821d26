#!/bin/bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test suite. Tests that need a display get a private Xvfb server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# The floors hold before anything is built (see ARCHITECTURE.md).
scripts/check-floors.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON -DCORVANE_WERROR=ON >/dev/null
cmake --build build-test

xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    if [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
      xvfb_pid=$!
      export DISPLAY=":$n"
      for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
      break
    fi
  done
fi
export LIBGL_ALWAYS_SOFTWARE=1
# The sanitizer fills what is allocated, up to 64 KB of it, so a pixel or a
# field left unwritten shows (a level's light maps are carved from 64 KB
# blocks).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:max_malloc_fill_size=65536}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir build-test -j"$(nproc)" --output-on-failure --timeout 300 -LE e2e "$@"
# Each suite also runs whole, once, in one process and a shuffled order: what
# one test leaves behind must not change the next (a module's Shutdown resets
# all of its state), and nothing one test made may be lost by the next. gtest
# prints the seed, so a failing order can be replayed with --gtest_random_seed.
# Leaks were looked for test by test above; at the exit of a whole run that has
# started and stopped many drivers, LeakSanitizer's thread tracer itself can
# fault on the threads the system's GL and sound libraries leave, so these runs
# look for faults and order dependence only. The suites run side by side, each
# in a process of its own, and their output is shown one suite after another.
whole=$(mktemp -d)
suites=()
pids=()
for suite in corvane_tests corvane_gltests corvane_audiotests corvane_nettests corvane_jvmtests; do
  [ -x "build-test/bin/$suite" ] || continue
  suites+=("$suite")
  (cd build-test/tests && rc=0 && ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" "../bin/$suite" --gtest_shuffle \
     --gtest_brief=1 > "$whole/$suite.log" 2>&1 || rc=$?; echo "$rc" > "$whole/$suite.rc") &
  pids+=($!)
done
# Only the suites are waited for: the display server started above runs on.
wait "${pids[@]}"
failed=0
for suite in "${suites[@]}"; do
  echo "== $suite, whole and shuffled"
  cat "$whole/$suite.log"
  [ "$(cat "$whole/$suite.rc")" = 0 ] || { echo "== $suite failed"; failed=1; }
done
rm -rf "$whole"
[ "$failed" = 0 ]
# Every fuzz target, built with clang, runs for a few seconds from its seeds
# (the replays above ran the seeds alone), side by side: a reader that
# regressed is caught when it lands.
FUZZ_PARALLEL="$(nproc)" fuzz/run.sh "${CORVANE_FUZZ_SECONDS:-5}"
# The whole-program runs go last, on a quiet machine.
ctest --test-dir build-test --output-on-failure --timeout 300 -L e2e "$@"
