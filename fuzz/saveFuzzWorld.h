#pragma once
// What the save-stream targets share: the save writer's fresh two-room world
// with a template of every kind of thing a state file can hold, started for
// one input and shut down after it.

#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Net/netGame.h"
#include "fuzzTarget.h"
#include "support/saveWorld.h"
#include "support/saveWriter.h"

inline GameWorld* saveFuzz_Begin()
{
    GameWorld* w = saveWorld_Begin();
    FUZZ_CHECK(w != nullptr);
    return w;
}

inline void saveFuzz_End(GameWorld* w) { FUZZ_CHECK(saveWorld_End(w) == 0); }
