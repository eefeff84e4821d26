#pragma once
// Things standing in the sample level's first room pair: the level loaded
// as a world, things placed on its floor, frames of game time.
// The hall spans x and y 0 to 256, the cellar x 256 to 448 and y 0 to 256;
// the doorway between them is at x 256, y 96 to 160.

#include <vector>

#include "Game/Gamelib/gameWorld.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/Sim/simControl.h"
#include "math/mathMisc.h"
#include "support/sampleData.h"

// A character that walks at 60 and runs at 220 (add the kind).
inline ModList sampleLevel_WalkerMods(const char* kind)
{
    return {{"type", kind},
            {"collide", "2"},
            {"radius", "16"},
            {"height", "72"},
            {"TEMPLATE_MOVETYPE", "1"},
            {"ACTOR_WALKSPEED", "60"},
            {"ACTOR_RUNSPEED", "220"}};
}

class SampleLevelTest : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        std::vector<uint8_t> bytes = sampleData_Read("Levels/level01.kil");
        ASSERT_FALSE(bytes.empty());
        w = gameWorld_LoadFromMemory(bytes.data(), bytes.size(), "level01.kil", 1, 0);
        ASSERT_NE(w, nullptr);
        stdClock.gameFrames = 0;
        stdClock.gameDeltaSec = 0.0f;
        mathMisc_SRand(7);
    }
    void TearDown() override
    {
        simControl_pCurrentControl = nullptr;
        if (w) w->Destroy();
        ThingTest::TearDown();
    }

    GameThing* Place(const char* name, float x, float y, float z = 0.0f)
    {
        Matrix34 m = mathMatrix_identity;
        m.pos = {x, y, z};
        GameSector* s = w->FindSectorOfPoint({x, y, z + 1.0f});
        EXPECT_NE(s, nullptr) << x << ", " << y;
        if (!s) return nullptr;
        return gameThing_CreateAt(gameutilTemplate_Find(name), w, s, m);
    }

    // One frame of dt seconds of game time.
    void Frame(float dt)
    {
        const uint32_t ms = static_cast<uint32_t>(dt * 1000.0f + 0.5f);
        stdClock.gameDelta = ms;
        stdClock.gameDeltaSec = dt;
        stdClock.gameTime += ms;
        ++stdClock.gameFrames;
        w->UpdateThings();
    }

    GameWorld* w = nullptr;
};
