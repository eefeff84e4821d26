#!/bin/bash
# The floor check over small trees of its own: a tree that keeps its floors
# passes, and each kind of crossing planted in it fails, naming the file and
# the include.
set -uo pipefail
check=${1:?usage: check-floors_test.sh path/to/check-floors.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

tree() {  # a fresh tree that keeps every floor
  rm -rf "$work/src"
  mkdir -p "$work/src"/{Game/RPG,Game/Sim,Game/Codex,Game/Services,Game/UI,Game/Net,Game/Script,base,Render,drivers/gfxcore}
  printf '#include "Game/Services/cuiServices.h"\n#include "UI/uiTextBox.h"\n#include "base/stdFile.h"\n' >"$work/src/Game/RPG/rpgDamage.cpp"
  printf '#include "Game/Services/netServices.h"\n#include "Game/Gamelib/gameThing.h"\n' >"$work/src/Game/Sim/simThing.cpp"
  printf '#pragma once\n#include <cstdint>\n' >"$work/src/Game/Services/cuiServices.h"
  printf '#include "Game/Services/scriptServices.h"\n#include "Game/Gamelib/gameThing.h"\n' >"$work/src/Game/Codex/codexMain.cpp"
  printf '#include "Game/Codex/codexMain.h"\n#include "Game/UI/cui.h"\n#include "Game/Services/scriptServices.h"\n' >"$work/src/Game/Script/script.cpp"
  printf '#include "Game/Net/netGame.h"\n#include "Game/UI/cui.h"\n' >"$work/src/Game/UI/cuiStatusBar.cpp"
  printf '#include "base/stdFile.h"\n#include "platform/platformFile.h"\n' >"$work/src/Render/renderMain.cpp"
  printf '#include "gfxCore.h"\n#include "Render/rasterLib.h"\n' >"$work/src/drivers/gfxcore/gfxCore.cpp"
  printf '#pragma once\n' >"$work/src/drivers/gfxcore/gfxCore.h"
}

expect_pass() {  # what
  if ! out=$("$check" "$work/src" 2>&1); then
    echo "FAIL: $1: the check failed on a tree that keeps its floors:"; echo "$out"; status=1
  fi
}

expect_fail() {  # what file include
  local out rc
  out=$("$check" "$work/src" 2>&1); rc=$?
  if [ "$rc" = 0 ]; then
    echo "FAIL: $1: the check passed"; status=1
  elif ! grep -qF "$2:" <<<"$out" || ! grep -qF "\"$3\"" <<<"$out"; then
    echo "FAIL: $1: the check did not name $2 and $3:"; echo "$out"; status=1
  fi
}

plant() {  # file include
  printf '#include "%s"\n' "$2" >>"$work/src/$1"
}

tree; expect_pass "the clean tree"

for c in "Game/RPG/rpgDamage.cpp Game/UI/cuiStatusBar.h" \
         "Game/Sim/simThing.cpp Game/Net/netGame.h" \
         "Game/Sim/simThing.cpp ../UI/cuiCharacter.h" \
         "Game/Services/cuiServices.h Game/UI/cuiStatusBar.h" \
         "Game/RPG/rpgDamage.cpp Game/Script/script.h" \
         "Game/Codex/codexMain.cpp ../Script/script.h" \
         "Game/Services/cuiServices.h Game/Script/script.h" \
         "base/stdFile.cpp Game/Gamelib/gameThing.h" \
         "Render/renderMain.cpp Game/Net/netGame.h" \
         "drivers/gfxcore/gfxCore.cpp base/stdFile.h" \
         "drivers/gfxcore/gfxCore.cpp stdFile.h"; do
  set -- $c
  tree; plant "$1" "$2"; expect_fail "$2 planted in $1" "$1" "$2"
done

# A crossing written with blanks after the hash is a crossing too.
tree; printf '#  include "Game/UI/cui.h"\n' >>"$work/src/Game/RPG/rpgDamage.cpp"
expect_fail "an indented include" "Game/RPG/rpgDamage.cpp" "Game/UI/cui.h"

[ "$status" = 0 ] && echo "check-floors: every planted crossing was found"
exit "$status"
