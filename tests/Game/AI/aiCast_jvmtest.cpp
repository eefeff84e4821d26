// The AI's casts through the discipline scripts on a real machine: a foe whose
// class knows an offensive discipline casts it at its target in its combat
// step, pays the blood and starts the effect on the target; one that cannot
// afford it, or whose target stands out of reach, attacks instead.

#include <string>

#include "Game/AI/aiCombat.h"
#include "Game/AI/aiFixture.h"
#include "Game/Codex/codexMain.h"
#include "Game/Main/mainPlatform.h"
#include "Game/RPG/disciplineTables.h"
#include "Game/Script/script.h"

namespace {

class AiCast : public AiTest {
protected:
    void SetUp() override
    {
        AiTest::SetUp();
        std::snprintf(mainPlatform_userDir, sizeof mainPlatform_userDir, "%s", "..\\tests\\jvm");
        ASSERT_EQ(codexMain_Startup(), 1);
        ASSERT_EQ(script_RegisterAllNatives(), 1);
        rpgEffects_Shutdown();
        rpgEffects_bStartup = 1;
        disciplineTables_LoadScriptEffects();
        KddRow bolt = disciplineTables_Row("bolt", "TestDiscBolt");
        bolt.targetFlags = 0x28;  // a hostile cast at enemies
        bolt.aiCategory = 12;     // offensive
        bolt.range = 300.0f;
        bolt.costs = {4, 4, 4, 4, 4};
        ASSERT_EQ(disciplineTables_Load({bolt}), 1);
        PutClass("caster", AiClassWriter::Brute().Number("discDamagePercent", 1.0).Discipline("bolt", 0));
        Cast("caster");
    }
    void TearDown() override
    {
        for (GamePlayer* m : rpgParty.aMembers)
            if (m) m->partySlot = -1;
        rpgParty.Clear();
        if (w) w->Destroy();
        w = nullptr;
        rpgDiscipline_Shutdown();
        rpgEffects_Shutdown();
        codexMain_Shutdown();
        mainPlatform_userDir[0] = 0;
        AiTest::TearDown();
    }

    // The foe with its blood, facing the hero as its target.
    AIState* Ready(GameActor* foe, GameActor* hero, float blood)
    {
        foe->SetBaseStat(RPG_STAT_BLOODPOOL, 20.0f, 0);
        foe->SetBaseStat(RPG_STAT_BLOOD, blood, 0);
        foe->RecomputeStats();
        AIState* s = foe->pAIState;
        s->SetTarget(hero, 0);
        s->SetMode(AIMODE_ENEMY, 0);
        s->odds = s->EvaluateOdds();
        s->usedSomething = s->attacked = 0;
        return s;
    }
};

TEST_F(AiCast, AFoeWhoseClassCastsPaysItsBloodAndStrikesItsTarget)
{
    GamePlayer* hero = Put<GamePlayer>("hero", 40, 128);
    GameActor* foe = Put("foe", 230, 128);
    ASSERT_TRUE(hero && foe && foe->pAIState);
    // The hero leads a party: its call to arms is what turns it on the foe.
    ASSERT_TRUE(rpgParty.Add(hero));
    ASSERT_TRUE(rpgParty.SetCurrentPlayer(hero));
    rpgParty.SelectAll();
    RpgDisciplineInstance* d = foe->FindDiscipline("bolt");
    ASSERT_NE(d, nullptr);  // its class taught it
    ASSERT_NE(d->pCodex, nullptr);
    AIState* s = Ready(foe, hero, 10.0f);
    ASSERT_GT(s->odds, 1u);  // an even fight
    const uint32_t now = stdClock.gameTime;
    s->CombatEnemy();
    EXPECT_TRUE(s->usedSomething);
    EXPECT_FALSE(s->attacked);
    EXPECT_FLOAT_EQ(hero->GetEffectValueByName("ef_testmend"), 7.0f);  // the script's effect, level 0
    foe->UpdateEffects();
    EXPECT_FLOAT_EQ(foe->stats[RPG_STAT_BLOOD], 6.0f);
    EXPECT_EQ(d->useCount, 1u);
    EXPECT_EQ(s->damageTime, now + s->pClass->discDamageRate);
    // The hostile cast told the hero's AI who attacked it.
    EXPECT_EQ(hero->pAIState->target, foe->GetGUID());
}

TEST_F(AiCast, TooLittleBloodOrATargetOutOfReachCastsNothing)
{
    GameActor* hero = Put("hero", 40, 128);
    GameActor* foe = Put("foe", 90, 128);
    ASSERT_TRUE(hero && foe && foe->pAIState);
    struct Case {
        const char* what;
        float blood;
        float heroX;
    };
    const Case cases[] = {{"too little blood", 3.0f, 40.0f}, {"out of reach", 10.0f, -400.0f}};
    for (const Case& c : cases) {
        hero->matrix.pos.x = c.heroX;
        AIState* s = Ready(foe, hero, c.blood);
        s->odds = 3;  // as even as before, wherever the hero stands
        s->damageTime = 0;
        EXPECT_FALSE(s->UseDisciplinesAndItems(hero)) << c.what;
        EXPECT_EQ(hero->FindEffectByName("ef_testmend"), nullptr) << c.what;
        EXPECT_FLOAT_EQ(foe->stats[RPG_STAT_BLOOD], c.blood) << c.what;
        EXPECT_EQ(foe->FindDiscipline("bolt")->useCount, 0u) << c.what;
    }
    // With the blood and the hero back in reach it casts.
    hero->matrix.pos.x = 40.0f;
    AIState* s = Ready(foe, hero, 10.0f);
    s->damageTime = 0;
    EXPECT_TRUE(s->UseDisciplinesAndItems(hero));
}

}  // namespace
