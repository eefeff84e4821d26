#pragma once
// Clans.

#include <cstdint>

// Until the module is built these only keep its started flag.
int rpgClan_Startup();
void rpgClan_Shutdown();
extern uint32_t rpgClan_bStartup;
