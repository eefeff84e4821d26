#pragma once
// The cast list.

#include <cstdint>

// Until the module is built these only keep its started flag.
int rpgCastList_Startup();
void rpgCastList_Shutdown();
extern uint32_t rpgCastList_bStartup;
