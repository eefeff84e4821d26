#pragma once
// The script host: the Java virtual machine and the script tables.

#include <cstdint>

// Until the module is built these only keep its started flag.
int codexMain_Startup();
void codexMain_Shutdown();
extern uint32_t codexMain_bStartup;
