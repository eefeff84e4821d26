/*
 * Starts the modules in a fixed order and stops them in exactly the reverse, after putting netGame
 * back to its defaults so that nothing in it carries over.
 */
#include "support/worldModules.h"

#include "Game/Gamelib/gameThing.h"
#include "Game/Net/netGame.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderBitmap.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"

void worldModules_Startup()
{
    netGame = NetGame{};
    renderBitmap_Startup();
    renderMaterial_Startup();
    renderKeyframe_Startup();
    renderModel_Startup();
    gameutilTemplate_Startup();
    gameThing_Startup();
}

uint32_t worldModules_Shutdown()
{
    gameThing_FreePending();
    // Read after the waiting deletions, so they do not count as left over, and before the module
    // stops.
    const uint32_t left = gameThing_numLive;
    gameThing_Shutdown();
    gameutilTemplate_Shutdown();
    renderModel_Shutdown();
    renderKeyframe_Shutdown();
    renderMaterial_Shutdown();
    renderBitmap_Shutdown();
    return left;
}
