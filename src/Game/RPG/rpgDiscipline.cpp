#include "Game/RPG/rpgDiscipline.h"

uint32_t rpgDiscipline_bStartup = 0;

int rpgDiscipline_Startup()
{
    rpgDiscipline_bStartup = 1;
    return 1;
}

void rpgDiscipline_Shutdown()
{
    rpgDiscipline_bStartup = 0;
}
