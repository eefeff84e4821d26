#include "Game/UI/cui.h"

uint32_t cui_bStartup = 0;

int cui_Startup()
{
    cui_bStartup = 1;
    return 1;
}

void cui_Shutdown()
{
    cui_bStartup = 0;
}

void cui_Update()
{
}

void cui_Render()
{
}

void cui_PreloadMenu(const char* pLayoutName)
{
    (void)pLayoutName;
}
