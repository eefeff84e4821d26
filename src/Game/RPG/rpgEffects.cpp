#include "Game/RPG/rpgEffects.h"

uint32_t rpgEffects_bStartup = 0;

int rpgEffects_Startup()
{
    rpgEffects_bStartup = 1;
    return 1;
}

void rpgEffects_Shutdown()
{
    rpgEffects_bStartup = 0;
}
