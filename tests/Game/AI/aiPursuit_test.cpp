// A hunter that loses sight of its target follows it along the path network
// through two doorways, finds it again and closes in.

#include "Game/AI/aiFixture.h"
#include "support/kilWriter.h"

namespace {

class AiPursuit : public AiTest {
protected:
    void SetUp() override
    {
        AiTest::SetUp();
        // Three rooms in a row along x; the doorways sit at opposite sides,
        // so that nobody sees from the first room into the third.
        KilLevel level;
        KilRooms rooms;
        const float x[4] = {0, 300, 500, 800};
        for (int i = 0; i < 3; ++i) {
            KilBoxRoom r;
            r.min = {x[i], 0, 0};
            r.max = {x[i + 1], 200, 120};
            rooms.AddRoom(r);
        }
        rooms.JoinRooms(0, 1, 0, 10, 70, 0, 100);
        rooms.JoinRooms(1, 2, 0, 130, 190, 0, 100);
        ASSERT_TRUE(rooms.Build(level));
        KilFile f = kilWriter_Write(level);
        w->Destroy();
        w = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "rooms.kil", 1, 0);
        ASSERT_NE(w, nullptr);
        PutClass("brute", AiClassWriter::Brute());
        Cast("brute");
    }
};

TEST_F(AiPursuit, APursuerFollowsThePlayerThroughTwoDoorways)
{
    GameActor* hero = Put("hero", 260, 100);
    GameActor* foe = Put("foe", 60, 100);
    ASSERT_TRUE(hero && foe && foe->pAIState);
    simControl_pCurrentControl = hero;
    hero->maxHealth = hero->health = 1000.0f;
    Frames(5);
    ASSERT_EQ(foe->pAIState->mode, AIMODE_ENEMY) << "it saw the player";

    const Vector3 goal = {740, 100, 0};
    GameSurface* floor = hero->FindFloor(goal);
    ASSERT_NE(floor, nullptr);
    ASSERT_EQ(hero->ActionMove(goal, floor, 16), ACTION_RESULT_STARTED);
    bool pursued = false;
    for (int i = 0; i < 300 && !(foe->matrix.pos.x > 500.0f && foe->pAIState->mode == AIMODE_ENEMY); ++i) {
        Frames(1);
        pursued = pursued || foe->pAIState->mode == AIMODE_PURSUE;
    }
    EXPECT_GT(hero->matrix.pos.x, 700.0f);
    EXPECT_TRUE(pursued) << "it lost sight of the player and went after it";
    EXPECT_GT(foe->matrix.pos.x, 500.0f) << "through both doorways";
    EXPECT_EQ(foe->pAIState->target, hero->GetGUID());
    EXPECT_EQ(foe->pAIState->mode, AIMODE_ENEMY) << "it found the player again";
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace
