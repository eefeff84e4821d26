#include "Game/RPG/rpgConversation.h"

uint32_t rpgConversation_bStartup = 0;

int rpgConversation_Startup()
{
    rpgConversation_bStartup = 1;
    return 1;
}

void rpgConversation_Shutdown()
{
    rpgConversation_bStartup = 0;
}

void rpgConversation_Open() {}

void rpgConversation_Close() {}

void rpgConversation_Update() {}

void rpgConversation_Reset() {}
