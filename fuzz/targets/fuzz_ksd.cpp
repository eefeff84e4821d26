// .ksd scenes from memory, read into a fresh two-room world: things with
// their frames, parameters, embedded models, regions and light values,
// sounds, start points and the environment. The scene is destroyed and the
// world with it. The file layer is not started, so the template files,
// sounds, models and AI classes a scene names are missing and no input waits
// on the disk; the AI module is started, as in the game, to look them up.

#include <vector>

#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameWorld.h"
#include "fuzzTarget.h"
#include "support/kilWriter.h"
#include "support/worldModules.h"

namespace {

std::vector<uint8_t> g_level;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    KilLevel level;
    kilWriter_TwoRooms().Build(level);
    g_level = kilWriter_Write(level).bytes;
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    FuzzNoAssertions noAssertions;
    worldModules_Startup();
    aiMain_Startup();
    GameWorld* w = gameWorld_LoadFromMemory(g_level.data(), g_level.size(), "two.kil", WORLD_LOAD_NOSCENE, 0);
    FUZZ_CHECK(w != nullptr);
    if (GameScene* s = gameScene_LoadFromMemory(data, size, "fuzz.ksd", w)) {
        FUZZ_CHECK(s->pWorld == w);
        for (uint32_t i = 0; i < w->numStartPoints; ++i) FUZZ_CHECK(w->aStartPoints[i].pInSector != nullptr);
        w->FindStartPoint(0, 1, 0);
        w->FindStartPoint(4, 1, 1);
        gameScene_Destroy(s);
    }
    w->Destroy();
    aiMain_Shutdown();
    FUZZ_CHECK(worldModules_Shutdown() == 0);
    return 0;
}
