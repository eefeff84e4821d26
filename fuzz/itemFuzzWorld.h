#pragma once
// What the treasure and shop targets share: for one input, no network game,
// the item templates given loaded over fresh templates and things, the
// effects and treasure modules marked started (each target loads their
// tables); and all of it shut down after the input.

#include <cstdint>
#include <vector>

#include "Game/Gamelib/gameThing.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgTreasure.h"
#include "Gameutil/gameutilTemplate.h"

inline void itemFuzz_Begin(const std::vector<uint8_t>& templates)
{
    netGame = NetGame{};
    gameutilTemplate_Startup();
    gameThing_Startup();
    gameutilTemplate_LoadBuffer("fuzz", templates.data(), templates.size());
    rpgEffects_bStartup = 1;
    rpgTreasure_bStartup = 1;
}

inline void itemFuzz_End()
{
    rpgTreasure_Shutdown();
    rpgEffects_Shutdown();
    gameThing_Shutdown();
    gameutilTemplate_Shutdown();
}
