#pragma once
// Clans.

#include <cstdint>

// Until the module is built these only keep its started flag.
int rpgClan_Startup();
void rpgClan_Shutdown();
extern uint32_t rpgClan_bStartup;

#include "Game/Gamelib/gameActor.h"

struct RpgClan {
    char name[32];
    float statLimits[ACTOR_NUMSTATS];
};

RpgClan* rpgClan_Find(const char* pName);
// Adds a clan, as the clan file reader does; every limit starts at none.
RpgClan* rpgClan_Add(const char* pName);
void rpgClan_Reset();
