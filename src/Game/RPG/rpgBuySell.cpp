#include "Game/RPG/rpgBuySell.h"

uint32_t rpgBuySell_bStartup = 0;

int rpgBuySell_Startup()
{
    rpgBuySell_bStartup = 1;
    return 1;
}

void rpgBuySell_Shutdown()
{
    rpgBuySell_bStartup = 0;
}
