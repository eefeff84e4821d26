#pragma once
// What the save-stream targets share: a fresh two-room world with templates
// of every kind of thing a state file can hold, and the modules they need,
// started for one input and shut down after it.

#include <vector>

#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Net/netGame.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderBitmap.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "fuzzTarget.h"
#include "support/kilWriter.h"
#include "support/saveWriter.h"

inline std::vector<uint8_t>& saveFuzz_Level()
{
    static std::vector<uint8_t> level;
    if (level.empty()) {
        KilLevel l;
        KilRooms rooms;
        KilBoxRoom a, b;
        b.min = {100, 0, 0};
        b.max = {200, 100, 100};
        rooms.AddRoom(a);
        rooms.AddRoom(b);
        rooms.JoinRooms(0, 1, 0, 30, 70, 0, 80);
        rooms.Build(l);
        level = kilWriter_Write(l).bytes;
    }
    return level;
}

inline GameWorld* saveFuzz_Begin()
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
    const std::vector<uint8_t>& level = saveFuzz_Level();
    GameWorld* w = gameWorld_LoadFromMemory(level.data(), level.size(), "two.kil", WORLD_LOAD_NOSCENE, 0);
    FUZZ_CHECK(w != nullptr);
    return w;
}

inline void saveFuzz_End(GameWorld* w)
{
    if (w->pActiveScene && w->pActiveScene != w->pStaticScene) gameScene_Destroy(w->pActiveScene);
    w->pActiveScene = nullptr;
    w->Destroy();
    gameThing_FreePending();
    FUZZ_CHECK(gameThing_numLive == 0);
    gameThing_Shutdown();
    gameutilTemplate_Shutdown();
    renderModel_Shutdown();
    renderKeyframe_Shutdown();
    renderMaterial_Shutdown();
    renderBitmap_Shutdown();
}
