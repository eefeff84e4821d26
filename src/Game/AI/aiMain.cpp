#include "Game/AI/aiMain.h"

uint32_t aiMain_bStartup = 0;

int aiMain_Startup()
{
    aiMain_bStartup = 1;
    return 1;
}

void aiMain_Shutdown()
{
    aiMain_bStartup = 0;
}

uint32_t aiMain_dwMainFlags = 0;
