// Saved games: a slot written and read back brings back the location, a
// moved and a removed thing, the clock and the counters; every write, flush
// and rename failed in turn leaves the old slot as it was and reports the
// failure; damaged main files are refused with the running game kept.

#include "Game/Main/mainSave.h"

#include <gtest/gtest.h>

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
#include "Game/Sim/simAnimate.h"
#include "Game/Sim/simExplosion.h"
#include "Gameutil/gameString.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kilWriter.h"
#include "support/kotWriter.h"
#include "support/kscWriter.h"
#include "support/ksdWriter.h"
#include "support/saveWriter.h"
#include "support/tempDataTree.h"
#include "support/twoRooms.h"

namespace {

KsdThing Placed(const char* tpl, int32_t sector, float x)
{
    KsdThing t;
    t.modifiers = {KsdModifier::Text(TEMPLATE_MOD_BASEDON, tpl), KsdModifier::Int(TEMPLATE_MOD_SECTOR, sector),
                   KsdModifier::Floats(TEMPLATE_MOD_POSITION, x, 50, 0)};
    return t;
}

class MainSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.Enter());
        ASSERT_TRUE(tree.Write("Levels/rooms.kil", kilWriter_Write(twoRooms_Level()).bytes));
        KotWriter kot;
        kot.Add("crate").modifiers.push_back(KotModifier::Int(TEMPLATE_MOD_TYPE, THING_TYPE_PROP));
        ASSERT_TRUE(tree.Write("Misc/Templates/props.kot", kot.Build()));
        KsdScene s;
        s.templateFiles = {"props.kot"};
        s.things = {Placed("crate", 0, 40), Placed("crate", 1, 150)};
        KsdStartPoint p;
        p.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 50, 50, 0};
        s.startPoints.push_back(p);
        ASSERT_TRUE(tree.Write("Scenes/a.ksd", ksdWriter_Write(s).bytes));
        ASSERT_TRUE(tree.Write("Scenes/b.ksd", ksdWriter_Write(s).bytes));
        stdFile_Startup();
        gameString_Startup();
        gameutilTemplate_Startup();
        gameThing_Startup();
        netGame = NetGame{};
        gameChronicle.Clear();
        mainSequence = MainSequence{};
        ASSERT_EQ(mainSave_Startup(), 1);
        gameTeleport_Startup();
        simAnimate_Startup();
        simExplosion_Startup();
        stdClock.gameTime = 1000;
        stdDebug_nAssertions = 0;
        KscWriter w;
        w.Location("Haven", "rooms", "a.ksd").Location("Crypt", "rooms", "b.ksd");
        ASSERT_TRUE(tree.WriteText("Chronicles/test.ksc", w.text));
        ASSERT_EQ(mainSequence.StartChronicle("test.ksc"), 1);
    }
    void TearDown() override
    {
        platFile_ClearFailure();
        mainSequence.EndRunningGame();
        gameThing_FreePending();
        EXPECT_EQ(stdDebug_nAssertions, 0u);
        mainSave_Shutdown();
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
        std::vector<std::vector<uint8_t>> out;
        for (const char* f : {"!main.ksg", "location_0.ksw", "location_1.ksw"})
            out.push_back(tree.Read(std::string(dir) + "/" + f));
        return out;
    }

    TempDataTree tree;
};

TEST_F(MainSaveTest, SaveThenRestoreBringsBackTheLocationThingsClockAndCounters)
{
    GameThing* moved = Scene()->aThings[0];
    GameThing* removed = Scene()->aThings[1];
    const uint32_t movedGuid = moved->GetGUID(), removedGuid = removed->GetGUID();
    gameChronicle.SaveLocation(0, 0);
    ASSERT_EQ(mainSequence.ChangeLocation(1, 0, -1, 0), 1);
    moved = nullptr;
    ASSERT_EQ(gameChronicle.curLocation, 1u);
    GameThing* there = Scene(1)->aThings[0];
    there->SetPos({60.0f, 20.0f, 0.0f});
    const uint32_t thereGuid = there->GetGUID();
    Scene(1)->aThings[1]->Destroy(1);
    gameThing_FreePending();
    gameChronicle.aFlags[7] = 77;
    stdClock.gameTime = 123456;
    const uint32_t nextGuid = gameThing_PeekNextGUID();
    const uint32_t nextScript = codexMain_nextGuid;

    mainSequence.saveSlotRequested = 3;
    ASSERT_EQ(mainSequence.SaveGame(), 1);
    EXPECT_NE(std::string(mainSave_ReadTitle("SaveGames\\SP3")).find("("), std::string::npos);

    // The game goes on and changes; the restore takes it back.
    there->SetPos({10.0f, 10.0f, 0.0f});
    gameChronicle.aFlags[7] = 1;
    stdClock.gameTime = 999999;
    ASSERT_EQ(mainSequence.ChangeLocation(0, 0, -1, 0), 1);
    gameThing_NewGUID();
    codexMain_nextGuid += 5;

    mainSequence.restoreSlotRequested = 3;
    ASSERT_EQ(mainSequence.RestoreGame(), 1) << mainSave_lastError;
    EXPECT_EQ(gameChronicle.curLocation, 1u);
    EXPECT_EQ(mainSequence.bSceneActive, 1u);
    EXPECT_EQ(gameChronicle.aFlags[7], 77u);
    EXPECT_EQ(stdClock.gameTime, 123456u);
    EXPECT_EQ(gameThing_PeekNextGUID(), nextGuid);
    EXPECT_EQ(codexMain_nextGuid, nextScript);
    GameThing* back = gameThing_FindByGUID(thereGuid);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->matrix.pos.x, 60.0f);
    EXPECT_EQ(Scene(1)->aThings[1], nullptr);
    // The hall, left before the save, comes back from its state file.
    ASSERT_EQ(mainSequence.ChangeLocation(0, 0, -1, 0), 1);
    EXPECT_NE(gameThing_FindByGUID(movedGuid), nullptr);
    EXPECT_NE(gameThing_FindByGUID(removedGuid), nullptr);
}

TEST_F(MainSaveTest, EveryFailedWriteFlushOrRenameKeepsTheOldSlotAndReportsIt)
{
    mainSequence.saveSlotRequested = 1;
    ASSERT_EQ(mainSequence.SaveGame(), 1);
    const auto old = Slot("SaveGames/SP1");
    ASSERT_FALSE(old[0].empty());
    Scene()->aThings[0]->SetPos({77.0f, 20.0f, 0.0f});
    stdClock.gameTime = 5000;
    uint32_t failures = 0;
    for (uint32_t n = 0; n < 1000; ++n) {
        platFile_InjectFailure(PLATFILE_OP_ALL, n, false);
        testing::internal::CaptureStderr();
        const int ok = mainSequence.SaveGame();
        testing::internal::GetCapturedStderr();
        const uint32_t counted = platFile_GetOpCount();
        platFile_ClearFailure();
        if (ok) {
            ASSERT_LE(counted, n) << "a failed operation was reported as a saved game";
            break;
        }
        ++failures;
        ASSERT_EQ(Slot("SaveGames/SP1"), old) << "operation " << n;
        EXPECT_FALSE(platFile_IsFolder("SaveGames\\SP1.new")) << "operation " << n;
    }
    EXPECT_GT(failures, 5u);
    EXPECT_NE(Slot("SaveGames/SP1"), old);
    // The old slot, kept through every failure, still restores.
    stdClock.gameTime = 1;
    mainSequence.restoreSlotRequested = 1;
    ASSERT_EQ(mainSequence.RestoreGame(), 1) << mainSave_lastError;
    EXPECT_EQ(stdClock.gameTime, 5000u);
}

TEST_F(MainSaveTest, DamagedSavesAreRefusedAndTheRunningGameGoesOn)
{
    mainSequence.saveSlotRequested = 2;
    ASSERT_EQ(mainSequence.SaveGame(), 1);
    const auto good = Slot("SaveGames/SP2");
    uint32_t refused = 0;
    for (uint32_t i = 0; i < 200; ++i) {
        // The game in progress differs from the save.
        GameWorld* w = gameChronicle.GetWorld(gameChronicle.curLocation);
        ASSERT_NE(w, nullptr);
        GameThing* before = w->pWorldThings;
        ASSERT_NE(before, nullptr);
        const uint32_t guid = before->GetGUID();
        before->SetPos({33.0f + static_cast<float>(i % 7), 20.0f, 0.0f});
        const float x = before->matrix.pos.x;
        stdClock.gameTime = 4242 + i;
        // Half the variants damage the main file, half the location's.
        const size_t which = i % 2 ? 0 : 1;
        const char* names[] = {"SaveGames/SP2/!main.ksg", "SaveGames/SP2/location_0.ksw"};
        ASSERT_TRUE(tree.Write(names[which], saveWriter_Corrupt(good[which], i)));
        ASSERT_TRUE(tree.Write(names[1 - which], good[1 - which]));
        mainSequence.restoreSlotRequested = 2;
        testing::internal::CaptureStderr();
        const int ok = mainSequence.RestoreGame();
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(mainSequence.bSceneActive, 1u) << "variant " << i;
        ASSERT_EQ(stdDebug_nAssertions, 0u) << "variant " << i << err;
        if (ok) continue;  // a variant still sound (a changed position, say) is a game
        ++refused;
        EXPECT_NE(err.find(which ? "location_0.ksw" : "!main.ksg"), std::string::npos) << err;
        EXPECT_EQ(stdClock.gameTime, 4242u + i) << "variant " << i;
        GameThing* t = gameThing_FindByGUID(guid);
        ASSERT_NE(t, nullptr) << "variant " << i;
        EXPECT_FLOAT_EQ(t->matrix.pos.x, x);
    }
    EXPECT_GT(refused, 100u);
}

}  // namespace
