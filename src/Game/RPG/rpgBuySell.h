#pragma once
// Shops.

#include <cstdint>

// Until the module is built these only keep its started flag.
int rpgBuySell_Startup();
void rpgBuySell_Shutdown();
extern uint32_t rpgBuySell_bStartup;
