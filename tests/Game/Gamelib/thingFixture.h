#pragma once
// Shared set-up for the suites of things: the template table and the GUID
// table started, templates given as (name, value) text pairs, and a small
// world of sectors to place things in.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSave.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgParty.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "support/kotWriter.h"

using ModList = std::vector<std::pair<std::string, std::string>>;

// A world of sectors side by side along x: sector i holds x in [100 i, 100 (i + 1)).
struct TestWorld {
    GameWorld world{};
    std::vector<GameSector> sectors;
    std::vector<GamePlane> planes;

    explicit TestWorld(int n) : sectors(n), planes(2 * n) {
        for (int i = 0; i < n; ++i) {
            planes[2 * i] = GamePlane{1.0f, 0.0f, 0.0f, 100.0f * i};
            planes[2 * i + 1] = GamePlane{-1.0f, 0.0f, 0.0f, -100.0f * (i + 1)};
            sectors[i] = GameSector{};
            sectors[i].pWorld = &world;
            sectors[i].id = static_cast<uint32_t>(i);
            sectors[i].numPlanes = 2;
            sectors[i].aPlanes = &planes[2 * i];
        }
        world.numSectors = static_cast<uint32_t>(n);
        world.aSectors = sectors.data();
    }
    // Deletes every thing still in the world, as unloading it would.
    ~TestWorld() {
        while (world.pWorldThings) world.pWorldThings->Delete();
    }
    void UpdateAll() {
        for (GameThing* t = world.pWorldThings; t;) {
            GameThing* next = t->pNextInWorld;
            t->Update();
            t = next;
        }
    }
};

inline Matrix34 At(float x, float y = 50.0f, float z = 0.0f) {
    Matrix34 m = mathMatrix_identity;
    m.pos = {x, y, z};
    return m;
}

class ThingTest : public ::testing::Test {
protected:
    void SetUp() override {
        netGame = NetGame{};
        mainSave_bRestoring = mainSave_bLoadingLocation = 0;
        rpgParty = RpgParty{};
        stdClock.gameTime = 1000;
        // A pause another suite left would hold every request a host gets.
        stdClock.gamePaused = 0;
        ASSERT_EQ(gameutilTemplate_Startup(), 1);
        ASSERT_EQ(gameThing_Startup(), 1);
        stdDebug_nAssertions = 0;
    }
    void TearDown() override {
        gameThing_Shutdown();
        gameutilTemplate_Shutdown();
        netGame = NetGame{};
        // What a test's host queued for its clients is no later session's.
        netMessage_ClearPackets();
    }

    // Adds templates to one file; each call loads a new file.
    void Templates(const std::vector<std::pair<std::string, ModList>>& list) {
        KotWriter w;
        for (const auto& [name, mods] : list) {
            KotTemplate& t = w.Add(name);
            for (const auto& [key, value] : mods) {
                bool ok = false;
                t.modifiers.push_back(kotWriter_Make(key, value, &ok));
                ASSERT_TRUE(ok) << name << ": " << key;
            }
        }
        std::vector<uint8_t> b = w.Build();
        std::string file = "test" + std::to_string(fileCount_++);
        ASSERT_NE(gameutilTemplate_LoadBuffer(file.c_str(), b.data(), b.size()), nullptr);
    }

    GameThing* Make(const char* name) { return gameThing_CreateByName(name, 0); }

    static void MakeHost() {
        netGame.aPlayers[0].role = NETPLAYER_ROLE_SERVER;
        netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    }

private:
    int fileCount_ = 0;
};
