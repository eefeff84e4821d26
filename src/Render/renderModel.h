#pragma once
// Render models: the shared, reference-counted model records of the renderer.

#include <cstdint>

extern uint32_t renderModel_bStartup;

int renderModel_Startup();
int renderModel_Shutdown();
