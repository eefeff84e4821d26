// Feeding and staking on the sample level's hall: the walk up, the embrace,
// blood moving at three points a tick, letting go when interrupted, the
// drained victim, the willing ally, the refused victim, the chance's
// bounds, and stakes that free themselves or are pulled.

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/sampleLevelFixture.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgFeed.h"
#include "Game/Sim/simThing.h"
#include "math/mathMisc.h"
#include "math/mathVector.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/aiClassWriter.h"
#include "support/kadWriter.h"
#include "support/kedWriter.h"
#include "support/kmsWriter.h"
#include "support/kodWriter.h"
#include "support/motionModules.h"

namespace {

// A motion set of the named motions, each one 15 frames long.
void PutMotions(const std::string& set, const std::vector<std::string>& names)
{
    kmsWriter_PutSet(set, kmsWriter_OwnAnimations(names));
}

class Feeding : public SampleLevelTest {
protected:
    void SetUp() override
    {
        SampleLevelTest::SetUp();
        ASSERT_TRUE(motionModules_Startup());
        const std::vector<uint8_t> kod = kodWriter_Write(kodWriter_MakeStrip());
        platFile_AddMemoryFile("3D/Models/body.kod", kod.data(), kod.size());
        PutMotions("folk", {"stand", "embraced", "feedreleased", "deathdrained"});
        PutMotions("stiff", {"stand"});
        PutMotions("face", {"head_idle", "head_feed", "head_staked", "head_bite"});
        rpgEffects_Shutdown();
        rpgEffects_bStartup = 1;
        KedWriter k;
        k.AddStandard();
        k.Add({"ef_increaseblood", "none", 0, "none", 1, RPG_STAT_BLOOD, 5, 0, 0, 0, 0, {1, 1, 1, 1, 1, 1}});
        k.Add({"ef_decreaseblood", "none", 0, "none", 1, RPG_STAT_BLOOD, 5, 0, 0, 0, 0, {-1, -1, -1, -1, -1, -1}});
        k.Add({"ef_restrain", "none", 0, "none", 33, 0, 5, 0, 0, 0, 0, {1, 1, 1, 1, 1, 1}});
        k.Add({"ef_staked", "none", 0, "none", 0, 0, 5, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}});
        ASSERT_GT(rpgEffects_LoadText(k.text.data(), k.text.size()), 0);
        ModList townsman = sampleLevel_WalkerMods("0");
        townsman.push_back({"model", "body.kod"});
        townsman.push_back({"motionset", "folk"});
        townsman.push_back({"ACTOR_TEAM", "3"});
        ModList post = sampleLevel_WalkerMods("0");
        post.push_back({"model", "body.kod"});
        post.push_back({"motionset", "stiff"});
        ModList hero = sampleLevel_WalkerMods("7");
        hero.push_back({"model", "body.kod"});
        hero.push_back({"PLAYER_HEADMODEL", "body.kod"});
        hero.push_back({"PLAYER_HEADMOTION", "face"});
        // Team 8 takes every actor without a side effect for an ally.
        hero.push_back({"ACTOR_TEAM", "1"});
        Templates({{"hero", hero}, {"townsman", townsman}, {"post", post}});
        feeder = static_cast<GamePlayer*>(Place("hero", 40, 128));
        ASSERT_NE(feeder, nullptr);
        for (int i = 0; i < ACTOR_NUMSTATS; ++i) feeder->statMax[i] = 1000.0f;
        feeder->SetStat(RPG_STAT_BLOODPOOL, 100.0f);
        feeder->SetBaseStat(RPG_STAT_BLOODPOOL, 100.0f, 1);
        feeder->SetBaseStat(RPG_STAT_BLOOD, 20.0f, 1);
        feeder->SetBaseStat(RPG_STAT_BLOODRATING, 1.0f, 1);
        feeder->RecomputeStats();
        simThing_FindFloors(w);
    }
    void TearDown() override
    {
        if (w) w->Destroy();
        w = nullptr;
        rpgEffects_Shutdown();
        motionModules_Shutdown();
        SampleLevelTest::TearDown();
    }
    GameActor* Townsman(float x, float y, float blood)
    {
        GameActor* t = static_cast<GameActor*>(Place("townsman", x, y));
        if (!t) return nullptr;
        EXPECT_EQ(t->team, 3);
        t->SetBaseStat(RPG_STAT_BLOODPOOL, 100.0f, 1);
        t->SetBaseStat(RPG_STAT_BLOOD, blood, 1);
        t->RecomputeStats();
        simThing_FindFloors(w);
        return t;
    }
    // Frames of 50 ms until the condition holds, at most the time given.
    template <typename F>
    bool RunUntil(F done, uint32_t maxMs)
    {
        for (uint32_t t = 0; t < maxMs && !done(); t += 50) Frame(0.05f);
        return done();
    }
    float Blood(const GameActor* a) const { return a->stats[RPG_STAT_BLOOD]; }
    // The one-off motion on the action track of a model, "" when none.
    static std::string OneOff(const RenderModelInstance* m)
    {
        const RenderKeyframeTrack& k = m->pMixer->action;
        return k.pAnim ? k.pAnim->name : "";
    }

    GamePlayer* feeder = nullptr;
};

TEST_F(Feeding, ASleepingTownsmansBloodFillsTheFeederThreePointsASecondUntilInterrupted)
{
    // Asleep and unarmed: no roll decides, the embrace follows the walk.
    GameActor* v = Townsman(140, 128, 40.0f);
    ASSERT_NE(v, nullptr);
    v->pAIState = new AIState;
    v->pAIState->pActor = v;
    v->pAIState->mode = 5;
    ASSERT_NE(v->pMotionSet, nullptr);
    ASSERT_EQ(feeder->ActionFeed(v, 0), ACTION_RESULT_STARTED);
    EXPECT_EQ(feeder->actionMode, ACTION_FEEDAPPROACH);
    ASSERT_TRUE(RunUntil([&] { return feeder->actionMode == ACTION_FEEDING; }, 5000));
    EXPECT_EQ(v->actionMode, ACTION_FEDUPON);
    EXPECT_NE(v->FindEffectByName("ef_restrain"), nullptr);
    // The victim stands 60 in front of the feeder.
    EXPECT_NEAR(mathVector_Distance3(feeder->matrix.pos, v->matrix.pos), 60.0f, 0.5f);

    const float feederStart = Blood(feeder), victimStart = Blood(v);
    const uint32_t start = stdClock.gameTime;
    // Ticks come a second apart: three ticks in 3.0 s (the first a second after the embrace).
    RunUntil([&] { return stdClock.gameTime - start >= 3000; }, 4000);
    EXPECT_FLOAT_EQ(Blood(feeder) - feederStart, 9.0f);
    EXPECT_FLOAT_EQ(victimStart - Blood(v), 9.0f);

    // Interrupted: both let go, and the blood stays as it was.
    feeder->busyUntil = 0;
    feeder->CancelAction(0, 1);
    EXPECT_EQ(feeder->actionMode, ACTION_NONE);
    EXPECT_EQ(v->actionMode, ACTION_NONE);
    EXPECT_EQ(v->FindEffectByName("ef_restrain"), nullptr);
    const float f = Blood(feeder), b = Blood(v);
    RunUntil([] { return false; }, 3000);
    EXPECT_FLOAT_EQ(Blood(feeder), f);
    EXPECT_FLOAT_EQ(Blood(v), b);
}

TEST_F(Feeding, TheVictimsMindHearsOfTheFeedAndAPedestrianFleesItsFeederOnceLetGo)
{
    // A pedestrian caught asleep: it takes the feeder for its target at the
    // embrace and is afraid of it when let go.
    // Blood enough that letting go never drains it.
    GameActor* v = Townsman(90, 128, 90.0f);
    ASSERT_NE(v, nullptr);
    v->RecomputeStats();  // the pool first, which bounds the blood
    v->SetBaseStat(RPG_STAT_BLOOD, 90.0f, 1);
    v->RecomputeStats();
    ASSERT_FLOAT_EQ(Blood(v), 90.0f);
    v->pAIState = new AIState;
    v->pAIState->pActor = v;
    v->pAIState->mode = AIMODE_ASLEEP;
    v->pAIState->defaultMode = AIMODE_PEDWANDER;
    feeder->StartFeeding(v, 0);
    ASSERT_EQ(feeder->actionMode, ACTION_FEEDING);
    EXPECT_EQ(v->pAIState->target, feeder->GetGUID());
    const float before = Blood(v);
    ASSERT_TRUE(RunUntil([&] { return Blood(v) < before; }, 2000));
    feeder->busyUntil = 0;
    feeder->StopFeeding(0);
    ASSERT_EQ(v->actionMode, ACTION_NONE);
    EXPECT_EQ(v->pAIState->mode, AIMODE_AFRAID);
    EXPECT_EQ(v->pAIState->target, feeder->GetGUID());

    // A feeder with a mind of its own leaves the meal to run its course.
    GameActor* w = Townsman(140, 128, 40.0f);
    ASSERT_NE(w, nullptr);
    AiClassWriter mind;
    mind.Seconds("feedDuration", 2.0);
    feeder->pAIClass = aiMain_LoadClassText(mind.text.data(), mind.text.size());
    ASSERT_NE(feeder->pAIClass, nullptr);
    feeder->pAIClass->refCount = 1;  // the feeder's own, let go with its mind
    ASSERT_EQ(feeder->pAIClass->feedDuration, 2000u);
    feeder->pAIState = new AIState;
    feeder->pAIState->pActor = feeder;
    feeder->busyUntil = 0;
    feeder->StartFeeding(w, 0);
    ASSERT_EQ(feeder->actionMode, ACTION_FEEDING);
    EXPECT_GE(feeder->pAIState->nextThink, stdClock.gameTime + 4000);
    EXPECT_LE(feeder->pAIState->nextThink, stdClock.gameTime + 4000 + feeder->pAIClass->feedDuration);
}

TEST_F(Feeding, AClientTakesTheHostsCancelOfAFeedAsItStandsAndAsksNothingBack)
{
    GameActor* v = Townsman(90, 128, 40.0f);
    ASSERT_NE(v, nullptr);
    feeder->StartFeeding(v, 0);
    ASSERT_EQ(feeder->actionMode, ACTION_FEEDING);
    netGame.aPlayers[0].role = NETPLAYER_ROLE_CLIENT;
    netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    feeder->CancelAction(1, 1);
    EXPECT_EQ(feeder->actionMode, ACTION_NONE);
    EXPECT_EQ(v->actionMode, ACTION_NONE);
    EXPECT_LE(feeder->busyUntil, stdClock.gameTime + 1000);  // not held for an answer
    netGame = NetGame{};
}

TEST_F(Feeding, AVictimRunDryIsDrainedAndDies)
{
    GameActor* v = Townsman(90, 128, 5.0f);
    ASSERT_NE(v, nullptr);
    feeder->StartFeeding(v, 0);
    ASSERT_EQ(feeder->actionMode, ACTION_FEEDING);
    ASSERT_TRUE(RunUntil([&] { return feeder->actionMode != ACTION_FEEDING; }, 4000));
    EXPECT_NE(v->actorFlags & ACTOR_FLAG_DEAD, 0u);
    EXPECT_EQ(v->actionMode, ACTION_NONE);
    EXPECT_EQ(v->FindEffectByName("ef_restrain"), nullptr);
}

TEST_F(Feeding, TheFeedsChancesLeaveTheGeneratorTreasureAndShopsShare)
{
    // The sounds of the ticks and the drain threshold at the let-go are the
    // rules' own chances: the shared generator is as it was, so a feed does
    // not change what the next chest holds.
    GameActor* v = Townsman(90, 128, 20.0f);
    ASSERT_NE(v, nullptr);
    mathMisc_dwRandomState = 4242;
    feeder->StartFeeding(v, 0);
    ASSERT_EQ(feeder->actionMode, ACTION_FEEDING);
    for (int i = 0; i < 4 && feeder->actionMode == ACTION_FEEDING; ++i) {
        stdClock.gameTime += 1000;
        feeder->UpdateFeeding();
    }
    feeder->busyUntil = 0;
    feeder->StopFeeding(0);
    EXPECT_EQ(mathMisc_dwRandomState, 4242u);
}

TEST_F(Feeding, AWillingAllyGivesBloodDownToTenAndNoFurther)
{
    GamePlayer* ally = static_cast<GamePlayer*>(Place("hero", 90, 128));
    ASSERT_NE(ally, nullptr);
    for (int i = 0; i < ACTOR_NUMSTATS; ++i) ally->statMax[i] = 1000.0f;
    ally->SetBaseStat(RPG_STAT_BLOODPOOL, 100.0f, 1);
    ally->SetBaseStat(RPG_STAT_BLOOD, 10.0f, 1);
    ally->RecomputeStats();
    feeder->StartFeeding(ally, 0);
    EXPECT_EQ(feeder->actionMode, ACTION_NONE);  // ten or less: refused
    ally->SetBaseStat(RPG_STAT_BLOOD, 17.0f, 1);
    ally->RecomputeStats();
    feeder->busyUntil = 0;
    feeder->StartFeeding(ally, 0);
    ASSERT_EQ(feeder->actionMode, ACTION_FEEDINGALLY);
    EXPECT_EQ(ally->actionMode, ACTION_FEDUPONALLY);
    EXPECT_EQ(ally->FindEffectByName("ef_restrain"), nullptr);  // a willing ally is not held
    ASSERT_TRUE(RunUntil([&] { return feeder->actionMode == ACTION_NONE; }, 5000));
    // 17 gives 3 (to 14), then 3 (to 11); the next would leave 8.
    EXPECT_FLOAT_EQ(Blood(ally), 11.0f);
    EXPECT_EQ(ally->actionMode, ACTION_NONE);
    EXPECT_EQ(ally->actorFlags & ACTOR_FLAG_DEAD, 0u);
}

// The feeder's weapon is put away for the feed and taken up again however
// the feed ends; a willing ally puts its own away too.
TEST_F(Feeding, WeaponsAreHiddenWhileFeedingAndShownAgainAfter)
{
    auto weaponHidden = [](GameActor* a) {
        RenderModelInstance* w = a->pRenderModel ? a->pRenderModel->apSubModels[1] : nullptr;
        EXPECT_NE(w, nullptr);
        return w && (w->flags & RENDERINSTANCE_HIDDEN) != 0;
    };
    ASSERT_NE(feeder->pRenderModel, nullptr);
    ASSERT_EQ(feeder->pRenderModel->SetSubModel("body.kod", 1), 1);
    GamePlayer* ally = static_cast<GamePlayer*>(Place("hero", 90, 160));
    ASSERT_NE(ally, nullptr);
    ASSERT_EQ(ally->pRenderModel->SetSubModel("body.kod", 1), 1);
    for (int i = 0; i < ACTOR_NUMSTATS; ++i) ally->statMax[i] = 1000.0f;
    ally->SetBaseStat(RPG_STAT_BLOODPOOL, 100.0f, 1);

    // Let go of a townsman.
    GameActor* v = Townsman(90, 128, 40.0f);
    ASSERT_NE(v, nullptr);
    feeder->StartFeeding(v, 0);
    ASSERT_EQ(feeder->actionMode, ACTION_FEEDING);
    EXPECT_TRUE(weaponHidden(feeder));
    feeder->CancelAction(0, 1);
    EXPECT_FALSE(weaponHidden(feeder));

    // A townsman drained to death.
    GameActor* dry = Townsman(90, 100, 2.0f);
    ASSERT_NE(dry, nullptr);
    feeder->busyUntil = 0;
    feeder->StartFeeding(dry, 0);
    ASSERT_EQ(feeder->actionMode, ACTION_FEEDING);
    EXPECT_TRUE(weaponHidden(feeder));
    ASSERT_TRUE(RunUntil([&] { return feeder->actionMode != ACTION_FEEDING; }, 4000));
    EXPECT_NE(dry->actorFlags & ACTOR_FLAG_DEAD, 0u);
    EXPECT_FALSE(weaponHidden(feeder));

    // An ally too low to give refuses, and the feeder's weapon stays in hand.
    ally->SetBaseStat(RPG_STAT_BLOOD, 10.0f, 1);
    ally->RecomputeStats();
    feeder->busyUntil = 0;
    feeder->StartFeeding(ally, 0);
    EXPECT_EQ(feeder->actionMode, ACTION_NONE);
    EXPECT_FALSE(weaponHidden(feeder));
    EXPECT_FALSE(weaponHidden(ally));
    // A willing ally gives its wrist until it stops by itself.
    ally->SetBaseStat(RPG_STAT_BLOOD, 14.0f, 1);
    ally->RecomputeStats();
    feeder->busyUntil = 0;
    feeder->StartFeeding(ally, 0);
    ASSERT_EQ(feeder->actionMode, ACTION_FEEDINGALLY);
    EXPECT_TRUE(weaponHidden(feeder));
    EXPECT_TRUE(weaponHidden(ally));
    ASSERT_TRUE(RunUntil([&] { return feeder->actionMode == ACTION_NONE; }, 5000));
    EXPECT_FALSE(weaponHidden(feeder));
    EXPECT_FALSE(weaponHidden(ally));
}

TEST_F(Feeding, AVictimWithoutTheEmbraceIsRefusedAndMarked)
{
    GameActor* p = static_cast<GameActor*>(Place("post", 90, 128));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->pMotionSet, nullptr);
    EXPECT_EQ(feeder->ActionFeed(p, 0), ACTION_RESULT_FAILED);
    EXPECT_NE(p->actorFlags & ACTOR_FLAG_NOFEED, 0u);
    EXPECT_EQ(feeder->ActionFeed(p, 0), ACTION_RESULT_FAILED);
    EXPECT_EQ(feeder->ActionFeed(feeder, 0), ACTION_RESULT_NONE);
}

TEST_F(Feeding, TheChanceWeighsTheFeedLevelAndBothWitsAndStaysBetweenFiveAndNinetyFive)
{
    GameActor* v = Townsman(90, 128, 40.0f);
    ASSERT_NE(v, nullptr);
    // The feeder's "Feed" instance, linked only while a case asks for one.
    RpgDisciplineEntry feed;
    std::snprintf(feed.name, sizeof feed.name, "%s", "feed");
    RpgDisciplineInstance mine;
    mine.pEntry = &feed;
    constexpr int32_t NONE = -3;  // no instance at all
    struct Case {
        int32_t level;
        float feederWits, victimWits, chance;
    } cases[] = {
        // 20 x level + feeder's wits - victim's wits, held to 5..95.
        {NONE, 63, 7, 16},    // without the power its level counts as -2
        {-1, 63, 7, 36},      // known but not learned: -1
        {0, 63, 7, 56},
        {2, 37, 11, 66},
        {3, 29, 3, 86},
        {4, 17, 6, 91},
        {4, 41, 6, 95},       // 115 held to 95
        {NONE, 30, 10, 5},    // -20 held to 5
        {1, 0, 50, 5},
    };
    for (const Case& c : cases) {
        mine.level = c.level;
        feeder->pDisciplines = c.level == NONE ? nullptr : &mine;
        feeder->stats[RPG_STAT_WITS] = c.feederWits;
        v->stats[RPG_STAT_WITS] = c.victimWits;
        EXPECT_FLOAT_EQ(rpgFeed_Chance(feeder, v), c.chance)
            << "level " << c.level << ", " << c.feederWits << " vs " << c.victimWits;
    }
    feeder->pDisciplines = nullptr;
}

TEST_F(Feeding, AStakedActorFreesItselfAfterTwentySecondsAndADeadOneOnlyLetsGo)
{
    GameActor* t = Townsman(150, 128, 40.0f);
    ASSERT_NE(t, nullptr);
    t->Stake(feeder);
    EXPECT_EQ(t->actionMode, ACTION_STAKED);
    EXPECT_NE(t->actorFlags & ACTOR_FLAG_STAKED, 0u);
    EXPECT_NE(t->FindEffectByName("ef_staked"), nullptr);
    const uint32_t start = stdClock.gameTime;
    RunUntil([&] { return stdClock.gameTime - start >= 19950; }, 20000);
    EXPECT_EQ(t->actionMode, ACTION_STAKED);
    Frame(0.05f);
    EXPECT_EQ(t->actionMode, ACTION_NONE);
    EXPECT_EQ(t->actorFlags & ACTOR_FLAG_STAKED, 0u);
    EXPECT_EQ(t->FindEffectByName("ef_staked"), nullptr);

    GameActor* dead = Townsman(150, 60, 40.0f);
    ASSERT_NE(dead, nullptr);
    dead->Stake(nullptr);
    dead->actorFlags |= ACTOR_FLAG_DEAD;
    RunUntil([&] { return dead->actionMode != ACTION_STAKED; }, 21000);
    EXPECT_EQ(dead->actionMode, ACTION_NONE);
    EXPECT_NE(dead->actorFlags & ACTOR_FLAG_STAKED, 0u);
}

// What a feed and a stake show on a body or a player's face ends with them:
// a victim whose feeder went stops being held, a feeder who lets go or
// drains and a player pulled free of the stake look about again.
TEST_F(Feeding, TheHoldsAndFacesOfAFeedAndAStakeEndWithThem)
{
    ASSERT_NE(feeder->pHeadModel, nullptr);
    GameActor* v = Townsman(90, 128, 60.0f);
    ASSERT_NE(v, nullptr);
    feeder->StartFeeding(v, 0);
    ASSERT_EQ(feeder->actionMode, ACTION_FEEDING);
    EXPECT_EQ(OneOff(feeder->pHeadModel), "head_bite");
    feeder->PlayHeadMotion(4, 0);  // the feeding motion's key frame
    ASSERT_EQ(OneOff(feeder->pHeadModel), "head_feed");
    feeder->busyUntil = 0;
    feeder->StopFeeding(0);
    EXPECT_EQ(OneOff(feeder->pHeadModel), "");

    // Drained: the feeder's face lets go of the victim too.
    GameActor* dry = Townsman(90, 60, 5.0f);
    ASSERT_NE(dry, nullptr);
    feeder->busyUntil = 0;
    feeder->StartFeeding(dry, 0);
    ASSERT_EQ(feeder->actionMode, ACTION_FEEDING);
    feeder->PlayHeadMotion(4, 0);
    ASSERT_TRUE(RunUntil([&] { return feeder->actionMode != ACTION_FEEDING; }, 4000));
    ASSERT_NE(dry->actorFlags & ACTOR_FLAG_DEAD, 0u);
    EXPECT_EQ(OneOff(feeder->pHeadModel), "");

    // The feeder goes while it feeds: the victim's embrace ends with it.
    GamePlayer* other = static_cast<GamePlayer*>(Place("hero", 200, 128));
    GameActor* held = Townsman(250, 128, 60.0f);
    ASSERT_TRUE(other && held);
    other->StartFeeding(held, 0);
    ASSERT_EQ(held->actionMode, ACTION_FEDUPON);
    ASSERT_EQ(OneOff(held->pRenderModel), "embraced");
    other->Delete();
    ASSERT_TRUE(RunUntil([&] { return held->actionMode != ACTION_FEDUPON; }, 1000));
    EXPECT_EQ(OneOff(held->pRenderModel), "");

    // Pulled from the stake, a player's head comes up.
    feeder->busyUntil = 0;
    feeder->Stake(nullptr);
    ASSERT_EQ(OneOff(feeder->pHeadModel), "head_staked");
    feeder->Unstake();
    EXPECT_EQ(OneOff(feeder->pHeadModel), "");
}

TEST_F(Feeding, PullingAStakeStandsTheRescuerInTheRoomBesideTheTarget)
{
    // Staked with its back to the wall and facing it: a place 60 along its
    // facing would be behind the wall.
    GameActor* t = Townsman(20, 128, 40.0f);
    ASSERT_NE(t, nullptr);
    t->LookAtPos({-100.0f, 128.0f, 0.0f}, 0);
    t->Stake(nullptr);
    feeder->SetPos({120.0f, 128.0f, 0.0f});
    simThing_FindFloors(w);
    ASSERT_EQ(feeder->ActionUnstake(t), ACTION_RESULT_STARTED);
    ASSERT_TRUE(RunUntil([&] { return !(t->actorFlags & ACTOR_FLAG_STAKED); }, 8000));
    EXPECT_NE(w->FindSectorOfPoint({feeder->matrix.pos.x, feeder->matrix.pos.y, feeder->matrix.pos.z + 1.0f}), nullptr);
    EXPECT_GT(feeder->matrix.pos.x, 0.0f);
    EXPECT_EQ(t->actionMode, ACTION_NONE);
    EXPECT_EQ(feeder->ActionUnstake(t), ACTION_RESULT_FAILED);  // no longer staked
}

}  // namespace
