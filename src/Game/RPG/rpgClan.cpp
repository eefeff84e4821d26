#include "Game/RPG/rpgClan.h"

uint32_t rpgClan_bStartup = 0;

int rpgClan_Startup()
{
    rpgClan_bStartup = 1;
    return 1;
}

void rpgClan_Shutdown()
{
    rpgClan_bStartup = 0;
}
