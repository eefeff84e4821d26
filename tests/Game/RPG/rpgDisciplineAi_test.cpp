// Casts the AI hears of: a hostile cast tells its target it was attacked,
// and an alerting discipline stirs those around the caster.

#include <string>

#include "Game/AI/aiCombat.h"
#include "Game/AI/aiEvent.h"
#include "Game/AI/aiFixture.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgParty.h"
#include "support/kddWriter.h"

namespace {

class DisciplineAi : public AiTest {
protected:
    void SetUp() override
    {
        AiTest::SetUp();
        PutClass("blind", AiClassWriter::Brute().Number("searchDist", 1));
        Cast("blind");
        ASSERT_EQ(rpgDiscipline_Startup(), 1);
        const std::string groups = KdgWriter().Add({"force"}).text;
        rpgDiscipline_LoadGroupsText(groups.data(), groups.size());
        KddWriter d;
        KddRow bolt;
        bolt.name = "bolt";
        bolt.group = "force";
        bolt.targetFlags = 0x28;  // a hostile cast at enemies
        bolt.range = 400.0f;
        bolt.costs = {0, 0, 0, 0, 0};
        d.Add(bolt);
        KddRow gentle = bolt;
        gentle.name = "gentle";
        gentle.targetFlags = 0x8;
        d.Add(gentle);
        // Two strengthening casts on oneself, a cheap one and a dear one.
        KddRow ward = bolt;
        ward.name = "ward";
        ward.targetFlags = DISCIPLINE_TARGET_SELF;
        ward.aiCategory = AICAT_BUFF;
        ward.costs = {5, 5, 5, 5, 5};
        d.Add(ward);
        KddRow surge = ward;
        surge.name = "surge";
        surge.costs = {40, 40, 40, 40, 40};
        d.Add(surge);
        rpgDiscipline_LoadEntriesText(d.text.data(), d.text.size());
    }
    void TearDown() override
    {
        if (w) w->Destroy();
        w = nullptr;
        rpgDiscipline_Shutdown();
        AiTest::TearDown();
    }
};

TEST_F(DisciplineAi, AHostileCastTellsItsTargetItWasAttacked)
{
    GameActor* hero = Put("hero", 40, 128);
    GameActor* foe = Put("foe", 230, 128);
    ASSERT_TRUE(hero && foe && foe->pAIState);
    foe->pAIState->SetTarget(nullptr, 0);
    foe->pAIState->SetMode(AIMODE_ENEMYSEARCH, 0);
    hero->SetDisciplineLevel("gentle", 0, 0);
    hero->SetDisciplineLevel("bolt", 0, 0);
    EXPECT_EQ(hero->ActionCast(foe, nullptr, hero->FindDiscipline("gentle"), 0, nullptr), ACTION_RESULT_STARTED);
    EXPECT_EQ(foe->pAIState->target, 0u);
    EXPECT_EQ(hero->ActionCast(foe, nullptr, hero->FindDiscipline("bolt"), 0, nullptr), ACTION_RESULT_STARTED);
    EXPECT_EQ(foe->pAIState->target, hero->GetGUID());
    EXPECT_EQ(foe->pAIState->mode, AIMODE_ENEMY);
}

TEST_F(DisciplineAi, AStrengtheningCastThatWouldSpendThePlayersReserveIsRefusedNotSwapped)
{
    // A player keeps 30 blood (out of the party, at a scale of 1): with 50 the
    // cheap cast leaves 45 and goes; the dear one would leave 10, so when the
    // pick falls on it the cast is refused, not traded for the cheap one.
    GamePlayer* hero = Put<GamePlayer>("hero", 40, 128);
    ASSERT_TRUE(hero && hero->pAIState);
    hero->SetDisciplineLevel("ward", 0, 0);
    hero->SetDisciplineLevel("surge", 0, 0);
    int started = 0, refused = 0;
    for (uint32_t turn = 0; turn < 2; ++turn) {
        hero->CancelAction(0, 1);
        hero->stats[RPG_STAT_BLOOD] = 50.0f;
        hero->baseStats[RPG_STAT_BLOOD] = 50.0f;
        // The pick goes by the clock: each of the two in turn, past the
        // reload of the one cast before.
        stdClock.gameTime += 2001;
        const bool cast = hero->pAIState->CastBuff(1);
        (cast ? started : refused) += 1;
        if (!cast) {
            EXPECT_FLOAT_EQ(hero->stats[RPG_STAT_BLOOD], 50.0f);
        }
    }
    EXPECT_EQ(started, 1);
    EXPECT_EQ(refused, 1);
    // With blood enough for the reserve after either, both go.
    started = 0;
    for (uint32_t turn = 0; turn < 2; ++turn) {
        hero->CancelAction(0, 1);
        hero->stats[RPG_STAT_BLOOD] = hero->baseStats[RPG_STAT_BLOOD] = 100.0f;
        stdClock.gameTime += 2001;
        started += hero->pAIState->CastBuff(1) ? 1 : 0;
    }
    EXPECT_EQ(started, 2);
}

TEST_F(DisciplineAi, TheLeadsHostileCastCallsThePartyOnceFromTheLead)
{
    // The call to arms is the lead's: a member in the defense stance stays out
    // and so does one too far from the lead; the others are sent, forced.
    GamePlayer* lead = Put<GamePlayer>("hero", 40, 128);
    GamePlayer* near = Put<GamePlayer>("hero", 40, 80);
    GamePlayer* guard = Put<GamePlayer>("hero", 40, 176);
    GamePlayer* far = Put<GamePlayer>("hero", 90, 176);
    GameActor* foe = Put("foe", 230, 128);
    ASSERT_TRUE(lead && near && guard && far && foe && foe->pAIState);
    for (GamePlayer* p : {lead, near, guard, far}) {
        ASSERT_TRUE(p->pAIState);
        ASSERT_TRUE(rpgParty.Add(p));
    }
    ASSERT_TRUE(rpgParty.SetCurrentPlayer(lead));
    rpgParty.SelectAll();
    rpgParty.SetPartyMode(PARTYMODE_DEFENSE, guard, 1);
    aiMain_SetMainFlags(AIMAIN_NOHUNT);
    near->pAIState->SetTarget(nullptr, 0);
    guard->pAIState->SetTarget(nullptr, 0);
    far->pAIState->SetTarget(nullptr, 0);
    // Out of the call's reach of the lead (1250 units), where it stands.
    far->matrix.pos.x = lead->matrix.pos.x + 1300.0f;
    lead->SetDisciplineLevel("bolt", 0, 0);
    EXPECT_EQ(lead->ActionCast(foe, nullptr, lead->FindDiscipline("bolt"), 0, nullptr), ACTION_RESULT_STARTED);
    EXPECT_EQ(lead->pAIState->target, foe->GetGUID());
    EXPECT_EQ(near->pAIState->target, foe->GetGUID());
    EXPECT_EQ(guard->pAIState->target, 0u) << "the defense stance answers only its own call";
    EXPECT_EQ(far->pAIState->target, 0u) << "too far from the lead";
    aiMain_ClearMainFlags(AIMAIN_NOHUNT);
    far->matrix.pos.x = 90.0f;
    rpgParty.Clear();
    for (GamePlayer* p : {lead, near, guard, far}) p->partySlot = -1;
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace
