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
