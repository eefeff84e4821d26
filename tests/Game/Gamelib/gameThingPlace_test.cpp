// Placing a thing beside another on the floor of a real level: the
// directions tried in order, the blocking test and the floor under a
// teleported thing.

#include <cmath>

#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameWorld.h"
#include "support/twoRooms.h"
#include "thingFixture.h"

namespace {

class PlaceNear : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        w = twoRooms_Load();
        ASSERT_NE(w, nullptr);
        Templates({{"GoldBag", {{"type", "1"}, {"radius", "5"}, {"collide", "1"}}},
                   {"man", {{"type", "0"}, {"radius", "10"}, {"collide", "2"}, {"height", "60"}}},
                   {"post", {{"type", "2"}, {"radius", "10"}, {"collide", "1"}}},
                   {"coin", {{"type", "1"}, {"radius", "2"}, {"collide", "1"}}}});
    }
    void TearDown() override
    {
        w->Destroy();
        ThingTest::TearDown();
    }
    GameThing* At(const char* name, float x, float y, float dirX = 0.0f, float dirY = 1.0f)
    {
        Matrix34 m;
        mathMatrix_FromDirection(&m, {dirX, dirY, 0.0f});
        m.pos = {x, y, 0.0f};
        return gameThing_CreateAt(gameutilTemplate_Find(name), w, &w->aSectors[x < 100.0f ? 0 : 1], m);
    }

    GameWorld* w = nullptr;
};

TEST_F(PlaceNear, GoldBagDropsOnTheFloorAhead)
{
    GameThing* man = At("man", 50, 30);
    ASSERT_NE(man, nullptr);
    ASSERT_EQ(gameThing_DropGoldBag(man, 75), 1);
    GameItem* bag = static_cast<GameItem*>(w->pWorldThings);
    ASSERT_NE(bag, man);
    EXPECT_EQ(bag->amount, 75u);
    EXPECT_TRUE(bag->flags & THING_FLAG_FINALIZED);
    // 1.1 x both radii ahead (+y), on the floor, facing away from the man.
    EXPECT_NEAR(bag->matrix.pos.x, 50.0f, 1e-3f);
    EXPECT_NEAR(bag->matrix.pos.y, 30.0f + 16.5f, 1e-3f);
    EXPECT_NEAR(bag->matrix.pos.z, 0.0f, 1e-3f);
    EXPECT_NEAR(bag->matrix.y.y, 1.0f, 1e-4f);
    EXPECT_EQ(bag->GetSector(), &w->aSectors[0]);
}

TEST_F(PlaceNear, DirectionsAreTriedInOrderPastWallsAndBlockers)
{
    // Against the far wall facing it: ahead and both half turns have no
    // floor; 90 degrees to the left (-x) is the first spot.
    GameThing* post = At("post", 50, 95);
    GameThing* coin = gameThing_CreateByName("coin", 0);
    GameSector* s = nullptr;
    Matrix34 m;
    ASSERT_EQ(coin->PlaceNear(post, 30.0f, &s, &m, 0), 1);
    EXPECT_EQ(s, &w->aSectors[0]);
    EXPECT_NEAR(m.pos.x, 20.0f, 1e-3f);
    EXPECT_NEAR(m.pos.y, 95.0f, 1e-3f);

    // Through the doorway the floor of the next room counts too.
    post->matrix = mathMatrix_identity;
    mathMatrix_FromDirection(&post->matrix, {1.0f, 0.0f, 0.0f});
    post->matrix.pos = {85.0f, 50.0f, 0.0f};
    ASSERT_EQ(coin->PlaceNear(post, 30.0f, &s, &m, 0), 1);
    EXPECT_EQ(s, &w->aSectors[1]);
    EXPECT_NEAR(m.pos.x, 115.0f, 1e-3f);

    // A man standing on that spot blocks it: the next direction is taken,
    // unless the first spot with a floor is asked for.
    GameThing* man = At("man", 115, 50);
    ASSERT_NE(man, nullptr);
    ASSERT_EQ(coin->PlaceNear(post, 30.0f, &s, &m, 0), 1);
    EXPECT_NEAR(m.pos.x, 85.0f + 30.0f * 0.70710678f, 1e-2f);
    EXPECT_NEAR(m.pos.y, 50.0f + 30.0f * 0.70710678f, 1e-2f);
    ASSERT_EQ(coin->PlaceNear(post, 30.0f, &s, &m, GAMETHING_PLACE_NOBLOCKTEST), 1);
    EXPECT_NEAR(m.pos.x, 115.0f, 1e-3f);
    // The target itself never blocks.
    ASSERT_EQ(coin->PlaceNear(man, 5.0f, &s, &m, 0), 1);
    EXPECT_NEAR(m.pos.x, 115.0f, 1e-3f);
    EXPECT_NEAR(m.pos.y, 55.0f, 1e-3f);

    // A target that takes things on itself gives its own place, and
    // placing puts the thing there.
    post->flags |= THING_FLAG_PLACEONSELF;
    ASSERT_EQ(coin->PlaceNear(post, 30.0f, &s, &m, GAMETHING_PLACE_PLACE), 1);
    EXPECT_EQ(coin->GetSector(), &w->aSectors[0]);
    EXPECT_FLOAT_EQ(coin->matrix.pos.x, 85.0f);
}

// Beside a target by the wall the two rooms share, a spot is never taken
// through the wall: only through the doorway (y 30 to 70) does the next
// room's floor count. Targets at random places and facings off the axes,
// each spot checked against where the straight way to it crosses the wall.
TEST_F(PlaceNear, NoSpotIsTakenThroughAWall)
{
    GameThing* coin = gameThing_CreateByName("coin", 0);
    GameThing* post = At("post", 90, 10, 1.0f, 0.0f);
    ASSERT_TRUE(coin && post);
    GameSector* s = nullptr;
    Matrix34 m;
    // Ahead and the first half turn lie behind the wall; the second half
    // turn has no floor; a quarter turn left stays in the room.
    ASSERT_EQ(coin->PlaceNear(post, 20.0f, &s, &m, 0), 1);
    EXPECT_EQ(s, &w->aSectors[0]);
    EXPECT_NEAR(m.pos.x, 90.0f, 1e-3f);
    EXPECT_NEAR(m.pos.y, 30.0f, 1e-3f);

    uint32_t seed = 484;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    int beyond = 0;
    for (int n = 0; n < 300; ++n) {
        const float x = 60.0f + 38.0f * next(), y = 4.0f + 92.0f * next(), yaw = 6.2831853f * next();
        post->matrix = mathMatrix_identity;
        mathMatrix_FromDirection(&post->matrix, {std::cos(yaw), std::sin(yaw), 0.0f});
        post->matrix.pos = {x, y, 0.0f};
        const float distance = 10.0f + 40.0f * next();
        s = nullptr;
        ASSERT_EQ(coin->PlaceNear(post, distance, &s, &m, 0), 1);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s, &w->aSectors[m.pos.x < 100.0f ? 0 : 1]) << n;
        if (m.pos.x < 100.0f) continue;
        ++beyond;
        const float t = (100.0f - x) / (m.pos.x - x);
        const float crossY = y + t * (m.pos.y - y);
        EXPECT_GT(crossY, 30.0f - 0.05f) << n << ": through the wall from " << x << ", " << y;
        EXPECT_LT(crossY, 70.0f + 0.05f) << n << ": through the wall from " << x << ", " << y;
    }
    EXPECT_GT(beyond, 10);  // the doorway still leads on
    coin->Delete();
}

TEST_F(PlaceNear, ATeleportedThingFindsTheFloorWhereItArrives)
{
    GameThing* man = gameThing_CreateByName("man", 1);
    Matrix34 m = mathMatrix_identity;
    m.pos = {150.0f, 50.0f, 0.0f};
    EXPECT_EQ(man->TeleportTo(w, GamePlacement{&w->aSectors[1], m}), 1);
    ASSERT_NE(man->pFloor, nullptr);
    EXPECT_EQ(man->pFloor->pGroup->pSector, &w->aSectors[1]);
    // Into a place with no floor: the old floor is not kept.
    TestWorld empty(1);
    EXPECT_EQ(man->TeleportTo(&empty.world, GamePlacement{&empty.sectors[0], ::At(50.0f)}), 0);
    EXPECT_EQ(man->pFloor, nullptr);
    man->Delete();
}

}  // namespace
