// A fear effect makes its bearer flee from the one who cast it; when the
// effect ends the bearer returns to its own mode and walks back home.

#include <algorithm>
#include <cmath>

#include "Game/AI/aiFixture.h"
#include "Game/RPG/rpgEffects.h"
#include "support/kedWriter.h"

namespace {

// Checks how a fear effect takes over an actor's mode and hands it back. SetUp fills the effect
// table from text written on the spot, with ef_fear in it, and adds a template on the hero's own
// team, so that no fight disturbs the mode. The tests add the effect with the hero as its source,
// then let it lapse, remove it or set the health, and compare mode and target with what they
// expect. A mode that is no longer AIMODE_AFRAID by then must stay as it is.
class AiFear : public AiTest {
protected:
    void SetUp() override
    {
        AiTest::SetUp();
        rpgEffects_Shutdown();
        // Setting the flag by hand stands in for rpgEffects_Startup, so the effects come from the
        // text built here.
        rpgEffects_bStartup = 1;
        KedWriter k;
        k.AddStandard();
        k.Add({"ef_fear", "none", 0, "none", 25, 0, 5, 0, 0, 0, 0, {1, 1, 1, 1, 1, 1}});
        rpgEffects_LoadText(k.text.data(), k.text.size());
        PutClass("brute", AiClassWriter::Brute());
        Cast("brute");
        // A hunter of the hero's own team: it has nobody to fight.
        ModList friendMods = sampleLevel_WalkerMods("0");
        friendMods.push_back({"ACTOR_AI", "brute"});
        friendMods.push_back({"ACTOR_TEAM", "1"});
        Templates({{"friend", friendMods}});
    }
    void TearDown() override
    {
        AiTest::TearDown();
        rpgEffects_Shutdown();
    }
};

TEST_F(AiFear, AFearedActorFleesAndComesBackWhenTheEffectEnds)
{
    GameActor* hero = Put("hero", 60, 128);
    GameActor* man = Put("friend", 140, 128);
    ASSERT_TRUE(hero && man && man->pAIState);
    simControl_pCurrentControl = hero;
    Frames(10);
    const uint32_t own = man->pAIState->mode;
    EXPECT_EQ(own, AIMODE_ENEMYSEARCH);
    const Vector3 home = man->matrix.pos;
    const float before = Dist(hero, man);

    ASSERT_NE(man->AddEffectByLevel("ef_fear", 3000, 0, hero->GetGUID(), 0, 0, 0.0f), 0u);
    EXPECT_EQ(man->pAIState->mode, AIMODE_AFRAID);
    EXPECT_EQ(man->pAIState->target, hero->GetGUID());
    float farthest = before;
    for (int i = 0; i < 80; ++i) {  // 2.6 s of the 3 s the fear lasts
        Frames(1);
        farthest = std::max(farthest, Dist(hero, man));
    }
    EXPECT_EQ(man->pAIState->mode, AIMODE_AFRAID);
    EXPECT_GT(farthest, before + 40.0f) << "it ran from the one it fears";

    // At about 33 ms a frame these 400 frames last some 13 s, which covers the end of the fear and
    // the walk home.
    for (int i = 0; i < 400; ++i) Frames(1);
    EXPECT_EQ(man->pAIState->mode, own) << "the fear has ended";
    EXPECT_EQ(man->pAIState->target, 0u);
    const float dx = man->matrix.pos.x - home.x, dy = man->matrix.pos.y - home.y;
    EXPECT_LE(std::sqrt(dx * dx + dy * dy), 45.0f) << "it walked back home";
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(AiFear, ALockedActorIsNotMadeAfraidAndTheEndOfFearLeavesOtherModesAlone)
{
    GameActor* hero = Put("hero", 60, 128);
    GameActor* man = Put("friend", 140, 128);
    ASSERT_TRUE(hero && man && man->pAIState);
    // The lock holds back the change of mode, not the effect: an id still comes back, and the
    // removal below needs it.
    man->pAIState->flags |= AISTATE_LOCKED;
    const uint32_t id = man->AddEffectByLevel("ef_fear", 0, 0, hero->GetGUID(), 0, 0, 0.0f);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(man->pAIState->mode, AIMODE_ENEMYSEARCH);
    man->pAIState->SetMode(AIMODE_DONOTHING, 0);
    EXPECT_EQ(man->RemoveEffect(id, 1), 1);
    EXPECT_EQ(man->pAIState->mode, AIMODE_DONOTHING);
}

TEST_F(AiFear, SettingTheHealthEndsAFearAndLeavesOtherModesAlone)
{
    GameActor* hero = Put("hero", 60, 128);
    GameActor* man = Put("friend", 140, 128);
    ASSERT_TRUE(hero && man && man->pAIState);
    simControl_pCurrentControl = hero;
    Frames(5);
    const uint32_t own = man->pAIState->mode;
    man->health = man->maxHealth * 0.5f;
    // A minute of fear cannot run out here, as no frame passes after this, so the return to the
    // old mode comes from SetHealth alone.
    ASSERT_NE(man->AddEffectByLevel("ef_fear", 60000, 0, hero->GetGUID(), 0, 0, 0.0f), 0u);
    ASSERT_EQ(man->pAIState->mode, AIMODE_AFRAID);
    man->SetHealth(man->maxHealth, 0);
    EXPECT_EQ(man->pAIState->mode, own) << "a healed actor is no longer afraid";
    EXPECT_EQ(man->pAIState->target, 0u);

    man->pAIState->SetMode(AIMODE_DONOTHING, 0);
    man->SetHealth(1.0f, 0);
    EXPECT_EQ(man->pAIState->mode, AIMODE_DONOTHING);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace
