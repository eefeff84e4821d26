#include "Render/renderBitmap.h"

#include "base/stdDebug.h"

uint32_t renderBitmap_bStartup = 0;

int renderBitmap_Startup()
{
    if (!STD_ASSERT(!renderBitmap_bStartup)) return 1;
    renderBitmap_bStartup = 1;
    return 1;
}

int renderBitmap_Shutdown()
{
    if (!STD_ASSERT(renderBitmap_bStartup)) return 0;
    renderBitmap_bStartup = 0;
    return 1;
}
