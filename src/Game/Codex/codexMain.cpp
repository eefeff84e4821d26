#include "Game/Codex/codexMain.h"

uint32_t codexMain_bStartup = 0;

int codexMain_Startup()
{
    codexMain_bStartup = 1;
    return 1;
}

void codexMain_Shutdown()
{
    codexMain_bStartup = 0;
}
