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
