#include "Game/RPG/rpgTreasure.h"

uint32_t rpgTreasure_bStartup = 0;

int rpgTreasure_Startup()
{
    rpgTreasure_bStartup = 1;
    return 1;
}

void rpgTreasure_Shutdown()
{
    rpgTreasure_bStartup = 0;
}

GameThing* rpgTreasure_CreateTreasure(uint32_t, int, int, uint32_t) { return nullptr; }
uint32_t rpgTreasure_GetEffectPrice(const GameItemEffect*, uint32_t) { return 0; }
