#include "support/saveWorld.h"

#include <vector>

#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgEffects.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderBitmap.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "support/kilWriter.h"
#include "support/saveWriter.h"

namespace {

const std::vector<uint8_t>& Level()
{
    static const std::vector<uint8_t> level = [] {
        KilLevel l;
        kilWriter_TwoRooms().Build(l);
        return kilWriter_Write(l).bytes;
    }();
    return level;
}

}  // namespace

GameWorld* saveWorld_Begin()
{
    netGame = NetGame{};
    renderBitmap_Startup();
    renderMaterial_Startup();
    renderKeyframe_Startup();
    renderModel_Startup();
    gameutilTemplate_Startup();
    const std::vector<uint8_t> kot = saveWriter_KindTemplates();
    gameutilTemplate_LoadBuffer("kinds.kot", kot.data(), kot.size());
    gameThing_Startup();
    rpgEffects_bStartup = 1;
    const std::vector<uint8_t>& level = Level();
    return gameWorld_LoadFromMemory(level.data(), level.size(), "two.kil", WORLD_LOAD_NOSCENE, 0);
}

uint32_t saveWorld_End(GameWorld* w)
{
    if (w) {
        if (w->pActiveScene && w->pActiveScene != w->pStaticScene) gameScene_Destroy(w->pActiveScene);
        w->pActiveScene = nullptr;
        w->Destroy();
    }
    gameThing_FreePending();
    const uint32_t left = gameThing_numLive;
    gameThing_Shutdown();
    rpgEffects_Shutdown();
    gameutilTemplate_Shutdown();
    renderModel_Shutdown();
    renderKeyframe_Shutdown();
    renderMaterial_Shutdown();
    renderBitmap_Shutdown();
    return left;
}
