#include "Game/RPG/rpgCastList.h"

uint32_t rpgCastList_bStartup = 0;

int rpgCastList_Startup()
{
    rpgCastList_bStartup = 1;
    return 1;
}

void rpgCastList_Shutdown()
{
    rpgCastList_bStartup = 0;
}
