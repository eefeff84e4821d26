#pragma once
// The network layer: started flag, the per-frame update.

#include <cstdint>

// Runs the session once while the local player's slot is connected; 1.
int netMain_Update();
void netMain_Shutdown();

extern uint32_t netMain_bStartup;
