#pragma once
// Advancement and ranks.

#include <cstdint>

// Until the module is built these only keep its started flag.
int rpgAdvance_Startup();
void rpgAdvance_Shutdown();
extern uint32_t rpgAdvance_bStartup;
