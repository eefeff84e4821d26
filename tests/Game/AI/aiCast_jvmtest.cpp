// The AI's casts through the discipline scripts on a real machine: a foe whose
// class knows an offensive discipline casts it at its target in its combat
// step, pays the blood and starts the effect on the target; one that cannot
// afford it, or whose target stands out of reach, attacks instead. And the
// hall's hound through its own script: at each scene's start it binds itself
// to the party's lead by a domination and follows her; the binding of an
// earlier scene gives way to the new one, so one stays.

#include <algorithm>
#include <cstring>
#include <string>

#include "Game/AI/aiCombat.h"
#include "Game/AI/aiFixture.h"
#include "Game/Codex/codexMain.h"
#include "Game/Main/mainPlatform.h"
#include "Game/RPG/disciplineTables.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgParty.h"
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

// The hound's template with the sample's script, over the sample tree's own
// effects (ef_dominate among them).
class AiHound : public AiCast {
protected:
    void SetUp() override
    {
        AiCast::SetUp();
        rpgEffects_Shutdown();
        ASSERT_EQ(rpgEffects_Startup(), 1);
        ASSERT_NE(rpgEffects_Find("ef_dominate"), nullptr);
        PutClass("hound", AiClassWriter().Int("behaviorClass", 0).Number("searchDist", 400));
        ModList hound = sampleLevel_WalkerMods("0");
        hound.push_back({"ACTOR_AI", "hound"});
        hound.push_back({"ACTOR_TEAM", "1"});
        hound.push_back({"script", "SampleHound"});
        Templates({{"hound", hound}});
    }
    int Bindings(const GameActor* a) const
    {
        int n = 0;
        for (const RpgEffectInstance* i = a->pEffects; i; i = i->pNext)
            n += i->IsLive() && !std::strcmp(i->pEffect->name, "ef_dominate");
        return n;
    }
};

TEST_F(AiHound, EachSceneBindsTheHoundToTheLeadOnceAndItFollowsHer)
{
    GamePlayer* hero = Put<GamePlayer>("hero", 40, 128);
    GameActor* hound = Put("hound", 400, 128);  // in the cellar
    ASSERT_TRUE(hero && hound && hero->pAIState && hound->pAIState);
    ASSERT_NE(hound->pCodex, nullptr) << "the template's script";
    ASSERT_TRUE(rpgParty.Add(hero));
    ASSERT_TRUE(rpgParty.SetCurrentPlayer(hero));
    simControl_pCurrentControl = hero;

    codexMessage_SendBeginScene(w, hero->GetGUID());
    EXPECT_TRUE(hound->AIIsPet());
    EXPECT_EQ(hound->pAIState->master, hero->GetGUID());
    EXPECT_EQ(Bindings(hound), 1);
    const std::vector<std::string> printed = Printed();
    EXPECT_NE(std::find(printed.begin(), printed.end(), "The hound comes to heel."), printed.end());
    const float before = Dist(hound, hero);
    Frames(150);
    EXPECT_LT(Dist(hound, hero), before - 100.0f) << "it came to her through the doorway";

    // The party leaves the scene (its pets are let go) and starts the next:
    // the hound is hers again, by one domination, in one slot.
    hero->pAIState->pPets->ReleaseAll();
    EXPECT_FALSE(hound->AIIsPet());
    codexMessage_SendBeginScene(w, hero->GetGUID());
    EXPECT_TRUE(hound->AIIsPet());
    EXPECT_EQ(Bindings(hound), 1);
    EXPECT_EQ(hero->pAIState->pPets->Count(), 1u);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace
