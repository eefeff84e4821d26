// Actors that bring a place to life: townsfolk walking between the world's
// interest points of their class's key, within their wander radius, and
// fliers crossing the rooms to them; the points come with the scene.

#include <cmath>
#include <set>

#include "Game/AI/aiFixture.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/RPG/rpgParty.h"
#include "support/ksdWriter.h"

namespace {

// Loads a small scene with four keyed points into the AI fixture's world, then puts actors in it
// and watches which points they reach over simulated time. The setup writes the scene to memory,
// loads it into the world, then registers AI classes that differ in behavior, key, radius or
// flags, and the templates that name them. Each test places actors from those templates, runs
// frames, and checks their mode, target or position. Scene, classes and templates must be ready
// before an actor is put down.
class AiTownsfolk : public AiTest {
protected:
    void SetUp() override
    {
        AiTest::SetUp();
        // Key 5: three points about the hall; key 9: one in the cellar.
        KsdScene s;
        s.hasSounds = false;
        // The order matters: the tests name points by index, 0 to 2 for key 5 and 3 for key 9.
        for (const auto& [key, sector, x, y] :
             {std::tuple<int32_t, uint32_t, float, float>{5, 0, 40, 40}, {5, 0, 200, 60}, {5, 0, 120, 210},
              {9, 1, 400, 100}}) {
            KsdPlacedPoint p;
            p.key = key;
            p.sector = sector;
            p.position = {x, y, 0};
            s.placedPoints.push_back(p);
        }
        KsdFile f = ksdWriter_Write(s);
        scene = gameScene_LoadFromMemory(f.bytes.data(), f.bytes.size(), "points.ksd", w);
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(w->numPlacedPoints, 4u);
        auto walker = [](const char* cls) {
            ModList m = sampleLevel_WalkerMods("0");
            m.push_back({"ACTOR_AI", cls});
            m.push_back({"ACTOR_TEAM", "3"});
            return m;
        };
        PutClass("strolling", AiClassWriter().Int("behaviorClass", 1).Int("interestNum", 5));
        PutClass("hurrying", AiClassWriter().Int("behaviorClass", 1).Int("interestNum", 5).Hex("mindflags", 0x1000));
        PutClass("homebody",
                 AiClassWriter().Int("behaviorClass", 1).Int("interestNum", 5).Number("wanderRadius", 100));
        // Key 7 matches none of the placed points, here and for the bat below.
        PutClass("lost", AiClassWriter().Int("behaviorClass", 1).Int("interestNum", 7));
        PutClass("bat", AiClassWriter().Int("behaviorClass", 3).Int("interestNum", 7));
        ModList left = walker("strolling");
        left.push_back({"ACTOR_FLAGS", "0x80"});
        Templates({{"strolling", walker("strolling")},
                   {"townsfolk", left},
                   {"hurrying", walker("hurrying")},
                   {"homebody", walker("homebody")},
                   {"lost", walker("lost")},
                   {"bat", walker("bat")}});
    }
    void TearDown() override
    {
        // The test framework runs TearDown even when an assertion stopped SetUp, so the scene may
        // still be null.
        if (scene) gameScene_Destroy(scene);
        scene = nullptr;
        AiTest::TearDown();
    }
    // The interest points an actor came within 24 units of over some seconds.
    std::set<int> Visits(GameActor* a, int seconds, bool* pRan = nullptr)
    {
        std::set<int> seen;
        // A second counts as 30 frames, so 40 seconds are 1200 samples.
        for (int i = 0; i < seconds * 30; ++i) {
            Frames(1);
            // The flag is only ever raised, so the caller must start it at false.
            if (pRan && a->IsMoving() && a->WalkState().speed > 100.0f) *pRan = true;  // runs at 220, walks at 60
            for (uint32_t k = 0; k < w->numPlacedPoints; ++k) {
                const Vector3& p = w->aPlacedPoints[k].position;
                // Height is ignored, so a flier passing above a point counts. The closest two
                // points are about 161 units apart, so one position never counts for two.
                if (std::hypot(a->matrix.pos.x - p.x, a->matrix.pos.y - p.y) < 24.0f) seen.insert(static_cast<int>(k));
            }
        }
        return seen;
    }

    GameScene* scene = nullptr;
};

TEST_F(AiTownsfolk, ATownsmanWalksBetweenThePointsOfItsKeyAndNoOthers)
{
    // The nearest point, (120, 210), is about 82 units away, so the start itself is no visit.
    GameActor* man = Put("strolling", 128, 128);
    ASSERT_TRUE(man && man->pAIState);
    EXPECT_EQ(man->pAIState->mode, AIMODE_PEDWANDER);
    EXPECT_EQ(man->pAIState->firstInterestPoint, 0u);
    EXPECT_EQ(man->pAIState->numInterestPoints, 3u);
    const std::set<int> seen = Visits(man, 40);
    EXPECT_GE(seen.size(), 2u) << "it walked a route between the hall's points";
    EXPECT_EQ(seen.count(3), 0u) << "the cellar's point has another key";
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(AiTownsfolk, TheWanderRadiusKeepsItNearHomeAndAKeyWithoutPointsKeepsItStill)
{
    // Point 0 is about 28 units off, outside the 24 that count, so it has to walk there; the other
    // hall points are 140 and 162 away, beyond its radius of 100.
    GameActor* home = Put("homebody", 60, 60);
    GameActor* lost = Put("lost", 200, 200);
    ASSERT_TRUE(home && lost && home->pAIState && lost->pAIState);
    EXPECT_EQ(lost->pAIState->numInterestPoints, 0u);
    const Vector3 lostAt = lost->matrix.pos;
    // Frames advance the whole world, so the lost actor gets the same 30 seconds to stray.
    const std::set<int> seen = Visits(home, 30);
    EXPECT_EQ(seen, std::set<int>{0}) << "only the point within 100 units of where it was placed";
    EXPECT_FLOAT_EQ(lost->matrix.pos.x, lostAt.x);
    EXPECT_FLOAT_EQ(lost->matrix.pos.y, lostAt.y);
}

TEST_F(AiTownsfolk, AHurryingTownsmanRunsAndTheSwitchStopsThemAll)
{
    GameActor* man = Put("hurrying", 128, 128);
    ASSERT_TRUE(man);
    bool ran = false;
    EXPECT_GE(Visits(man, 12, &ran).size(), 2u) << "it waits less between its points";
    EXPECT_TRUE(ran);

    aiMain_SetMainFlags(AIMAIN_NOPEDWANDER);
    // Time to come to a stop before the resting position is taken.
    Frames(40);
    EXPECT_FALSE(man->IsMoving());
    const Vector3 at = man->matrix.pos;
    Frames(90);
    EXPECT_FLOAT_EQ(man->matrix.pos.x, at.x);
    // The checks above are EXPECTs, which do not end the test, so the switch is cleared even if
    // one fails.
    aiMain_ClearMainFlags(AIMAIN_NOPEDWANDER);
}

TEST_F(AiTownsfolk, AFlierWithoutPointsOfItsKeyFliesToTheWorldsFirstPoint)
{
    GameActor* bat = Put("bat", 140, 150);
    ASSERT_TRUE(bat && bat->pAIState);
    EXPECT_EQ(bat->pAIState->mode, AIMODE_PEDFLY);
    const std::set<int> seen = Visits(bat, 20);
    // Point 2 is nearer, about 63 units against 149, so this shows that the first point is taken
    // and not the closest.
    EXPECT_EQ(seen, std::set<int>{0});
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(AiTownsfolk, ThePartyTakesNoTownsfolkForFoesAndTheyRunFromAFight)
{
    PutClass("brute", AiClassWriter::Brute());
    Cast("brute");
    GamePlayer* lead = Put<GamePlayer>("hero", 60, 128);
    GamePlayer* mate = Put<GamePlayer>("hero", 90, 128);
    GameActor* man = Put("townsfolk", 180, 200);
    ASSERT_TRUE(lead && mate && man && mate->pAIState && man->pAIState);
    ASSERT_TRUE(rpgParty.Add(lead));
    ASSERT_TRUE(rpgParty.Add(mate));
    ASSERT_TRUE(rpgParty.SetCurrentPlayer(lead));
    rpgParty.SelectAll();
    rpgParty.SetPartyMode(PARTYMODE_ATTACK, mate, 1);
    simControl_pCurrentControl = lead;
    Frames(60);
    EXPECT_EQ(mate->pAIState->target, 0u) << "the seeking member leaves the townsman be";
    EXPECT_EQ(man->pAIState->mode, AIMODE_PEDWANDER);

    // A brigand falls on the party: the townsman runs from him.
    GameActor* foe = Put("foe", 200, 60);
    ASSERT_TRUE(foe);
    // No frame runs between this call and the checks, so the townsman must already be afraid when
    // it returns, though the mate was the one attacked.
    mate->pAIState->OnAttacked(foe);
    EXPECT_EQ(man->pAIState->mode, AIMODE_AFRAID);
    EXPECT_EQ(man->pAIState->target, foe->GetGUID());
    // The party is global and outlives the test, so it must not keep this test's actors.
    rpgParty.Clear();
    lead->partySlot = mate->partySlot = -1;
}

}  // namespace
