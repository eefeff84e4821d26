/*
 * Writes a small data tree to disk, brings the game modules up over it and starts a chronicle, so
 * each test begins inside a running game. The files come first, then the module startups and the
 * reset of the global state, and StartChronicle last, since it reads what the earlier steps laid
 * down. TearDown ends the game before it takes the modules down. Slot reads save files back as
 * bytes for comparison.
 */
#pragma once
// The saved-game suites' game: a chronicle of two locations (a hall and a
// crypt) on the two-room level, each scene placing two crates, started
// through the main sequence with saved games started in a data tree.

#include <gtest/gtest.h>

#include "Game/Main/mainSave.h"
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameTeleport.h"
#include "Game/Gamelib/gameTemplate.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/Sim/simAnimate.h"
#include "Game/Sim/simExplosion.h"
#include "Gameutil/gameString.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kedWriter.h"
#include "support/kilWriter.h"
#include "support/kotWriter.h"
#include "support/kscWriter.h"
#include "support/ksdWriter.h"
#include "support/saveWriter.h"
#include "support/tempDataTree.h"
#include "support/twoRooms.h"

class MainSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.Enter());
        ASSERT_TRUE(tree.Write("Levels/rooms.kil", kilWriter_Write(twoRooms_Level()).bytes));
        KotWriter kot;
        kot.Add("crate").modifiers.push_back(KotModifier::Int(TEMPLATE_MOD_TYPE, THING_TYPE_PROP));
        kot.Add("fists").modifiers.push_back(KotModifier::Int(TEMPLATE_MOD_TYPE, THING_TYPE_WEAPON));
        // A reference into kot, so the two modifiers pushed below are part of what kot.Build()
        // writes; the weapon string names the "fists" template added above.
        auto& guard = kot.Add("guard").modifiers;
        guard.push_back(KotModifier::Int(TEMPLATE_MOD_TYPE, THING_TYPE_ACTOR));
        guard.push_back(KotModifier::String(TEMPLATE_MOD_ACTOR_WEAPON, "fists"));
        ASSERT_TRUE(tree.Write("Misc/Templates/props.kot", kot.Build()));
        KedWriter ked;
        ked.AddStandard();
        ked.Add({"ef_poison", "none", 0, "none", 8, 0, 5, 0, 1000, 0, 0, {2, 4, 6, 8, 10, 12}});
        ASSERT_TRUE(tree.WriteText("Misc/effects.ked", ked.text));
        KsdScene s;
        s.templateFiles = {"props.kot"};
        s.things = {ksdWriter_Placed("crate", 0, 40), ksdWriter_Placed("crate", 1, 150), ksdWriter_Placed("guard", 0, 70)};
        KsdStartPoint p;
        // The first nine numbers are an identity rotation, the last three the position 50, 50, 0.
        p.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 50, 50, 0};
        s.startPoints.push_back(p);
        ASSERT_TRUE(tree.Write("Scenes/a.ksd", ksdWriter_Write(s).bytes));
        ASSERT_TRUE(tree.Write("Scenes/b.ksd", ksdWriter_Write(s).bytes));
        stdFile_Startup();
        gameString_Startup();
        gameutilTemplate_Startup();
        gameThing_Startup();
        // These globals outlive a test, so they are reset before the game starts.
        netGame = NetGame{};
        gameChronicle.Clear();
        mainSequence = MainSequence{};
        // A failed ASSERT leaves SetUp at once; googletest then skips the test body but still
        // calls TearDown.
        ASSERT_EQ(mainSave_Startup(), 1);
        gameTeleport_Startup();
        simAnimate_Startup();
        simExplosion_Startup();
        ASSERT_EQ(rpgEffects_Startup(), 1);
        stdClock.gameTime = 1000;
        // Zeroed before the chronicle starts, so assertions raised by its start count towards the
        // check in TearDown.
        stdDebug_nAssertions = 0;
        KscWriter w;
        // The order gives the indexes: Haven is location 0 and Crypt is 1, so Scene(1) is the
        // scene from b.ksd.
        w.Location("Haven", "rooms", "a.ksd").Location("Crypt", "rooms", "b.ksd");
        ASSERT_TRUE(tree.WriteText("Chronicles/test.ksc", w.text));
        ASSERT_EQ(mainSequence.StartChronicle("test.ksc"), 1);
    }
    void TearDown() override
    {
        // A failure a test injected must not reach the file work of the shutdown.
        platFile_ClearFailure();
        mainSequence.EndRunningGame();
        gameThing_FreePending();
        // Read after the game has ended, so its ending is covered too; the module shutdowns below
        // are not.
        EXPECT_EQ(stdDebug_nAssertions, 0u);
        mainSave_Shutdown();
        rpgEffects_Shutdown();
        simExplosion_Shutdown();
        simAnimate_Shutdown();
        gameTeleport_Shutdown();
        gameThing_Shutdown();
        gameutilTemplate_Shutdown();
        gameString_Shutdown();
        stdFile_Shutdown();
        tree.Leave();
    }
    GameScene* Scene(uint32_t l = 0) { return gameChronicle.aLocations[l].pScene; }
    // What a slot holds, file by file.
    std::vector<std::vector<uint8_t>> Slot(const char* dir)
    {
        // The order is fixed: entry 0 is the main file, entry 2 is location_1.ksw.
        std::vector<std::vector<uint8_t>> out;
        for (const char* f : {"!main.ksg", "location_0.ksw", "location_1.ksw"})
            out.push_back(tree.Read(std::string(dir) + "/" + f));
        return out;
    }

    TempDataTree tree;
};

