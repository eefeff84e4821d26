#!/bin/bash
# Holds the floors of the code (see ARCHITECTURE.md) by their includes:
#  - the rules, the simulation, the world, the AI and the script library
#    (src/Game/{Gamelib,World,Sim,RPG,AI,Codex}) reach the screens, the
#    network and the scripts' natives only through the services floor,
#    src/Game/Services: no header of src/Game/UI, src/Game/Net or
#    src/Game/Script is included there;
#  - the services floor includes nothing of the screens, the network or the
#    natives;
#  - the engine library (src/math, src/base, src/Render, src/UI,
#    src/Gameutil) includes nothing of the game;
#  - the raster driver (src/drivers) sees only src/Render and its own files.
# Prints each crossing as "file:line: include" and fails when there is one.
# Usage: check-floors.sh [source tree root, default: this repository's src]
set -uo pipefail
root=${1:-"$(dirname "$0")/../src"}
cd "$root" || { echo "check-floors: no tree at $root" >&2; exit 2; }

failed=0
report() {  # file line include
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
    Game/UI/* | Game/Net/* | Game/Script/* | ../UI/* | ../Net/* | ../Script/* | */Game/UI/* | */Game/Net/* | */Game/Script/*)
      report "$file" "$line" "$inc" "the rules reach the screens, the network and the natives through Game/Services" ;;
  esac
done < <(includes Game/Gamelib Game/World Game/Sim Game/RPG Game/AI Game/Codex)

while read -r file line inc; do
  case "$inc" in
    Game/UI/* | Game/Net/* | Game/Script/* | ../UI/* | ../Net/* | ../Script/*)
      report "$file" "$line" "$inc" "the services floor declares, it does not include the screens, the network or the natives" ;;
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

[ "$failed" = 0 ] && echo "check-floors: every include keeps to its floor"
exit "$failed"
