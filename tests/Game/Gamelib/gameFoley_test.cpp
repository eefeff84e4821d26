/*
 * Checks foley sets: the lookup of mode words, the reading of KAG text into linked lists of sound
 * entries held per mode number, and what becomes of a set once it is released. The fixture builds
 * a temporary data tree with four short sounds and makes it file root 1, so a test writes a KAG
 * file and then asks for it by its bare name. The file layer starts first, then sounds, then
 * foley, and they stop in reverse, since entries point at loaded sounds. Tests that load sets end
 * by checking that no assertion was raised.
 */
#include "Game/Gamelib/gameFoley.h"

#include <gtest/gtest.h>

#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameSound.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "support/kagWriter.h"
#include "support/tempDataTree.h"
#include "support/wavWriter.h"

namespace {

class FoleyTest : public testing::Test {
protected:
    void SetUp() override
    {
        stdFile_Startup();
        for (const char* n : {"step1", "step2", "step3", "thud"})
            ASSERT_TRUE(tree.Write(std::string("Sounds/Actors/") + n + ".wav",
                                   wavWriter_Build(WavWriterFormat{}, wavWriter_Constant(100, 1, 100))));
        ASSERT_EQ(stdFile_SetRoot(1, tree.Path().c_str(), 1), 1);
        ASSERT_EQ(gameSound_Startup(), 1);
        ASSERT_EQ(gameFoley_Startup(), 1);
        // Zeroed after the start-up calls, so a test's closing check counts only what its own body
        // raised.
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        gameFoley_Shutdown();
        gameSound_Shutdown();
        stdFile_Shutdown();
    }
    // A failed ASSERT here leaves only this helper; the test itself runs on and then fails at its
    // gameFoley_Get.
    void Write(const char* name, const KagWriter& w) { ASSERT_TRUE(tree.WriteText(std::string("Misc/Foley/") + name, w.text)); }
    TempDataTree tree;
};

// Thing and interface words share one range of numbers, so "create" and "BUTTONDEPRESS" both give
// 0. Case is ignored, and an unknown or empty word gives -1.
TEST_F(FoleyTest, ModeWordsCoverThingAndInterfaceModes)
{
    const struct {
        const char* word;
        int mode;
    } cases[] = {{"create", 0},           {"bloodpointdrain", 27}, {"walk_carpet", 28},  {"walk_woodcreaky", 36},
                 {"run_carpet", 37},      {"scuff_woodcreaky", 54}, {"damage", 55},      {"damage_disease", 64},
                 {"death", 65},           {"death_lethal", 66},     {"death_bodyfall", 75}, {"vox_damage", 91},
                 {"vox_damage_lethal", 92}, {"vox_death", 101},     {"vox_death_disease", 110}, {"staked", 111},
                 {"vox_wakeup", 150},     {"WALK_Wood", 35},        {"BUTTONDEPRESS", 0}, {"stcreateobj", 21},
                 {"nothing", -1},         {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(gameFoley_FindMode(c.word), c.mode) << c.word;
}

TEST_F(FoleyTest, EntriesTakeNumbersInOrderAndTheLastLinkWordWins)
{
    // The numbers are volume, rate scale, minimum and maximum distance, in that order; a missing
    // one keeps its default. The opening comment counts as a line, which is why "missing" is
    // reported at 5.
    Write("guard.kag", KagWriter()
                           .Comment(" footsteps")
                           .Line("walk_wood step1 0.5 1.2 300")
                           .Line("walk_wood step2 linktopos local")
                           .Line("walk_wood step3 2.0 1 10 20 99 looping hipriority voice true3d bogus")
                           .Line("hitflesh missing 1.0")
                           .Line("nonsense thud")
                           .Line("swing\tthud\tlocal linktothing")
                           .Line("drop"));
    testing::internal::CaptureStderr();
    GameFoleySet* set = gameFoley_Get("Guard.KAG");
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(set, nullptr);
    // Each line passed over is told by its file, number and fault.
    for (const char* told : {"guard.kag(5): the sound \"missing\" is not there, line ignored",
                             "guard.kag(6): unknown mode \"nonsense\", line ignored",
                             "guard.kag(8): no sound after \"drop\", line ignored"})
        EXPECT_NE(err.find(told), std::string::npos) << told << "\n" << err;
    EXPECT_STREQ(set->name, "guard.kag");
    EXPECT_EQ(set->refCount, 1);

    // Newest first; the head holds the count.
    GameFoleyEntry* e = set->aModes[35];
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->count, 3u);
    EXPECT_STREQ(e->pSound->name, "step3");
    EXPECT_FLOAT_EQ(e->volume, 1.0f);  // clamped
    EXPECT_FLOAT_EQ(e->rateScale, 1.0f);
    EXPECT_FLOAT_EQ(e->minDistance, 10.0f);
    EXPECT_FLOAT_EQ(e->maxDistance, 20.0f);
    // Four flag words give five bits, because without a link word the default link stays set. The
    // fifth number, 99, and "bogus" change nothing.
    EXPECT_EQ(e->flags, 0x2u | 0x8u | 0x1u | 0x100u | 0x20u);
    e = e->next;
    EXPECT_STREQ(e->pSound->name, "step2");
    EXPECT_EQ(e->flags, MIXERCHANNEL_FLAG_LOCAL);  // "local" after "linktopos"
    e = e->next;
    EXPECT_STREQ(e->pSound->name, "step1");
    EXPECT_FLOAT_EQ(e->volume, 0.5f);
    EXPECT_FLOAT_EQ(e->rateScale, 1.2f);
    EXPECT_FLOAT_EQ(e->minDistance, 300.0f);
    EXPECT_FLOAT_EQ(e->maxDistance, 1000.0f);
    EXPECT_EQ(e->next, nullptr);

    EXPECT_EQ(set->aModes[7], nullptr);  // its sound is missing
    ASSERT_NE(set->aModes[5], nullptr);
    EXPECT_EQ(set->aModes[5]->flags, MIXERCHANNEL_FLAG_LINKTOTHING);  // "local" took the default link away
    EXPECT_EQ(set->aModes[18], nullptr);
    // 151 lies just past vox_wakeup's 150, while 7 is a valid mode whose list is empty; both play
    // nothing.
    EXPECT_EQ(gameFoley_PlayMode(set, nullptr, 151, nullptr), 0);
    EXPECT_EQ(gameFoley_PlayMode(set, nullptr, 7, nullptr), 0);
    EXPECT_EQ(gameFoley_Get("nothing.kag"), nullptr);
    gameFoley_Release(set, 1);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(FoleyTest, ReleasedSetsWaitOnARingOfThirtyTwo)
{
    Write("a.kag", KagWriter().Line("drop thud"));
    GameFoleySet* a = gameFoley_Get("a.kag");
    ASSERT_NE(a, nullptr);
    // With 0 the set stays in memory without a user, so the pointer may still be read below.
    gameFoley_Release(a, 0);
    EXPECT_TRUE(a->IsFreeCandidate());
    // Changed on disk: the waiting set comes back as it was read.
    Write("a.kag", KagWriter().Line("pickup thud"));
    EXPECT_EQ(gameFoley_Get("a.kag"), a);
    EXPECT_FALSE(a->IsFreeCandidate());
    EXPECT_NE(a->aModes[18], nullptr);
    EXPECT_EQ(a->aModes[19], nullptr);
    gameFoley_Release(a, 0);

    // 32 more released sets push it out; it is then read afresh.
    for (int i = 0; i < 32; ++i) {
        std::string name = "s" + std::to_string(i) + ".kag";
        Write(name.c_str(), KagWriter().Line("drop thud"));
        GameFoleySet* s = gameFoley_Get(name.c_str());
        ASSERT_NE(s, nullptr);
        gameFoley_Release(s, 0);
    }
    // By now the 32nd release has pushed the first set out, so the old pointer must not be read.
    // The contents are compared, not the address, which a new set could happen to reuse.
    GameFoleySet* again = gameFoley_Get("a.kag");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->aModes[19], nullptr);
    gameFoley_Release(again, 1);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace
