// The sounds things make on their own: a character's barks at low blood, at
// money and at its last humanity; a container opened, ammunition used up, a
// thing's first activation and a thing dropped beside another.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSequence.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdIni.h"
#include "math/mathMisc.h"
#include "platform/platSound.h"
#include "support/kagWriter.h"
#include "support/kotWriter.h"
#include "support/tempDataTree.h"
#include "support/testTempDir.h"
#include "support/twoRooms.h"
#include "support/wavWriter.h"

namespace {

// Every mode plays a sound named after it.
const char* const kModes[] = {"create",      "activate",    "drop",     "use",     "vox_lowblood",
                              "vox_gotcash", "vox_lostallhumanity", "startmove", "stopmove", "moving"};

// Each test works the same way: make things from the templates written here, cause one event, then
// read the mixer's channels to learn what was played. Because a mode's sound file carries the
// mode's own name, a channel's sound name tells which mode fired. The clock, the sequence mode and
// the mixer are globals, so what a test changes in them lasts until TearDown or the test itself
// puts it back.
class ThingFoley : public testing::Test {
protected:
    void SetUp() override
    {
        StdIni::SetFilePath(dir.File("lirenne.ini").c_str());
        stdFile_Startup();
        KagWriter kag;
        for (const char* m : kModes) {
            ASSERT_TRUE(tree.Write(std::string("Sounds/Actors/") + m + ".wav",
                                   wavWriter_Build(WavWriterFormat{}, wavWriter_Constant(100, 1, 100))));
            // The moving sound of a track mover loops until it arrives.
            kag.Line(std::string(m) + " " + m + (std::string(m) == "moving" ? " local looping" : " local"));
        }
        ASSERT_TRUE(tree.WriteText("Misc/Foley/things.kag", kag.text));
        ASSERT_EQ(stdFile_SetRoot(1, tree.Path().c_str(), 1), 1);
        ASSERT_EQ(gameutilTemplate_Startup(), 1);
        ASSERT_EQ(gameThing_Startup(), 1);
        platSound_SetLoopback(1);
        ASSERT_EQ(gameMixer_Startup(0), 1);
        ASSERT_EQ(gameFoley_Startup(), 1);
        KotWriter w;
        // mods is taken by value, so the foley entry is added to a private copy and every template
        // ends up pointing at the one things.kag written above.
        auto add = [&w](const char* name, std::vector<std::pair<const char*, const char*>> mods) {
            KotTemplate& t = w.Add(name);
            mods.push_back({"foley", "things.kag"});
            for (auto [k, v] : mods) t.modifiers.push_back(kotWriter_Make(k, v));
        };
        add("man", {{"type", "0"}});
        add("door", {{"type", "2"}, {"TEMPLATE_MOVETYPE", "2"}});
        add("chest", {{"type", "8"}});
        add("gun", {{"type", "5"}, {"WEAPON_AMMOTYPE1", "4"}});
        add("clip", {{"type", "1"}, {"item_type", "9"}, {"ITEM_ID", "4"}, {"item_amount", "5"}});
        std::vector<uint8_t> b = w.Build();
        ASSERT_NE(gameutilTemplate_LoadBuffer("things", b.data(), b.size()), nullptr);
        // The low-blood bark needs this mode; the "outside the game" case below expects silence
        // without it.
        mainSequence.mode = MAINSEQUENCE_MODE_GAME;
        stdClock.gameTime = 1000;
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        // The mode and the request outlive a test: the humanity test, for one, leaves an end-game
        // request behind. Deleted things still waiting are freed while the foley and mixer are up,
        // and the modules then stop in the reverse of their start order.
        mainSequence.mode = MAINSEQUENCE_MODE_MOVIE;
        mainSequence.request = 0;
        gameThing_FreePending();
        gameFoley_Shutdown();
        gameMixer_Shutdown();
        platSound_SetLoopback(0);
        gameThing_Shutdown();
        gameutilTemplate_Shutdown();
        stdFile_Shutdown();
        StdIni::SetFilePath(nullptr);
    }
    // The sounds playing now, by name; the mixer is emptied after unless kept.
    std::vector<std::string> Heard(bool bKeep = false)
    {
        // Names are copied into strings before the channels are stopped, so the result does not
        // depend on what the mixer holds afterwards.
        std::vector<std::string> names;
        for (const GameMixerChannel& c : gameMixer_pMixer->aChannels)
            if (c.pSound) names.emplace_back(c.pSound->name);
        // Without this a sound still in its channel would be reported again by the next call.
        if (!bKeep) gameMixer_pMixer->StopAll();
        // "use.wav" becomes "use"; a name of four characters or fewer is left whole.
        for (std::string& n : names)
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".wav") == 0) n.resize(n.size() - 4);
        // Channel order says nothing useful, so sorting makes the lists comparable. Duplicates
        // stay, so a sound played twice fails an exact match.
        std::sort(names.begin(), names.end());
        return names;
    }
    GameActor* Man() { return static_cast<GameActor*>(gameThing_CreateByName("man", 0)); }

    TestTempDir dir;
    TempDataTree tree;
};

using Names = std::vector<std::string>;

TEST_F(ThingFoley, LowBloodIsSaidOnceOnTheWayDown)
{
    GameActor* man = Man();
    ASSERT_NE(man->pFoley, nullptr);
    man->SetStat(RPG_STAT_BLOODPOOL, 100.0f);
    man->SetStat(RPG_STAT_BLOOD, 25.0f);
    // Drops whatever the setup steps may have played, so the next check sees the fall to 20 alone.
    Heard();
    // With a pool of 100, going from 25 to 20 crosses the low mark. Going on to 15 starts below it
    // and must stay silent.
    man->SetStat(RPG_STAT_BLOOD, 20.0f);
    EXPECT_EQ(Heard(), Names{"vox_lowblood"});
    man->SetStat(RPG_STAT_BLOOD, 15.0f);
    EXPECT_EQ(Heard(), Names{});
    // Only characters that speak and can act say it.
    struct Case {
        const char* what;
        uint8_t type;
        uint32_t state;
        uint32_t mode;
    } quiet[] = {{"a blood drinker", 2, 0, MAINSEQUENCE_MODE_GAME},
                 {"blocked", 0, ACTOR_STATE_BLOCKED, MAINSEQUENCE_MODE_GAME},
                 {"outside the game", 1, 0, MAINSEQUENCE_MODE_MOVIE}};
    // All three conditions are set afresh in each case, so the block from the second does not
    // carry into the third.
    for (const Case& c : quiet) {
        man->actorType = c.type;
        man->actorFlags |= ACTOR_FLAG_NOBLOODDEATH;
        man->actorState = c.state;
        mainSequence.mode = c.mode;
        // Blood is raised to 25 first so that the fall to 20 crosses the mark again; otherwise
        // silence would prove nothing.
        man->SetStat(RPG_STAT_BLOOD, 25.0f);
        man->SetStat(RPG_STAT_BLOOD, 20.0f);
        EXPECT_EQ(Heard(), Names{}) << c.what;
    }
    man->Delete();
}

TEST_F(ThingFoley, MoneyIsRemarkedNowAndThenAndHumanityLostAlways)
{
    GameActor* man = Man();
    // A fixed seed keeps the count of remarks the same from run to run.
    mathMisc_SRand(7);
    int remarks = 0;
    for (int i = 0; i < 200; ++i) {
        man->AddCash(11);
        // Emptying the mixer on each turn counts every remark once. At one in five, 200 gifts give
        // about 40, well inside the limits below.
        remarks += static_cast<int>(Heard().size());
    }
    EXPECT_GT(remarks, 20);  // about one in five
    EXPECT_LT(remarks, 70);
    // 10 is the largest sum that goes unremarked, against 11 above. The mixer is not emptied
    // between gifts, so a single remark among the 50 would show.
    for (int i = 0; i < 50; ++i) man->AddCash(10);  // too little to mention
    EXPECT_EQ(Heard(), Names{});

    man->actorFlags |= ACTOR_FLAG_HUMANITYENDSGAME;
    man->SetStat(RPG_STAT_HUMANITY, 0.0f);
    EXPECT_EQ(Heard(), Names{"vox_lostallhumanity"});
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_ENDGAME);
    man->Delete();
}

TEST_F(ThingFoley, ActivationOpeningAndReloadingSound)
{
    GameActor* man = Man();
    man->Finalize();
    EXPECT_EQ(Heard(), Names{"create"});

    GameThing* chest = gameThing_CreateByName("chest", 0);
    static_cast<GameContainer*>(chest)->Open(man);
    // The exact match also shows that making the chest by name, without finalizing it, plays no
    // create sound.
    EXPECT_EQ(Heard(), Names{"activate"});
    chest->Delete();

    GameWeapon* gun = static_cast<GameWeapon*>(gameThing_CreateByName("gun", 0));
    ASSERT_TRUE(man->PlaceItemInGrid(gun, ICON_FLAGID_MAIN, 0));
    GameItem* clip = static_cast<GameItem*>(gameThing_CreateByName("clip", 0));
    ASSERT_TRUE(man->PlaceItemInGrid(clip, ICON_FLAGID_MAIN, 0));
    // An empty gun leaves room for the clip's 5 rounds. The clip fits because its ITEM_ID of 4
    // equals the gun's WEAPON_AMMOTYPE1.
    gun->modes[0].ammo = 0;
    ASSERT_EQ(gun->ReloadFromInventory(), 1);
    EXPECT_EQ(Heard(), Names{"use"});
    man->Delete();
}

TEST_F(ThingFoley, ADroppedThingLandsWithASound)
{
    GameWorld* w = twoRooms_Load();
    ASSERT_NE(w, nullptr);
    Matrix34 m = mathMatrix_identity;
    m.pos = {50.0f, 30.0f, 0.0f};
    GameThing* man = gameThing_CreateAt(gameutilTemplate_Find("man"), w, &w->aSectors[0], m);
    ASSERT_NE(man, nullptr);
    // Clears the sounds of the man's own arrival, which would otherwise add a second "create".
    Heard();
    GameThing* clip = gameThing_CreateByName("clip", 0);
    ASSERT_EQ(gameThing_PlaceNear(clip, man), 1);
    // Heard sorts its names, so this checks that both sounds played once, not which came first.
    EXPECT_EQ(Heard(), (Names{"create", "drop"}));  // activated, then dropped
    w->Destroy();
}

TEST_F(ThingFoley, TrackMoverLoopsItsMovingSoundUntilItArrives)
{
    GameWorld* w = twoRooms_Load();
    ASSERT_NE(w, nullptr);
    Matrix34 m = mathMatrix_identity;
    m.pos = {20.0f, 50.0f, 0.0f};
    GameThing* door = gameThing_CreateAt(gameutilTemplate_Find("door"), w, &w->aSectors[0], m);
    ASSERT_NE(door, nullptr);
    // Frame 0 is where the door already stands, at x 20; frame 1 is at x 60, which gives the 40
    // units of travel.
    door->numFrames = 2;
    door->aFrames = new GameFrame[2]{{{0, 0, 0}, {20, 50, 0}}, {{0, 0, 0}, {60, 50, 0}}};
    Heard();
    ASSERT_TRUE(door->MoveToFrame(1, 100.0f, 0));
    EXPECT_NE(door->movingSoundHandle, 0u);
    // The channels are kept here because stopping them would end the loop, and the later check
    // that arrival ends it would then prove nothing.
    EXPECT_EQ(Heard(true), (Names{"moving", "startmove"}));
    // 40 units at 100 a second.
    stdClock.gameDeltaSec = 0.1f;
    // The trip takes 0.4 seconds, so four steps of 0.1 cover it and the fifth is a margin.
    // gameTime counts milliseconds and must advance in step with gameDeltaSec.
    for (int i = 0; i < 5; ++i) {
        stdClock.gameTime += 100;
        w->UpdateThings();
    }
    EXPECT_FALSE(door->IsMoving());
    EXPECT_EQ(door->movingSoundHandle, 0u);
    // Single names are counted rather than the whole list compared, since "startmove" was left in
    // the mixer and may still be there.
    Names now = Heard(true);
    EXPECT_EQ(std::count(now.begin(), now.end(), "moving"), 0);
    EXPECT_EQ(std::count(now.begin(), now.end(), "stopmove"), 1);
    // The step length is global and TearDown does not reset it, so it is put back here.
    stdClock.gameDeltaSec = 0.0f;
    w->Destroy();
}

}  // namespace
