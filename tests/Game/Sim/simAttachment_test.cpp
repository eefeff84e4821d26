// Attachments: things carried on a carrier's bone or origin.
#include "Game/Sim/simAttachment.h"

#include <gtest/gtest.h>

#include "Game/Gamelib/thingFixture.h"
#include "Render/renderModel.h"

namespace {

void ExpectPos(const Matrix34& m, float x, float y, float z)
{
    EXPECT_NEAR(m.pos.x, x, 1e-4f);
    EXPECT_NEAR(m.pos.y, y, 1e-4f);
    EXPECT_NEAR(m.pos.z, z, 1e-4f);
}

class SimAttachmentTest : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        model.numBones = 2;
        bones[0].animated = bones[1].animated = mathMatrix_identity;
        instance.pModel = &model;
        instance.pBoneStates = bones;
    }
    GameThing* Place(float x)
    {
        GameThing* t = gameThing_CreateByType(THING_TYPE_PROP);
        EXPECT_NE(t, nullptr);
        t->AssignGUID();
        EXPECT_EQ(t->PlaceInWorld(&tw.world, &tw.sectors[0], At(x)), 1);
        return t;
    }
    TestWorld tw{2};
    RenderModel model{};
    RenderBoneState bones[2]{};
    RenderModelInstance instance{};
    const Vector3 noOffset{0, 0, 0};
    const Angles3 noAngles{0, 0, 0};
};

TEST_F(SimAttachmentTest, RefusalsLeaveEverythingAsItWas)
{
    GameThing* carrier = Place(10);
    GameThing* other = Place(20);
    GameThing* item = Place(30);
    GameThing* gem = Place(40);

    // A bone needs a model, and an index below its bone count.
    EXPECT_EQ(carrier->Attach(item, 0, noOffset, noAngles, 0), 0);
    carrier->pRenderModel = &instance;
    EXPECT_EQ(carrier->Attach(item, 2, noOffset, noAngles, 0), 0);
    EXPECT_EQ(carrier->Attach(item, -2, noOffset, noAngles, 0), 0);
    ExpectPos(item->matrix, 30, 50, 0);

    ASSERT_EQ(carrier->Attach(item, 1, noOffset, noAngles, 0), 1);
    ASSERT_EQ(item->Attach(gem, -1, noOffset, noAngles, 0), 1);
    // Already carried; carrying oneself; carrying one's own carrier down a chain.
    EXPECT_EQ(other->Attach(item, -1, noOffset, noAngles, 0), 0);
    EXPECT_EQ(other->Attach(other, -1, noOffset, noAngles, 0), 0);
    EXPECT_EQ(gem->Attach(carrier, -1, noOffset, noAngles, 0), 0);
    EXPECT_EQ(other->GetNumAttachments(), 0u);
    EXPECT_EQ(gem->GetNumAttachments(), 0u);
    EXPECT_EQ(item->pAttachedTo, carrier);
    EXPECT_EQ(carrier->pAttachedTo, nullptr);

    // Not this carrier's: nothing to detach.
    EXPECT_EQ(other->Detach(item), 0);
    EXPECT_EQ(carrier->Detach(gem), 0);
    EXPECT_EQ(item->pAttachedTo, carrier);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    carrier->pRenderModel = nullptr;
}

TEST_F(SimAttachmentTest, ChainFollowsTheAnimatedBone)
{
    GameThing* carrier = Place(10);
    GameThing* trail = Place(30);
    GameThing* gem = Place(40);
    GameThing* cloak = Place(60);
    carrier->pRenderModel = &instance;
    bones[1].animated.pos = {0, 0, 10};

    // Blade trail: exactly on the bone whatever offset and angles say.
    ASSERT_EQ(carrier->Attach(trail, 1, {5, 5, 5}, {30, 40, 50}, 0xC001), 1);
    // A gem on the trail, one unit along the trail's own y.
    ASSERT_EQ(trail->Attach(gem, -1, {0, 1, 0}, noAngles, 0), 1);
    // On the origin, offset kept, own matrix kept (moved off the bone first).
    ASSERT_EQ(carrier->Attach(cloak, -1, {0, 0, 2}, noAngles, SIMATTACH_KEEPMATRIX), 1);
    EXPECT_EQ(carrier->GetNthAttachment(0), cloak);
    EXPECT_EQ(carrier->GetNthAttachment(1), trail);
    EXPECT_EQ(carrier->GetNthAttachment(2), nullptr);
    EXPECT_EQ(carrier->GetNumAttachments(), 2u);

    // The carrier turns a quarter about z and moves; the bone rises.
    mathMatrix_FromAngles(&carrier->matrix, {0, 0, 90});
    carrier->matrix.pos = {150, 50, 0};
    bones[1].animated.pos = {0, 0, 20};
    // Until placed, an attached thing stands at its carrier's old matrix; a
    // carried carrier leaves the placing to the outer one.
    trail->UpdateAttachments();
    ExpectPos(trail->matrix, 10, 50, 0);
    ExpectPos(gem->matrix, 10, 50, 0);
    carrier->UpdateAttachments();

    ExpectPos(trail->matrix, 150, 50, 20);
    Vector3 gemOffset;
    mathMatrix_RotateVector(&gemOffset, {0, 1, 0}, carrier->matrix);
    ExpectPos(gem->matrix, 150 + gemOffset.x, 50 + gemOffset.y, 20 + gemOffset.z);
    // The cloak kept its place relative to the carrier's origin.
    Vector3 cloakOffset;
    mathMatrix_RotateVector(&cloakOffset, {50, 0, 2}, carrier->matrix);
    ExpectPos(cloak->matrix, 150 + cloakOffset.x, 50 + cloakOffset.y, cloakOffset.z);
    // Sectors follow the new positions.
    EXPECT_EQ(trail->pSector, &tw.sectors[1]);
    EXPECT_EQ(gem->pSector, tw.sectors[1].ContainsPoint(gem->matrix.pos) ? &tw.sectors[1] : &tw.sectors[0]);
    carrier->pRenderModel = nullptr;
}

TEST_F(SimAttachmentTest, DetachingDestroysOnlyWhenAskedAndDeletesUnlink)
{
    GameThing* carrier = Place(10);
    GameThing* keep = Place(20);
    GameThing* trail = Place(30);
    ASSERT_EQ(carrier->Attach(keep, -1, noOffset, noAngles, 0), 1);
    ASSERT_EQ(carrier->Attach(trail, -1, noOffset, noAngles, SIMATTACH_DESTROY), 1);

    const uint32_t trailGuid = trail->guid;
    EXPECT_EQ(carrier->Detach(trail), 1);
    EXPECT_EQ(trail->pAttachedTo, nullptr);
    EXPECT_TRUE(trail->IsDestroyed());
    trail->Update();  // its own next update frees it
    EXPECT_EQ(gameThing_FindByGUID(trailGuid), nullptr);
    EXPECT_EQ(carrier->Detach(keep), 1);
    EXPECT_FALSE(keep->IsDestroyed());
    EXPECT_EQ(carrier->GetNumAttachments(), 0u);

    // Deleting either end leaves no pointer to it behind.
    ASSERT_EQ(carrier->Attach(keep, -1, noOffset, noAngles, 0), 1);
    GameThing* extra = Place(50);
    ASSERT_EQ(carrier->Attach(extra, -1, noOffset, noAngles, 0), 1);
    extra->Delete();
    EXPECT_EQ(carrier->GetNumAttachments(), 1u);
    EXPECT_EQ(carrier->GetNthAttachment(0), keep);
    carrier->Delete();
    EXPECT_EQ(keep->pAttachedTo, nullptr);
    EXPECT_FALSE(keep->IsDestroyed());
}

}  // namespace
