#!/bin/bash
# Builds the game and starts it on the sample data tree.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF >/dev/null
cmake --build build
cd build/gamedata
# The game opens on its main menu; the sample chronicle is named here, so a
# new game enters it ("-chron" given on the command line picks another, and
# "-auto" skips the menu).
exec ../bin/corvane -chron sample.ksc "$@"
