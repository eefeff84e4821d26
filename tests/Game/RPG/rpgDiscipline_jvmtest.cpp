// Casting through discipline scripts on a real machine: every instance gets
// its script, the cast event starts the effect on the caster or the target,
// and a script that answers no to cancast stops the cast with nothing paid.

#include <string>

#include "Game/Gamelib/gameActor.h"
#include "Game/RPG/disciplineTables.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/Script/scriptNativesFixture.h"

namespace {

// The four rows loaded for every test differ in name, script class and, for the bolt, target
// flags, so an outcome that differs comes from the script or the target. A test learns a
// discipline first, which makes the instance and its script, and then hands that instance to
// ActionCast. What a cast costs shows in the stats once UpdateEffects has run.
class DisciplineScripts : public ScriptNatives {
protected:
    void SetUp() override
    {
        ScriptNatives::SetUp();
        // Shutting down and then raising the flag by hand marks the effect system as started
        // without running its start-up, so the effects come from the loader called next.
        rpgEffects_Shutdown();
        rpgEffects_bStartup = 1;
        disciplineTables_LoadScriptEffects();
        KddRow mend = disciplineTables_Row("mend", "TestDiscMend");
        // The same cost at every level keeps the expected blood independent of the level learnt:
        // 10 less 3 is 7.
        mend.costs = {3, 3, 3, 3, 3};
        KddRow refuse = mend;
        refuse.name = "refuse";
        refuse.scriptClass = "TestDiscRefuse";
        KddRow bolt = mend;
        bolt.name = "bolt";
        bolt.scriptClass = "TestDiscBolt";
        bolt.targetFlags = 0x8;
        KddRow missing = mend;
        missing.name = "missing";
        missing.scriptClass = "NoSuchDisciplineClass";
        // The row with the unknown script class loads like the others. Its class is not checked
        // here; the failure comes when an instance is made.
        ASSERT_EQ(disciplineTables_Load({mend, refuse, bolt, missing}), 4);
        caster = New<GameActor>(THING_TYPE_ACTOR);
        caster->team = 1;
        caster->SetStat(RPG_STAT_BLOODPOOL, 50.0f);
        caster->SetBaseStat(RPG_STAT_BLOOD, 10.0f, 0);
        caster->RecomputeStats();
        target = New<GameActor>(THING_TYPE_ACTOR);
        target->team = 3;
    }
    void TearDown() override
    {
        // The actors go while the tables and the script machine still stand, because their
        // instances own scripts that are destroyed with them.
        caster->Delete();
        target->Delete();
        rpgDiscipline_Shutdown();
        rpgEffects_Shutdown();
        ScriptNatives::TearDown();
    }
    // Setting the level makes the instance if the caster lacks it, so the look-up afterwards
    // returns null when none could be made.
    RpgDisciplineInstance* Learn(const char* name)
    {
        caster->SetDisciplineLevel(name, 1, 0);
        return caster->FindDiscipline(name);
    }

    GameActor* caster = nullptr;
    GameActor* target = nullptr;
};

TEST_F(DisciplineScripts, TheCastEventStartsTheEffectAndTheBloodIsPaid)
{
    RpgDisciplineInstance* mend = Learn("mend");
    ASSERT_NE(mend, nullptr);
    ASSERT_NE(mend->pCodex, nullptr);
    EXPECT_EQ(mend->pCodex->pThing, caster);
    EXPECT_EQ(caster->ActionCast(nullptr, nullptr, mend, 0, nullptr), ACTION_RESULT_STARTED);
    EXPECT_EQ(caster->GetEffectLevelByName("ef_testmend"), 1);
    caster->UpdateEffects();
    EXPECT_FLOAT_EQ(caster->stats[RPG_STAT_BLOOD], 7.0f);
    EXPECT_FLOAT_EQ(caster->stats[RPG_STAT_STAMINA], caster->baseStats[RPG_STAT_STAMINA] + 2.0f);

    RpgDisciplineInstance* bolt = Learn("bolt");
    EXPECT_EQ(caster->ActionCast(target, nullptr, bolt, 0, nullptr), ACTION_RESULT_STARTED);
    EXPECT_FLOAT_EQ(target->GetEffectValueByName("ef_testmend"), 8.0f);
    EXPECT_EQ(caster->GetEffectLevelByName("ef_testmend"), 1);  // the caster's own, from before
}

TEST_F(DisciplineScripts, ANoToCancastStopsTheCastAndNothingIsPaid)
{
    RpgDisciplineInstance* refuse = Learn("refuse");
    ASSERT_NE(refuse->pCodex, nullptr);
    EXPECT_EQ(caster->ActionCast(nullptr, nullptr, refuse, 0, nullptr), ACTION_RESULT_FAILED);
    // The update runs although the cast failed, so that a cost wrongly added as an effect would
    // show in the blood below.
    caster->UpdateEffects();
    EXPECT_EQ(caster->FindEffectByName("ef_testmend"), nullptr);
    EXPECT_FLOAT_EQ(caster->stats[RPG_STAT_BLOOD], 10.0f);
    EXPECT_EQ(refuse->reloadUntil, 0u);
    EXPECT_EQ(refuse->useCount, 0u);
    EXPECT_EQ(caster->actionMode, ACTION_NONE);
}

TEST_F(DisciplineScripts, AScriptClassThatCannotBeMadeGivesNoInstance)
{
    EXPECT_EQ(caster->AddDiscipline("missing", 0), nullptr);
    EXPECT_EQ(caster->pDisciplines, nullptr);
    // Learning mend opens the next of its group: two scripts. Removing an
    // instance destroys its script with it.
    const uint32_t scripts = codexMain_numScripts;
    Learn("mend");
    EXPECT_EQ(codexMain_numScripts, scripts + 2);
    EXPECT_EQ(caster->RemoveDiscipline("mend"), 1);
    // The script that stays belongs to the discipline which learning mend opened.
    EXPECT_EQ(codexMain_numScripts, scripts + 1);
}

}  // namespace
