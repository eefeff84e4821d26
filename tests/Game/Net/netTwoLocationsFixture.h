#pragma once
// A headless session's two loaded locations: the hall (0) of three sectors
// and the crypt (1) of two, each sector's id naming its location, the
// templates a suite gives, and things placed in either.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/Net/netMessage.h"
#include "Game/Net/netPlayer.h"
#include "Game/Sim/simControl.h"
#include "platform/platNet.h"

class NetTwoLocationsTest : public ThingTest {
protected:
    // The set-up each suite calls first, with its own templates.
    void SetUpLocations(const std::vector<std::pair<std::string, ModList>>& templates)
    {
        ThingTest::SetUp();
        // Control and focus another suite left name none of this test's things.
        simControl_Shutdown();
        netPlayer_Shutdown();
        Templates(templates);
        netMessage_Reset();
        platNet_SetHeadless(true);
        gameChronicle.Clear();
        gameChronicle.numLocations = 2;
        gameChronicle.aLocations[0].pWorld = &hall.world;
        gameChronicle.aLocations[1].pWorld = &crypt.world;
        crypt.world.locationNumber = 1;
        for (uint32_t i = 0; i < crypt.world.numSectors; ++i) crypt.sectors[i].id = (1u << 16) | i;
    }
    // The tear-down each suite ends with, once its session is closed.
    void TearDownLocations()
    {
        platNet_SetHeadless(false);
        gameChronicle.Clear();
        for (TestWorld* w : {&hall, &crypt})
            while (w->world.pWorldThings) w->world.pWorldThings->Delete();
        simControl_Shutdown();
        netPlayer_Shutdown();
        ThingTest::TearDown();
    }
    GameThing* Place(const char* name, TestWorld& w, uint32_t sector, const Matrix34& m)
    {
        GameThing* t = gameThing_CreateAt(gameutilTemplate_Find(name), &w.world, &w.sectors[sector], m);
        EXPECT_NE(t, nullptr) << name;
        if (t) t->AssignGUID();
        return t;
    }

    TestWorld hall{3};
    TestWorld crypt{2};
};
