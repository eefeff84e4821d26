#include "Render/renderMaterial.h"

#include "base/stdDebug.h"

uint32_t renderMaterial_bStartup = 0;

int renderMaterial_Startup()
{
    if (!STD_ASSERT(!renderMaterial_bStartup)) return 1;
    renderMaterial_bStartup = 1;
    return 1;
}

int renderMaterial_Shutdown()
{
    if (!STD_ASSERT(renderMaterial_bStartup)) return 0;
    renderMaterial_bStartup = 0;
    return 1;
}
