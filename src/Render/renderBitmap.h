#pragma once
// Render bitmaps: the shared, reference-counted bitmap records of the renderer.

#include <cstdint>

extern uint32_t renderBitmap_bStartup;

int renderBitmap_Startup();
int renderBitmap_Shutdown();
