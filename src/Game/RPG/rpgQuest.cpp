#include "Game/RPG/rpgQuest.h"

uint32_t rpgQuest_bStartup = 0;

int rpgQuest_Startup()
{
    rpgQuest_bStartup = 1;
    return 1;
}

void rpgQuest_Shutdown()
{
    rpgQuest_bStartup = 0;
}

void rpgQuest_Reset() {}

void rpgQuest_Clear() {}

int rpgQuest_Save(uint32_t, uint32_t) { return 1; }

int rpgQuest_Restore(uint32_t, uint32_t) { return 1; }
