#pragma once
// Treasure classes and the items they make.

#include <cstdint>

// Until the module is built these only keep its started flag.
int rpgTreasure_Startup();
void rpgTreasure_Shutdown();
extern uint32_t rpgTreasure_bStartup;
