#include "Render/renderModel.h"

#include "base/stdDebug.h"

uint32_t renderModel_bStartup = 0;

int renderModel_Startup()
{
    if (!STD_ASSERT(!renderModel_bStartup)) return 1;
    renderModel_bStartup = 1;
    return 1;
}

int renderModel_Shutdown()
{
    if (!STD_ASSERT(renderModel_bStartup)) return 0;
    renderModel_bStartup = 0;
    return 1;
}
