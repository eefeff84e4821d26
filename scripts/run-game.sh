#!/bin/bash
# Builds the game and starts it on the sample data tree.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF >/dev/null
cmake --build build
cd build/gamedata
# Until the main menu is built, the sample chronicle is named here and starts
# at once; "-chron" given on the command line picks another.
exec ../bin/corvane -chron sample.ksc "$@"
