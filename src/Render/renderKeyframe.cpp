#include "Render/renderKeyframe.h"

#include "base/stdDebug.h"

uint32_t renderKeyframe_bStartup = 0;

int renderKeyframe_Startup()
{
    if (!STD_ASSERT(!renderKeyframe_bStartup)) return 1;
    renderKeyframe_bStartup = 1;
    return 1;
}

int renderKeyframe_Shutdown()
{
    if (!STD_ASSERT(renderKeyframe_bStartup)) return 0;
    renderKeyframe_bStartup = 0;
    return 1;
}
