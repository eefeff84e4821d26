#include "Game/RPG/rpgText.h"

uint32_t rpgText_bStartup = 0;

int rpgText_Startup()
{
    rpgText_bStartup = 1;
    return 1;
}

void rpgText_Shutdown()
{
    rpgText_bStartup = 0;
}

RpgTextDocument* rpgText_Find(const char*) { return nullptr; }

void rpgText_Reset() {}

int rpgText_LoadFile(const char*) { return 0; }
