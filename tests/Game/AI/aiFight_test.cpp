// Fighters in the sample level: a hunter notices the player in sight,
// closes in and attacks, flees at the health its class gives, turns on an
// attacker it did not see, drops a target that leaves the world, and the
// same fight replays frame by frame from the same seed. Also the odds and
// the strength the fighters weigh, and the events between actors.

#include <algorithm>
#include <cmath>
#include <vector>

#include "Game/AI/aiCombat.h"
#include "Game/AI/aiEvent.h"
#include "Game/AI/aiFixture.h"
#include "Game/Sim/simCollision.h"
#include "Game/Net/netGame.h"
#include "math/mathMisc.h"

namespace {

// Plays small fights between actors put at fixed places and checks the state their AI ends up in,
// mostly the pair of target and mode. Some tests let the level run with Frames, so that noticing,
// walking and attacking come from the AI's own thinking; others call CombatEnemy, Broadcast,
// OnAttacked or the threshold checks directly, so that a single decision is seen without time
// passing. The event tests reuse this fixture and its cast, with guards and walkers as receivers.
// The odds table needs no level and runs without the fixture.
class AiFight : public AiTest {
protected:
    void SetUp() override
    {
        AiTest::SetUp();
        PutClass("brute", AiClassWriter::Brute());
        PutClass("blind", AiClassWriter::Brute().Number("searchDist", 40));
        Cast("brute");
    }
};

TEST_F(AiFight, AHunterNoticesThePlayerInSightClosesInAndAttacks)
{
    GameActor* hero = Put("hero", 40, 128);
    GameActor* foe = Put("foe", 230, 128);
    ASSERT_TRUE(hero && foe && hero->pAIState && foe->pAIState && foe->pWeapon);
    simControl_pCurrentControl = hero;
    const float start = Dist(hero, foe);
    Frames(2);
    EXPECT_EQ(foe->pAIState->target, hero->GetGUID());
    EXPECT_EQ(foe->pAIState->mode, AIMODE_ENEMY);
    EXPECT_EQ(heard.Count("awaken"), 1);
    bool attacked = false;
    // The loop stops at the first attack, because the action mode passes and could be missed by a
    // single look at the end.
    for (int i = 0; i < 300 && !attacked; ++i) {
        Frames(1);
        attacked = foe->actionMode == ACTION_ATTACK || foe->actionMode == ACTION_SWING;
    }
    EXPECT_TRUE(attacked);
    EXPECT_NE(foe->pAIState->lastAttackTime, 0u);
    // The two start 190 apart, so the 90 here is the same bound as start - 100 below; the count
    // keeps a foe that never comes from hanging the test.
    for (int i = 0; i < 200 && Dist(hero, foe) > 90.0f; ++i) Frames(1);
    EXPECT_LT(Dist(hero, foe), start - 100.0f);  // it walked up to its target
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(AiFight, ItFleesAtTheHealthItsClassGivesAndCallsForHelp)
{
    GameActor* hero = Put("hero", 40, 128);
    GameActor* foe = Put("foe", 150, 128);
    ASSERT_TRUE(hero && foe);
    simControl_pCurrentControl = hero;
    Frames(5);
    ASSERT_EQ(foe->pAIState->mode, AIMODE_ENEMY);
    // A blow that leaves it above a quarter of its health: it fights on.
    foe->Damage(hero, DAMAGEKIND_MELEE, DAMAGE_NORMAL, 70.0f, 1, 0);
    EXPECT_EQ(foe->pAIState->mode, AIMODE_ENEMY);
    // The two blows lie on either side of the class's quarter: taken in full from 100 health, 70
    // leaves 30 and 10 more leaves 20. The change of mode is checked before any frame runs, so it
    // must happen within Damage itself.
    foe->Damage(hero, DAMAGEKIND_MELEE, DAMAGE_NORMAL, 10.0f, 1, 0);
    ASSERT_LE(foe->health, 25.0f);
    EXPECT_EQ(foe->pAIState->mode, AIMODE_AFRAID);
    EXPECT_EQ(foe->pAIState->target, hero->GetGUID());
    const float before = Dist(hero, foe);
    Frames(90);
    EXPECT_GT(Dist(hero, foe), before);
}

TEST_F(AiFight, AHitFromBehindTurnsIt)
{
    PutClass("blind", AiClassWriter::Brute().Number("searchDist", 40));
    Templates({{"blindfoe", [] {
                    ModList m = sampleLevel_WalkerMods("0");
                    m.push_back({"ACTOR_AI", "blind"});
                    m.push_back({"ACTOR_WEAPON", "fists"});
                    m.push_back({"ACTOR_TEAM", "2"});
                    return m;
                }()}});
    GameActor* hero = Put("hero", 40, 128);
    GameActor* foe = Put("blindfoe", 180, 128);  // faces +y, the hero lies to its side and behind
    ASSERT_TRUE(hero && foe);
    simControl_pCurrentControl = hero;
    // The hero is 140 away and the class searches only 40, so these frames give the foe time to
    // think and still find nobody.
    Frames(20);
    EXPECT_EQ(foe->pAIState->target, 0u);  // out of its search
    // A light hit keeps the foe far above the health at which it flees, so it turns on the hero.
    // Target and mode are set by the hit itself, without the hero ever coming into its search.
    foe->Damage(hero, DAMAGEKIND_MISSILE, DAMAGE_NORMAL, 5.0f, 1, 0);
    EXPECT_EQ(foe->pAIState->target, hero->GetGUID());
    EXPECT_EQ(foe->pAIState->mode, AIMODE_ENEMY);
    const float before = Dist(hero, foe);
    Frames(30);
    // It turned on the one who hit it: closed in and attacks it.
    EXPECT_LT(Dist(hero, foe), before - 50.0f);
    EXPECT_TRUE(foe->actionMode == ACTION_ATTACK || foe->actionMode == ACTION_SWING) << foe->actionMode;
    EXPECT_EQ(foe->GetActionTarget(), hero);
}

TEST_F(AiFight, ATargetThatLeavesTheWorldIsDroppedAtOnce)
{
    GameActor* hero = Put("hero", 40, 128);
    GameActor* foe = Put("foe", 150, 128);
    ASSERT_TRUE(hero && foe);
    Frames(3);
    ASSERT_EQ(foe->pAIState->target, hero->GetGUID());
    // A think time in the past makes the foe due in the very next frame; otherwise the single
    // frame below could pass before it thinks again.
    foe->pAIState->nextThink = 0;
    hero->Destroy(1);
    Frames(1);
    EXPECT_EQ(foe->pAIState->target, 0u);
    EXPECT_EQ(foe->pAIState->mode, AIMODE_ENEMYSEARCH);
}

TEST_F(AiFight, TwoRunsFromOneSeedGiveTheSameFightFrameByFrame)
{
    // Positions, modes, actions and think times of every fighter, every frame.
    auto run = [this]() {
        std::vector<float> trace;
        // Both the seed and the clock are set back, since the trace holds nextThink, an absolute
        // game time that would differ if the second run started later.
        mathMisc_SRand(1234);
        stdClock.gameTime = 1000;
        GameActor* hero = Put("hero", 40, 128);
        GameActor* foe = Put("foe", 200, 100);
        GameActor* foe2 = Put("foe", 220, 180);
        simControl_pCurrentControl = hero;
        for (int i = 0; i < 150; ++i) {
            Frames(1);
            // This blow wounds the first foe enough to make it flee, so the trace also covers
            // AIMODE_AFRAID, which the last check looks for.
            if (i == 60) foe->Damage(hero, DAMAGEKIND_MELEE, DAMAGE_NORMAL, 80.0f, 1, 0);
            for (GameActor* a : {hero, foe, foe2}) {
                trace.push_back(a->matrix.pos.x);
                trace.push_back(a->matrix.pos.y);
                trace.push_back(static_cast<float>(a->pAIState->mode));
                trace.push_back(static_cast<float>(a->actionMode));
                trace.push_back(static_cast<float>(a->pAIState->nextThink));
            }
        }
        // The fighters must be gone before the second run, or it would start with six actors and
        // take another course.
        for (GameActor* a : {hero, foe, foe2}) a->Delete();
        return trace;
    };
    const std::vector<float> a = run();
    const std::vector<float> b = run();
    ASSERT_EQ(a.size(), b.size());
    // A frame holds 3 actors with 5 values each, 15 in all. Index 22, for example, is frame 1,
    // value 7: the mode of the first foe. The values must match exactly, as any tolerance would
    // hide the start of a drift.
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "frame " << i / 15 << " value " << i % 15;
    // Something happened: the wounded foe fled.
    EXPECT_NE(std::find(a.begin(), a.end(), static_cast<float>(AIMODE_AFRAID)), a.end());
}

TEST_F(AiFight, AFighterOutOfReachOrForbiddenDoesNotAttack)
{
    GameActor* hero = Put("hero", 40, 128);
    GameActor* foe = Put("foe", 230, 128);
    ASSERT_TRUE(hero && foe);
    AIState* s = foe->pAIState;
    s->SetTarget(hero, 0);
    s->SetMode(AIMODE_ENEMY, 0);
    // Called directly with the hero 190 away, so what stops the attack here is the reach alone,
    // before the flag below is set.
    s->CombatEnemy();
    EXPECT_FALSE(s->attacked);
    EXPECT_NE(foe->actionMode, ACTION_ATTACK);
    aiMain_SetMainFlags(AIMAIN_NOENEMYATTACK);
    Frames(200);
    EXPECT_NE(foe->actionMode, ACTION_ATTACK);
    // A time of zero shows that no attack was made in any of the 200 frames, not just that none is
    // under way in the last one.
    EXPECT_EQ(s->lastAttackTime, 0u);
}

TEST(AiOdds, TheRatioOfStrengthsGivesTheOdds)
{
    struct Case {
        int64_t own, enemy;
        uint32_t odds;
    };
    // Lower odds are better for the actor itself. The limits belong to the better side: 300 to 100
    // still gives 1 and 299 gives 2, while 50 gives 6 and 49 gives 7. An enemy of zero or less
    // gives 0 whatever the ratio, and a negative strength of one's own gives the worst, 7.
    const Case cases[] = {{100, 0, 0}, {100, -5, 0}, {300, 100, 1}, {299, 100, 2}, {200, 100, 2}, {100, 100, 3},
                          {90, 100, 4},  {80, 100, 5}, {50, 100, 6},  {49, 100, 7},  {-10, 100, 7}};
    for (const Case& c : cases) EXPECT_EQ(aiCombat_OddsOf(c.own, c.enemy), c.odds) << c.own << " / " << c.enemy;
}

TEST_F(AiFight, StrengthWeighsStatsWeaponBloodAndWounds)
{
    GameActor* foe = Put("foe", 150, 128);
    ASSERT_TRUE(foe);
    // All stats are cleared first, so that only those set below enter the sum and the expected
    // strength can be added up by hand.
    for (int i = 0; i < ACTOR_NUMSTATS; ++i) foe->stats[i] = 0.0f;
    foe->stats[RPG_STAT_STRENGTH] = 3.0f;
    foe->stats[RPG_STAT_DEXTERITY] = 2.0f;
    foe->stats[RPG_STAT_STAMINA] = 1.0f;
    foe->stats[RPG_STAT_GENERATION] = 13.0f;
    // A full pool costs nothing; the penalty comes in only when the blood is lowered further down.
    foe->stats[RPG_STAT_BLOOD] = foe->stats[RPG_STAT_BLOODPOOL] = 10.0f;
    foe->soaks[DAMAGE_NORMAL] = 4.0f;
    foe->soaks[DAMAGE_LETHAL] = 2.0f;
    foe->maxHealth = foe->health = 100.0f;
    foe->pWeapon->CurMode().damage = 7;
    foe->pWeapon->CurMode().accuracy = 5;
    EXPECT_EQ(foe->GetStrength(), 3 + 2 + 1 + 100 + 4 + 2 + 7 + 5);
    // Generation 13 added nothing to the 124 above, while 10 adds 200, so a lower number means a
    // stronger actor.
    foe->stats[RPG_STAT_GENERATION] = 10.0f;
    EXPECT_EQ(foe->GetStrength(), 124 + 200);
    foe->health = 60.0f;                   // -100 for the wounds
    foe->stats[RPG_STAT_BLOOD] = 1.0f;     // (1 + 1) / 11: -150 for the blood
    EXPECT_EQ(foe->GetStrength(), 324 - 100 - 150);
}

TEST_F(AiFight, ThresholdsUseTheClassFractions)
{
    GameActor* foe = Put("foe", 150, 128);
    ASSERT_TRUE(foe);
    AIState* s = foe->pAIState;
    foe->maxHealth = 100.0f;
    foe->health = 26.0f;
    EXPECT_FALSE(s->IsLowHealth());
    // The very low limit lies above the low one, contrary to what the names suggest: at 26 of 100
    // this holds while IsLowHealth does not.
    EXPECT_TRUE(s->IsVeryLowHealth());
    foe->health = 25.0f;
    EXPECT_TRUE(s->IsLowHealth());
    // The limit itself counts as high: 0.2 of 25 is 5. It is measured against the health left, not
    // the maximum, which would give 20.
    EXPECT_TRUE(s->IsHighDamage(5.0f));  // 0.2 of the health left
    EXPECT_FALSE(s->IsHighDamage(4.9f));
    foe->stats[RPG_STAT_BLOODPOOL] = 10.0f;
    foe->stats[RPG_STAT_BLOOD] = 3.0f;
    EXPECT_TRUE(s->IsBloodLow());
    foe->stats[RPG_STAT_BLOOD] = 3.5f;
    EXPECT_FALSE(s->IsBloodLow());
}

TEST_F(AiFight, WithoutDisciplinesNoItemIsUsedEither)
{
    GameActor* hero = Put("hero", 40, 128);
    GameActor* foe = Put("foe", 150, 128);
    ASSERT_TRUE(hero && foe);
    foe->health = 1.0f;
    // No discipline is taught by this class or added here, so the answer is no even at 1 health.
    EXPECT_FALSE(foe->pAIState->UseDisciplinesAndItems(hero));
}

// ---------------------------------------------------------------------------
// Events.

class AiEvents : public AiFight {};

TEST_F(AiEvents, GuardsJoinByEventOnceAndAHostileActSwitchesThem)
{
    GameActor* hero = Put("hero", 40, 128);
    GameActor* guard = Put("guard", 120, 60);
    GameActor* guard2 = Put("guard", 120, 200);
    GameActor* other = Put("foe", 200, 60);
    ASSERT_TRUE(hero && guard && guard2 && other);
    AIState* g = guard->pAIState;
    g->SetTarget(hero, 0);
    for (uint32_t e : {AIEVENT_ALARM, AIEVENT_ATTACKING, AIEVENT_CASTATTACK}) {
        // The previous event left this guard with the other foe as its target, and a guard that
        // has one would not join again.
        guard2->pAIState->SetTarget(nullptr, 0);
        guard2->pAIState->SetMode(AIMODE_ENEMYSEARCH, 0);
        // With no actor passed along, the guard takes over the sender's own target, the hero,
        // rather than the sender.
        g->Broadcast(e, nullptr, 500.0f);
        EXPECT_EQ(guard2->pAIState->target, hero->GetGUID()) << e;
        EXPECT_EQ(guard2->pAIState->mode, AIMODE_ENEMY) << e;
        // A guard that has a target keeps it.
        guard2->pAIState->SetTarget(other, 0);
        g->Broadcast(e, nullptr, 500.0f);
        EXPECT_EQ(guard2->pAIState->target, other->GetGUID()) << e;
    }
    // The hostile act turns every guard on the one who did it.
    hero->pAIState->Broadcast(AIEVENT_HOSTILE, nullptr, 2000.0f);
    // Unlike the three events above, this one overrides a target already held: the guard was still
    // set on the other foe.
    EXPECT_EQ(guard2->pAIState->target, hero->GetGUID());
    // With NOGUARD nobody joins.
    aiMain_SetMainFlags(AIMAIN_NOGUARD);
    guard2->pAIState->SetTarget(nullptr, 0);
    g->Broadcast(AIEVENT_CASTATTACK, nullptr, 500.0f);
    EXPECT_EQ(guard2->pAIState->target, 0u);
}

TEST_F(AiEvents, FrenzyAndTheUnusedEventReachNobody)
{
    // The receivers react to whatever reaches them: a guard without a target
    // joins the sender's fight on an alarm, and a pedestrian flees the
    // sender's target. Events 0, 2 and 8 are dropped before anyone is looked
    // for: no search of the world is made, and neither stirs.
    GameActor* hero = Put("hero", 40, 128);
    GameActor* guard = Put("guard", 120, 60);
    GameActor* guard2 = Put("guard", 120, 200);
    GameActor* walker = Put("walker", 200, 200);
    ASSERT_TRUE(hero && guard && guard2 && walker);
    guard->pAIState->SetTarget(hero, 0);
    // Puts both receivers back to rest before each event, so that what the alarm did is not taken
    // for an effect of the next one.
    const auto still = [&] {
        guard2->pAIState->SetTarget(nullptr, 0);
        guard2->pAIState->SetMode(AIMODE_ENEMYSEARCH, 0);
        walker->pAIState->SetTarget(nullptr, 0);
        walker->pAIState->SetMode(walker->pAIState->defaultMode, 0);
    };
    const struct {
        uint32_t event;
        bool reaches;
    } cases[] = {{AIEVENT_ALARM, true}, {0u, false}, {AIEVENT_FRENZY, false}, {8u, false}};
    for (const auto& c : cases) {
        still();
        const uint32_t stamp = simCollision_visitStamp;
        // The radius spans far more than the level's distances, so an event that reaches nobody
        // was dropped for its kind, not for its range.
        guard->pAIState->Broadcast(c.event, nullptr, 100000.0f);
        EXPECT_EQ(simCollision_visitStamp != stamp, c.reaches) << c.event;
        EXPECT_EQ(guard2->pAIState->target == hero->GetGUID(), c.reaches) << c.event;
        EXPECT_EQ(walker->pAIState->mode == AIMODE_AFRAID, c.reaches) << c.event;
    }
}

TEST_F(AiEvents, PedestriansFleeAHostileActAndTheAfraidFleeTheNewestAttacker)
{
    GameActor* hero = Put("hero", 40, 128);
    GameActor* walker = Put("walker", 120, 200);
    GameActor* foe = Put("foe", 200, 60);
    ASSERT_TRUE(hero && walker && foe);
    hero->pAIState->Broadcast(AIEVENT_HOSTILE, nullptr, 2000.0f);
    EXPECT_EQ(walker->pAIState->mode, AIMODE_AFRAID);
    EXPECT_EQ(walker->pAIState->target, hero->GetGUID());
    // The walker is already afraid of the hero, so this shows that a later attacker replaces the
    // one it flees from.
    walker->pAIState->OnAttacked(foe);
    EXPECT_EQ(walker->pAIState->target, foe->GetGUID());
}

TEST_F(AiEvents, OnAClientNothingIsSentOrFelt)
{
    GameActor* hero = Put("hero", 40, 128);
    GameActor* walker = Put("walker", 120, 200);
    GameActor* foe = Put("foe", 200, 60);
    ASSERT_TRUE(hero && walker && foe);
    netGame.aPlayers[0].role = NETPLAYER_ROLE_CLIENT;
    netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    if (!netGame.IsClient()) GTEST_SKIP() << "no client role to pose as";
    hero->pAIState->Broadcast(AIEVENT_HOSTILE, nullptr, 2000.0f);
    // The foe would otherwise turn on the hero and the walker flee; on a client both calls must
    // leave target and mode untouched.
    foe->pAIState->OnAttacked(hero);
    EXPECT_EQ(walker->pAIState->mode, AIMODE_PEDWANDER);
    EXPECT_EQ(foe->pAIState->target, 0u);
}

TEST_F(AiEvents, APlayerAttackedByAPlayerStirsNobody)
{
    GameActor* hero = Put("hero", 40, 128);
    GameActor* hero2 = Put("hero", 60, 200);
    GameActor* walker = Put("walker", 120, 200);
    ASSERT_TRUE(hero && hero2 && walker);
    // Called on the victim with its attacker, both made from the hero template: the victim takes
    // no target, and the walker near them hears of no hostile act.
    hero2->pAIState->OnAttacked(hero);
    EXPECT_EQ(hero2->pAIState->target, 0u);
    EXPECT_EQ(walker->pAIState->mode, AIMODE_PEDWANDER);
}

}  // namespace
