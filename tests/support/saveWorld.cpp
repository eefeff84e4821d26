/*
 * Sets up and tears down a small world built from bytes in memory. Begin starts the modules, loads
 * the kind templates and then the level; End destroys the world and stops the modules in turn.
 * Each Begin needs its End, even when no world came back.
 */
#include "support/saveWorld.h"

#include <vector>

#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/RPG/rpgEffects.h"
#include "Gameutil/gameutilTemplate.h"
#include "support/kilWriter.h"
#include "support/saveWriter.h"
#include "support/worldModules.h"

namespace {

const std::vector<uint8_t>& Level()
{
    // Built on first use and kept for the process, so repeated worlds cost no rebuilding.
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
    worldModules_Startup();
    const std::vector<uint8_t> kot = saveWriter_KindTemplates();
    gameutilTemplate_LoadBuffer("kinds.kot", kot.data(), kot.size());
    rpgEffects_bStartup = 1;
    const std::vector<uint8_t>& level = Level();
    return gameWorld_LoadFromMemory(level.data(), level.size(), "two.kil", WORLD_LOAD_NOSCENE, 0);
}

uint32_t saveWorld_End(GameWorld* w)
{
    if (w) {
        // The static scene is left out here; the pointer is then cleared so that Destroy meets no
        // scene already gone.
        if (w->pActiveScene && w->pActiveScene != w->pStaticScene) gameScene_Destroy(w->pActiveScene);
        w->pActiveScene = nullptr;
        w->Destroy();
    }
    // The effects give their icons back to the bitmaps, which stop after them.
    rpgEffects_Shutdown();
    return worldModules_Shutdown();
}
