#pragma once
// Quests.

#include <cstdint>

// Until the module is built these only keep its started flag.
int rpgQuest_Startup();
void rpgQuest_Shutdown();
extern uint32_t rpgQuest_bStartup;
