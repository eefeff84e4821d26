// Saved games under damage and sudden death, each a hundred or more whole
// restores: corrupted variants of a real save are refused with the running
// game kept, and saves killed at random moments leave one whole save.

#include "Game/Main/mainSave.h"

#include "mainSaveFixture.h"

#include <cstdio>

namespace {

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

// Saves killed at random moments: a child process saves over and over, each
// save a different game (its clock and a thing's place); it is killed with
// SIGKILL at a random moment, and the slot must then restore whole, as one
// of the saves: the clock and the thing's place agree.
TEST_F(MainSaveTest, SavesKilledAtRandomMomentsLeaveTheOldSaveOrTheNewOne)
{
    mainSequence.saveSlotRequested = 4;
    GameThing* t = Scene()->aThings[0];
    const uint32_t guid = t->GetGUID();
    stdClock.gameTime = 1000;
    t->SetPos({1.0f, 20.0f, 0.0f});
    ASSERT_EQ(mainSequence.SaveGame(), 1);
    uint32_t seed = 12345;
    for (int round = 0; round < 100; ++round) {
        const pid_t saver = fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            for (uint32_t k = 2;; ++k) {
                stdClock.gameTime = 1000 * k;
                t->SetPos({static_cast<float>(k), 20.0f, 0.0f});
                mainSequence.SaveGame();
            }
        }
        seed = seed * 1103515245u + 12345u;
        usleep(1000 + (seed >> 8) % 20000);
        kill(saver, SIGKILL);
        int status = 0;
        waitpid(saver, &status, 0);
        // The check runs in a child of its own, so the game here stays as it is.
        const pid_t checker = fork();
        ASSERT_GE(checker, 0);
        if (checker == 0) {
            // Quiet without a capture: a capture's file would be left behind
            // by the _exit below.
            std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
            (void)quiet;
            mainSequence.EndRunningGame();  // nothing to put aside in the checker
            mainSequence.restoreSlotRequested = 4;
            int ok = mainSequence.RestoreGame();
            GameThing* back = ok ? gameThing_FindByGUID(guid) : nullptr;
            ok = back && back->matrix.pos.x * 1000.0f == static_cast<float>(stdClock.gameTime);
            _exit(ok ? 0 : 1);
        }
        ASSERT_EQ(waitpid(checker, &status, 0), checker);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
}

}  // namespace
