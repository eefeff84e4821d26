/*
 * Starts and stops the modules in mirrored order, with the file layer first up and last down.
 */
#include "support/motionModules.h"

#include "Game/Gamelib/gameMotion.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "base/stdFile.h"
#include "platform/platFile.h"

bool motionModules_Startup()
{
    stdFile_Startup();
    renderMaterial_Startup();
    // The && chain stops at the first failure, leaving the later modules unstarted.
    return renderKeyframe_Startup() == 1 && renderModel_Startup() == 1 && gameMotion_Startup() == 1;
}

void motionModules_Shutdown()
{
    gameMotion_Shutdown();
    renderModel_Shutdown();
    renderKeyframe_Shutdown();
    renderMaterial_Shutdown();
    platFile_ClearMemoryFiles();
    stdFile_Shutdown();
}
