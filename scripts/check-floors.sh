#!/bin/bash
# Holds the floors of the code (see ARCHITECTURE.md) by their includes:
#  - the rules, the simulation, the world, the AI and the script library
#    (src/Game/{Gamelib,World,Sim,RPG,AI,Codex}) reach the screens and the
#    network only through the services floor, src/Game/Services: no header of
#    src/Game/UI or src/Game/Net is included there;
#  - the services floor includes nothing of the screens or the network;
#  - the engine library (src/math, src/base, src/Render, src/UI,
#    src/Gameutil) includes nothing of the game;
#  - the raster driver (src/drivers) sees only src/Render and its own files.
# Prints each crossing as "file:line: include" and fails when there is one.
# Usage: check-floors.sh [source tree root, default: this repository's src]
set -uo pipefail
root=${1:-"$(dirname "$0")/../src"}
cd "$root" || { echo "check-floors: no tree at $root" >&2; exit 2; }

# Crossings still to be taken below the floor, one "file include" a line.
# Only lines may go from this list: a crossing that is not on it fails.
allowed=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' <<'ALLOWED'
# The hot keys open, close and toggle the panes and read their menus and
# flags directly; they go through the services as the hot keys' own change
# lands (each pane's toggle and open state as an operation of cuiServices.h).
Game/Sim/simControl.cpp Game/UI/cuiAdvancement.h
Game/Sim/simControl.cpp Game/UI/cui.h
Game/Sim/simControl.cpp Game/UI/cuiBuySell.h
Game/Sim/simControl.cpp Game/UI/cuiCharacter.h
Game/Sim/simControl.cpp Game/UI/cuiConsole.h
Game/Sim/simControl.cpp Game/UI/cuiConversation.h
Game/Sim/simControl.cpp Game/UI/cuiCursor.h
Game/Sim/simControl.cpp Game/UI/cuiDiscipline.h
Game/Sim/simControl.cpp Game/UI/cuiEdgeScroll.h
Game/Sim/simControl.cpp Game/UI/cuiEscapeMenu.h
Game/Sim/simControl.cpp Game/UI/cuiFps.h
Game/Sim/simControl.cpp Game/UI/cuiInventory.h
Game/Sim/simControl.cpp Game/UI/cuiMainMenu.h
Game/Sim/simControl.cpp Game/UI/cuiMap.h
Game/Sim/simControl.cpp Game/UI/cuiQuest.h
Game/Sim/simControl.cpp Game/UI/cuiSTActorPane.h
Game/Sim/simControl.cpp Game/UI/cuiSTControlsPane.h
Game/Sim/simControl.cpp Game/UI/cuiSTLocationPane.h
Game/Sim/simControl.cpp Game/UI/cuiSTObjectPane.h
Game/Sim/simControl.cpp Game/UI/cuiSTPane.h
Game/Sim/simControl.cpp Game/UI/cuiSTScenePane.h
Game/Sim/simControl.cpp Game/UI/cuiSound.h
Game/Sim/simControl.cpp Game/UI/cuiStatusBar.h
Game/Sim/simControl.cpp Game/UI/cuiStatusBarST.h
Game/Sim/simControl.cpp Game/UI/cuiVault.h
ALLOWED
)

failed=0
report() {  # file line include
  if grep -qxF "$1 $3" <<<"$allowed"; then return; fi
  echo "$1:$2: #include \"$3\" crosses a floor: $4"
  failed=1
}

# The project's own includes of every source under the given folders, as
# "file line path".
includes() {
  local d
  for d in "$@"; do
    [ -d "$d" ] || continue
    find "$d" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' -o -name '*.inl' \) -print0 |
      xargs -0 -r grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
      sed -E 's/^([^:]+):([0-9]+):[^"]*"([^"]+)".*/\1 \2 \3/'
  done
}

while read -r file line inc; do
  case "$inc" in
    Game/UI/* | Game/Net/* | ../UI/* | ../Net/* | */Game/UI/* | */Game/Net/*)
      report "$file" "$line" "$inc" "the rules reach the screens and the network through Game/Services" ;;
  esac
done < <(includes Game/Gamelib Game/World Game/Sim Game/RPG Game/AI Game/Codex)

while read -r file line inc; do
  case "$inc" in
    Game/UI/* | Game/Net/* | ../UI/* | ../Net/*)
      report "$file" "$line" "$inc" "the services floor declares, it does not include the screens or the network" ;;
  esac
done < <(includes Game/Services)

while read -r file line inc; do
  case "$inc" in
    Game/* | ../Game/* | ../../Game/*)
      report "$file" "$line" "$inc" "the engine library includes nothing of the game" ;;
  esac
done < <(includes math base Render UI Gameutil)

while read -r file line inc; do
  case "$inc" in
    Render/*) ;;
    */*) report "$file" "$line" "$inc" "the driver sees only src/Render" ;;
    *) [ -e "$(dirname "$file")/$inc" ] ||
         report "$file" "$line" "$inc" "the driver sees only src/Render" ;;
  esac
done < <(includes drivers)

stale=0
while read -r file inc; do
  [ -n "$file" ] || continue
  if ! grep -qF "\"$inc\"" "$file" 2>/dev/null; then
    echo "check-floors: $file no longer includes $inc: take the line off the list" >&2
    stale=1
  fi
done <<<"$allowed"

if [ "$failed" = 0 ]; then
  if [ -n "$allowed" ]; then
    echo "check-floors: no include crosses a floor but the $(wc -l <<<"$allowed") still listed"
  else
    echo "check-floors: every include keeps to its floor"
  fi
fi
exit "$failed"
