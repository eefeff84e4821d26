#include "Game/RPG/rpgAdvance.h"

uint32_t rpgAdvance_bStartup = 0;

int rpgAdvance_Startup()
{
    rpgAdvance_bStartup = 1;
    return 1;
}

void rpgAdvance_Shutdown()
{
    rpgAdvance_bStartup = 0;
}
