#pragma once
// Render materials: the shared, reference-counted material records of the renderer.

#include <cstdint>

extern uint32_t renderMaterial_bStartup;

int renderMaterial_Startup();
int renderMaterial_Shutdown();
