// Foley played through the mixer on a loopback device.
#include "Game/Gamelib/gameFoley.h"

#include <gtest/gtest.h>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Sim/simControl.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdIni.h"
#include "platform/platSound.h"
#include "support/kagWriter.h"
#include "support/tempDataTree.h"
#include "support/testTempDir.h"
#include "support/wavWriter.h"

namespace {

// Plays a thing's foley through the real mixer and inspects the channels that result. The fixture
// writes three sounds and a foley file into a temporary tree, starts the modules from the file
// layer up to foley, and gives one prop that foley file. The tests then call PlayFoley with a mode
// number and look up the returned handle in the mixer. They stop all channels between plays, so
// that each check sees only its own sound.
class FoleyPlayTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Settings are pointed at the temporary folder before anything starts, which keeps the
        // user's own file out of the test.
        StdIni::SetFilePath(dir.File("lirenne.ini").c_str());
        stdFile_Startup();
        for (const char* n : {"step1", "step2", "step3"})
            ASSERT_TRUE(tree.Write(std::string("Sounds/Actors/") + n + ".wav",
                                   wavWriter_Build(WavWriterFormat{}, wavWriter_Constant(100, 1, 100))));
        // The tests reach these modes by number: walk_wood is 35, walk_stone 33 and walk_dirt 29.
        // The three walk_dirt lines form one mode with three sounds to choose from.
        ASSERT_TRUE(tree.WriteText("Misc/Foley/guard.kag", KagWriter()
                                                                .Line("walk_wood step1 local")
                                                                .Line("walk_stone step1 0.5 1.2 300")
                                                                .Line("walk_dirt step1")
                                                                .Line("walk_dirt step2")
                                                                .Line("walk_dirt step3")
                                                                .text));
        ASSERT_EQ(stdFile_SetRoot(1, tree.Path().c_str(), 1), 1);
        ASSERT_EQ(gameutilTemplate_Startup(), 1);
        ASSERT_EQ(gameThing_Startup(), 1);
        // Loopback is chosen before the mixer starts, so that the mixer opens on it and needs no
        // real sound device.
        platSound_SetLoopback(1);
        ASSERT_EQ(gameMixer_Startup(0), 1);
        ASSERT_EQ(gameFoley_Startup(), 1);
        thing = gameThing_CreateByType(THING_TYPE_PROP);
        ASSERT_NE(thing, nullptr);
        ASSERT_EQ(thing->SetFoley("guard.kag"), 1);
        // Cleared last, so a test that reads the counter sees only its own assertions.
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early, perhaps with this global still pointing at its
        // actor, so it is cleared before anything else is taken down.
        simControl_pCurrentControl = nullptr;
        // The prop is deleted while the foley and mixer modules it uses are still up; the modules
        // then stop in reverse order of starting.
        thing->Delete();
        gameFoley_Shutdown();
        gameMixer_Shutdown();
        platSound_SetLoopback(0);
        gameThing_Shutdown();
        gameutilTemplate_Shutdown();
        stdFile_Shutdown();
        StdIni::SetFilePath(nullptr);
    }
    // Valid only between the mixer's startup and shutdown, as it dereferences the global pointer.
    GameMixer& M() { return *gameMixer_pMixer; }

    TestTempDir dir;
    TempDataTree tree;
    GameThing* thing = nullptr;
};

TEST_F(FoleyPlayTest, ModesPlayAtTheThingOrLocallyAsTheirEntrySays)
{
    uint32_t h = 0;
    // "local": no position even with a thing.
    ASSERT_EQ(thing->PlayFoley(35, nullptr, &h, 0), 1);
    GameMixerChannel* c = M().GetChannel(h);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, MIXERCHANNEL_TYPE_2D);
    EXPECT_FALSE(c->flags & (MIXERCHANNEL_FLAG_LINKTOPOS | MIXERCHANNEL_FLAG_LINKTOTHING));
    M().StopAll();

    // The default link: at the thing, with the entry's volume, pitch and distances.
    ASSERT_EQ(thing->PlayFoley(33, nullptr, &h, 0), 1);
    c = M().GetChannel(h);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, MIXERCHANNEL_TYPE_3D);
    EXPECT_EQ(c->pThing, thing);
    EXPECT_FLOAT_EQ(c->maxVolume, 0.5f);
    // The entry's pitch of 1.2 scales the rate of 22050 to 26460.
    EXPECT_EQ(c->rate, static_cast<uint32_t>(1.2 * 22050));
    EXPECT_FLOAT_EQ(c->minDistance, 300.0f);
    // The walk_stone line ends at 300, the near distance, so 1000 is not from the entry but a
    // default.
    EXPECT_FLOAT_EQ(c->maxDistance, 1000.0f);
    M().StopAll();

    EXPECT_EQ(thing->PlayFoley(151, nullptr, &h, 0), 0);
    EXPECT_EQ(thing->PlayFoley(0, nullptr, &h, 0), 0);  // no entry
    thing->flags |= THING_FLAG_NOFOLEY;
    // Mode 35 played above, so the flag alone makes it fail here.
    EXPECT_EQ(thing->PlayFoley(35, nullptr, &h, 0), 0);
    thing->flags &= ~THING_FLAG_NOFOLEY;

    // The controlled character is in another world: success, and no sound.
    GameActor* other = static_cast<GameActor*>(gameThing_CreateByType(THING_TYPE_ACTOR));
    ASSERT_NE(other, nullptr);
    other->pWorld = reinterpret_cast<GameWorld*>(other);  // any world that is not the thing's
    simControl_pCurrentControl = other;
    EXPECT_EQ(thing->PlayFoley(33, nullptr, &h, 0), 1);
    // The return value is 1 whether or not a sound is heard, so the channels are counted to tell
    // the cases apart.
    EXPECT_EQ(M().active3dChannels + M().active2dChannels, 0u);
    // In the thing's own world it is heard.
    other->pWorld = thing->pWorld;
    EXPECT_EQ(thing->PlayFoley(33, nullptr, &h, 0), 1);
    EXPECT_EQ(M().active3dChannels + M().active2dChannels, 1u);
    M().StopAll();
    simControl_pCurrentControl = nullptr;
    // The actor was lent a world pointer without being placed in a world, so the pointer is taken
    // back before the actor is deleted.
    other->pWorld = nullptr;
    other->Delete();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(FoleyPlayTest, AModeOfThreeLinesPlaysEachAboutOneTimeInThree)
{
    int counts[3] = {};
    // With 300 plays each sound is expected about 100 times. The bounds of 60 and 140 lie nearly
    // five standard deviations away (one is about 8), so a fair choice hardly ever fails.
    for (int i = 0; i < 300; ++i) {
        uint32_t h = 0;
        ASSERT_EQ(thing->PlayFoley(29, nullptr, &h, 0), 1);
        const char* name = M().GetChannel(h)->pSound->name;
        // The fifth character of the name is its number: "step2" gives '2' - '1' = 1, the second
        // counter. Renaming the sounds would break this.
        ++counts[name[4] - '1'];
        // Stopped on each round, or hundreds of plays could pile up and run the mixer out of
        // channels.
        M().StopAll();
    }
    for (int n : counts) {
        EXPECT_GT(n, 60);
        EXPECT_LT(n, 140);
    }
}

}  // namespace
