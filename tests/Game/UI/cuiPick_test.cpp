// The pick of the thing under the mouse: a ray from the world camera finds
// the nearest thing the player may act on, and none through a wall.

#include <gtest/gtest.h>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simCollision.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Render/renderCamera.h"
#include "support/twoRooms.h"

namespace {

class CuiPick : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        w = twoRooms_Load();
        ASSERT_NE(w, nullptr);
        Templates({{"man", {{"type", "0"}, {"radius", "10"}, {"collide", "2"}, {"height", "60"}}},
                   {"coin", {{"type", "1"}, {"radius", "4"}, {"collide", "1"}}}});
        canvas.centerX = 320;
        canvas.centerY = 240;
        rc.matrix = mathMatrix_identity;  // looking along +x, z up
        rc.matrix.y = {1, 0, 0};
        rc.matrix.x = {0, -1, 0};
        rc.fFocal = 400;
        rc.pCanvas = &canvas;
        own = cam.pRenderCamera;
        cam.pRenderCamera = &rc;
        saved = simCamera_pWorldCamera;
        simCamera_pWorldCamera = &cam;
        player = static_cast<GameActor*>(At("man", 5, 10));
        player->team = 1;
        simControl_pCurrentControl = player;
    }
    void TearDown() override
    {
        simControl_pCurrentControl = nullptr;
        simCamera_pWorldCamera = saved;
        cam.pRenderCamera = own;
        cui_bPickBlocked = 0;
        w->Destroy();
        ThingTest::TearDown();
    }
    GameThing* At(const char* name, float x, float y)
    {
        Matrix34 m = mathMatrix_identity;
        m.pos = {x, y, 0.0f};
        return gameThing_CreateAt(gameutilTemplate_Find(name), w, &w->aSectors[x < 100.0f ? 0 : 1], m);
    }
    void LookFrom(float x, float y)
    {
        rc.matrix.pos = {x, y, 30};
        cam.pInSector = &w->aSectors[x < 100.0f ? 0 : 1];
    }
    GameWorld* w = nullptr;
    RenderCanvas canvas{};
    RenderCamera rc{};
    SimCamera cam;
    RenderCamera* own = nullptr;
    SimCamera* saved = nullptr;
    GameActor* player = nullptr;
};

}  // namespace

TEST_F(CuiPick, TheNearestVisibleThingUnderTheMouseIsPicked)
{
    auto* enemy = static_cast<GameActor*>(At("man", 60, 50));
    ASSERT_NE(enemy, nullptr);
    enemy->team = 2;
    auto* farther = static_cast<GameActor*>(At("man", 150, 50));
    ASSERT_NE(farther, nullptr);
    farther->team = 2;
    LookFrom(20, 50);
    EXPECT_EQ(cui_PickThing(320, 240), enemy);
    // Off to the side of the ray nothing is under the mouse.
    EXPECT_EQ(cui_PickThing(320 + 300, 240), nullptr);
    // Through the doorway the one behind is picked once the near one is gone.
    enemy->flags |= THING_FLAG_NOTPICKABLE;
    EXPECT_EQ(cui_PickThing(320, 240), farther);
    EXPECT_EQ(cui_bPickBlocked, 0);
}

TEST_F(CuiPick, AWallBetweenGivesNoPick)
{
    auto* behind = static_cast<GameActor*>(At("man", 150, 90));
    ASSERT_NE(behind, nullptr);
    behind->team = 2;
    LookFrom(20, 90);  // the shared wall stands at x 100 outside the doorway
    // The thing lies on the ray, seen by a query of things alone...
    SimCollision q;
    q.Reset();
    q.flags = SIMCOLLISION_THINGS;
    q.TraceRay(cam.pInSector, rc.matrix.pos, {1, 0, 0}, CUI_PICK_LENGTH);
    SimCollisionHit* h = q.PopNearestHit();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->pThing, behind);
    // ...but the wall in front of it leaves nothing under the mouse.
    EXPECT_EQ(cui_PickThing(320, 240), nullptr);
    // Without a camera or a sector nothing is picked.
    cam.pInSector = nullptr;
    EXPECT_EQ(cui_PickThing(320, 240), nullptr);
}

// The glow of the thing under the mouse tells what a click on it would do.
TEST_F(CuiPick, TheHighlightColourFollowsWhatAClickWouldDo)
{
    Templates({{"door", {{"type", "2"}}},
               {"chest", {{"type", "8"}}},
               {"urn", {{"type", "8"}, {"CONTAINERHEALTH", "5"}}},
               {"zone", {{"type", "3"}}}});
    struct Case {
        const char* name;
        int team;
        uint32_t actorFlags;
        uint32_t action;
        uint32_t color;
    } cases[] = {
        {"man", 2, 0, ACTION_ATTACK, 0xFF600000u},                        // a foe
        {"urn", 0, 0, ACTION_ATTACK, 0xFF600000u},                        // breaks open
        {"coin", 0, 0, ACTION_PICKUP, 0xFF005050u},
        {"man", 2, ACTOR_FLAG_ACTIVATENPC, ACTION_ACTIVATE, 0xFF000050u},  // talks
        {"door", 0, 0, ACTION_ACTIVATE, 0xFF505000u},
        {"chest", 0, 0, ACTION_ACTIVATE, 0xFF505000u},
        {"man", 1, ACTOR_FLAG_STAKED, ACTION_UNSTAKE, 0xFF104040u},       // an ally to free
        {"man", 1, 0, ACTION_NONE, 0xFF104040u},                          // an ally
        {"zone", 0, 0, ACTION_NONE, 0xFF104040u},
    };
    for (const Case& c : cases) {
        GameThing* t = At(c.name, 60, 50);
        ASSERT_NE(t, nullptr) << c.name;
        if (t->IsActor()) {
            auto* a = static_cast<GameActor*>(t);
            a->team = static_cast<uint8_t>(c.team);
            a->actorFlags |= c.actorFlags;
        }
        ASSERT_EQ(t->GetDefaultAction(), c.action) << c.name << " " << c.actorFlags;
        EXPECT_EQ(cui_HighlightColor(t), c.color) << c.name << " " << c.actorFlags;
        t->Delete();
    }
    EXPECT_EQ(cui_HighlightColor(nullptr), 0u);
}
