// Casts the AI hears of: a hostile cast tells its target it was attacked,
// and an alerting discipline stirs those around the caster.

#include <string>

#include "Game/AI/aiEvent.h"
#include "Game/AI/aiFixture.h"
#include "Game/RPG/rpgDiscipline.h"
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

}  // namespace
