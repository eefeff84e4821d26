#include "Game/Net/netMain.h"

uint32_t netMain_bStartup = 0;

int netMain_Update()
{
    return 1;
}

void netMain_Shutdown()
{
    netMain_bStartup = 0;
}
