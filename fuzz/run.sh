#!/bin/bash
# Builds the fuzz targets with clang (in build-fuzz/) and runs each for the
# given number of seconds, starting from its committed seed corpus and its
# dictionary. New inputs go to build-fuzz/fuzz-work/<format>/corpus (the
# committed corpus is left alone); a crash, timeout or out-of-memory input is
# written to build-fuzz/fuzz-work/<format>/ and the run fails.
#
#   fuzz/run.sh SECONDS [format...]      e.g. fuzz/run.sh 60, fuzz/run.sh 30 kob kil
#   FUZZ_PARALLEL=4 fuzz/run.sh 60       targets run at once (default 3)
#   FUZZ_ARGS=-max_len=65536 fuzz/run.sh 60   more libFuzzer flags
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS [format...]}
shift
parallel=${FUZZ_PARALLEL:-3}

if [ ! -f build-fuzz/CMakeCache.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCORVANE_FUZZ=ON -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF >/dev/null
fi
cmake --build build-fuzz --target corvane_fuzz

if [ $# -eq 0 ]; then
  set -- $(for t in fuzz/targets/fuzz_*.cpp; do basename "$t" .cpp | sed 's/^fuzz_//'; done)
fi

run_one() {
  local format=$1 seconds=$2
  local work=build-fuzz/fuzz-work/$format
  rm -rf "$work"
  mkdir -p "$work/corpus"
  : >"$work/log.txt"
  # The folder's time is set back: the file layer trusts a folder's listing
  # only once the folder is two seconds old, and a new one would have every
  # name looked up in it read the listing again for the first two seconds of
  # the run. Anything made in it later gives it a time of its own again.
  touch -m -d '1 hour ago' "$work"
  local dict=()
  [ -f "fuzz/dict/$format.dict" ] && dict=(-dict="fuzz/dict/$format.dict")
  # The targets work in a folder of their own: nothing they look up on disk
  # is found by accident.
  local abs
  abs=$(pwd)
  (cd "$work" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$abs/build-fuzz/fuzz/fuzz_$format" corpus "$abs/fuzz/corpus/$format" "${dict[@]/#-dict=/-dict=$abs/}" \
      -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -print_final_stats=1 \
      -artifact_prefix=./ ${FUZZ_ARGS:-} >log.txt 2>&1)
  local rc=$?
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/log.txt" | grep -o '[0-9]*$' || echo 0)
  local rate=$(( runs / (seconds > 0 ? seconds : 1) ))
  if [ $rc -eq 0 ]; then
    echo "$format: ok, $runs inputs, about $rate a second"
  else
    echo "$format: FAILED (exit $rc), see $work/log.txt"; ls "$work" | grep -E '^(crash|timeout|oom|leak|slow-unit)-' || true
  fi
  return $rc
}
export -f run_one

status=0
printf '%s\n' "$@" | xargs -P "$parallel" -I{} bash -c "run_one {} $seconds" || status=1
exit $status
