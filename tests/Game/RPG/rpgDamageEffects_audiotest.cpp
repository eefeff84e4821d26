// The sample's fighters as a player meets them: the brigand struck cries
// out, bleeds and sheds a gib, and dies with a death cry, a fall and its
// treasure beside it; the hall's shade cries under a Blood Bolt. Everything
// comes from the built sample tree (its templates, foley set, sounds and
// treasure table).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgTreasure.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdIni.h"
#include "math/mathMisc.h"
#include "platform/platSound.h"
#include "support/testTempDir.h"
#include "support/twoRooms.h"

namespace {

class SampleWounds : public testing::Test {
protected:
    void SetUp() override
    {
        StdIni::SetFilePath(dir.File("lirenne.ini").c_str());
        netGame = NetGame{};
        gameOptions = GameOptions{};
        stdFile_Startup();
        ASSERT_EQ(stdFile_SetRoot(1, (std::string(CORVANE_BINARY_DIR) + "/gamedata").c_str(), 1), 1);
        ASSERT_EQ(gameutilTemplate_Startup(), 1);
        ASSERT_EQ(gameThing_Startup(), 1);
        rpgTreasure_Startup();
        platSound_SetLoopback(1);
        ASSERT_EQ(gameMixer_Startup(0), 1);
        ASSERT_EQ(gameFoley_Startup(), 1);
        ASSERT_NE(gameutilTemplate_LoadFile("global.kot"), nullptr);
        mainSequence.mode = MAINSEQUENCE_MODE_GAME;
        stdClock.gameTime = 1000;
        w = twoRooms_Load();
        ASSERT_NE(w, nullptr);
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        if (w) w->Destroy();
        mainSequence.mode = MAINSEQUENCE_MODE_MOVIE;
        mainSequence.request = 0;
        gameThing_FreePending();
        gameFoley_Shutdown();
        gameMixer_Shutdown();
        platSound_SetLoopback(0);
        rpgTreasure_Shutdown();
        gameThing_Shutdown();
        gameutilTemplate_Shutdown();
        stdFile_Shutdown();
        StdIni::SetFilePath(nullptr);
    }
    GameActor* Stand(const char* name, float x)
    {
        Matrix34 m = mathMatrix_identity;
        m.pos = {x, 50.0f, 0.0f};
        return static_cast<GameActor*>(gameThing_CreateAt(gameutilTemplate_Find(name), w, &w->aSectors[0], m));
    }
    // The sounds playing now, by name; the mixer is emptied after.
    static std::vector<std::string> Heard()
    {
        std::vector<std::string> names;
        for (const GameMixerChannel& c : gameMixer_pMixer->aChannels)
            if (c.pSound) names.emplace_back(c.pSound->name);
        gameMixer_pMixer->StopAll();
        for (std::string& n : names)
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".wav") == 0) n.resize(n.size() - 4);
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<GameThing*> Find(const char* name) const
    {
        std::vector<GameThing*> out;
        for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld)
            if (std::string(t->templateName) == name && !t->IsDestroyed()) out.push_back(t);
        return out;
    }

    TestTempDir dir;
    GameWorld* w = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(SampleWounds, TheBrigandCriesBleedsAndDiesLeavingItsTreasure)
{
    GameActor* brigand = Stand("brigand", 60.0f);
    GameActor* hero = Stand("townsman", 30.0f);
    ASSERT_NE(brigand, nullptr);
    ASSERT_NE(brigand->pFoley, nullptr);
    EXPECT_EQ(brigand->gibClass, 1);
    Heard();
    // A blow of 12 against 60 health: the hit's sound and cry, a spray of
    // the sample's blood emitter, and (2 x 12 > u x 48 for every u below
    // one half) perhaps a gib.
    mathMisc_SRand(3);
    const float dealt = brigand->Damage(hero, DAMAGEKIND_MELEE, DAMAGE_LETHAL, 12.0f, 1, 0);
    ASSERT_GT(dealt, 0.0f);
    EXPECT_EQ(Heard(), (Names{"grunt", "hitflesh"}));
    std::vector<GameThing*> blood = Find("blood0");
    ASSERT_EQ(blood.size(), 1u);
    EXPECT_EQ(blood[0]->expireTime, stdClock.gameTime + 300);
    // Within 3.5 s the next blow is silent.
    brigand->Damage(hero, DAMAGEKIND_MELEE, DAMAGE_LETHAL, 12.0f, 1, 0);
    EXPECT_EQ(Heard(), Names{});

    // Heavy blows always tear a gib off: 2 x 40 is more than any u x health.
    const size_t gibsBefore = Find("gib_1_0").size();
    brigand->health = 40.0f;
    brigand->Damage(hero, DAMAGEKIND_MELEE, DAMAGE_LETHAL, 20.0f, 1, 0);
    EXPECT_EQ(Find("gib_1_0").size(), gibsBefore + 1);

    // The killing blow: its death cry and fall, and a treasure of class 1.
    stdClock.gameTime += 4000;
    brigand->Damage(hero, DAMAGEKIND_MELEE, DAMAGE_LETHAL, 100.0f, 1, 0);
    EXPECT_TRUE(brigand->actorFlags & ACTOR_FLAG_DEAD);
    EXPECT_EQ(Heard(), (Names{"bodyfall", "deathcry"}));
    EXPECT_EQ(Find("bloodvial").size() + Find("shortsword").size(), 1u);
}

TEST_F(SampleWounds, TheShadeCriesUnderABloodBolt)
{
    GameActor* shade = Stand("shade", 60.0f);
    GameActor* caster = Stand("townsman", 30.0f);
    ASSERT_NE(shade->pFoley, nullptr);
    Heard();
    shade->Damage(caster, DAMAGEKIND_EFFECT, DAMAGE_AGGRAVATED, 15.0f, 1, 0);
    EXPECT_EQ(Heard(), (Names{"grunt", "hitflesh"}));
    EXPECT_EQ(Find("blood0").size(), 1u);
}

}  // namespace
