// Key-frame events on things, and the motion queries: facing a point,
// whether a thing moves, stopping a walker.
#include "Game/Sim/simKeyframe.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/thingFixture.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"

namespace {

// The state is the first four bytes of the walk data, copied out so that no pointer of another
// type is needed.
uint32_t MoveState(const GameThing* t)
{
    uint32_t s;
    std::memcpy(&s, t->move.walk, sizeof s);
    return s;
}

// The tests use this for track moves as well as walks, so it relies on both keeping their state
// word at the start of the move data.
void SetMoveState(GameThing* t, uint32_t s) { std::memcpy(t->move.walk, &s, sizeof s); }

// Things made by MakeKind are in no world, and the test that makes one must delete it.
class SimKeyframeTest : public ThingTest {
protected:
    GameThing* MakeKind(uint32_t kind)
    {
        GameThing* t = gameThing_CreateByType(kind);
        EXPECT_NE(t, nullptr);
        // Events reach a thing through the guid in the mixer, so a thing without one could not be
        // found as an owner.
        if (t) t->AssignGUID();
        return t;
    }
};

TEST_F(SimKeyframeTest, StartupInstallsTheCallbackOnce)
{
    // The started flag and the callback are both cleared so that the first call has work to do
    // whatever ran before. The second call then returns 0.
    simKeyframe_bStartup = 0;
    renderKeyframe_SetKeyTagCallback(nullptr);
    EXPECT_EQ(simKeyframe_Startup(), 1);
    EXPECT_EQ(renderKeyframe_pKeyTagCallback, &simKeyframe_OnEvent);
    EXPECT_EQ(simKeyframe_Startup(), 0);
}

TEST_F(SimKeyframeTest, FootstepFollowsTheFloorMaterial)
{
    // The mode is found by following the thing's floor to its group, its material and that
    // material's sound. The links are added one at a time, so each missing link is tried on the
    // way.
    RenderMaterial mat{};
    GameSurfaceGroup group{};
    GameSurface floor{};
    floor.pGroup = &group;
    GameThing* t = MakeKind(THING_TYPE_ACTOR);
    ASSERT_NE(t, nullptr);

    EXPECT_EQ(simKeyframe_FootstepMode(t), 28u) << "no floor: carpet";
    t->pFloor = &floor;
    EXPECT_EQ(simKeyframe_FootstepMode(t), 35u) << "group without material: wood";

    group.pMaterial = &mat;
    // Sound 0 gives mode 28 and sound 8 gives 36, an offset of 28. The first number past the known
    // sounds and the largest unsigned value both fall back to 35, as a missing material does.
    struct Case {
        uint32_t sound;
        uint32_t mode;
    } cases[] = {{0, 28}, {RENDERMATERIAL_SOUND_STONE, 33}, {8, 36}, {RENDERMATERIAL_NUM_SOUNDS, 35}, {0xFFFFFFFF, 35}};
    for (const Case& c : cases) {
        mat.surfaceSound = c.sound;
        EXPECT_EQ(simKeyframe_FootstepMode(t), c.mode) << c.sound;
    }
    // The floor lives on this test's stack, so the thing lets go of it before it is deleted.
    t->pFloor = nullptr;
    t->Delete();
}

TEST_F(SimKeyframeTest, EndTagClearsThePartnerOfTheOwnerOnly)
{
    GameThing* prop = MakeKind(THING_TYPE_PROP);
    GameThing* other = MakeKind(THING_TYPE_PROP);
    ASSERT_TRUE(prop && other);
    // Zeroed, the mixer has no owner. Changing ownerGuid alone then decides which thing an event
    // reaches.
    RenderKeyframeMixer mixer{};

    // No owner, or an owner that no longer exists: the tag is ignored.
    prop->pMotionPartner = other;
    mixer.ownerGuid = 0;
    simKeyframe_OnEvent(&mixer.action, &mixer, SIMKEYFRAME_EVENT_ENDTAG);
    EXPECT_EQ(prop->pMotionPartner, other);
    mixer.ownerGuid = 0x3FFFFFF0;
    simKeyframe_OnEvent(&mixer.action, &mixer, SIMKEYFRAME_EVENT_ENDTAG);
    EXPECT_EQ(prop->pMotionPartner, other);

    // Other events leave the partner alone; the end tag drops it, on a prop too.
    mixer.ownerGuid = prop->guid;
    for (uint32_t e : {0u, 4u, 10u, 17u, 18u, SIMKEYFRAME_EVENT_FIDGET, 21u, 0xFFFFFFFFu})
        simKeyframe_OnEvent(&mixer.action, &mixer, e);
    EXPECT_EQ(prop->pMotionPartner, other);
    simKeyframe_OnEvent(&mixer.action, &mixer, SIMKEYFRAME_EVENT_ENDTAG);
    EXPECT_EQ(prop->pMotionPartner, nullptr);
    EXPECT_EQ(stdDebug_nAssertions, 0u);

    // A missing track or mixer is refused.
    simKeyframe_OnEvent(nullptr, &mixer, 0);
    simKeyframe_OnEvent(&mixer.action, nullptr, 0);
    // Each of the two calls raises one assertion, and none came before them.
    EXPECT_EQ(stdDebug_nAssertions, 2u);
    prop->Delete();
    other->Delete();
}

TEST_F(SimKeyframeTest, EveryEventOnBareThingsIsHarmless)
{
    // Things without model, motion set or foley take every event quietly.
    for (uint32_t kind : {THING_TYPE_ACTOR, THING_TYPE_PLAYER, THING_TYPE_PROP, THING_TYPE_ITEM}) {
        GameThing* t = MakeKind(kind);
        ASSERT_NE(t, nullptr);
        // The cast is valid only for actors and players count on the same check, so IsActor is
        // asked first.
        if (t->IsActor()) static_cast<GameActor*>(t)->actionMode = 8;  // feeding continues
        RenderKeyframeMixer mixer{};
        mixer.ownerGuid = t->guid;
        // The events arrive on the base track here, while the end tag test sends them on the
        // action track.
        for (uint32_t e = 0; e <= 24; ++e) simKeyframe_OnEvent(&mixer.base, &mixer, e);
        t->Delete();
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(SimKeyframeTest, LookAtPosTurnsAtTheThingsOwnHeight)
{
    GameThing* t = MakeKind(THING_TYPE_PROP);
    ASSERT_NE(t, nullptr);
    t->matrix = At(10.0f, 20.0f, 5.0f);

    // The target's height is replaced by the thing's own. From (10, 20, 5) the direction is then
    // (0, 20, 0), which makes the y axis, the facing, (0, 1, 0). The next target gives (20, 0, 0)
    // and a facing of (1, 0, 0).
    t->LookAtPos({10.0f, 40.0f, 500.0f}, 0);  // far above, but along +y
    EXPECT_NEAR(t->matrix.y.x, 0.0f, 1e-5f);
    EXPECT_NEAR(t->matrix.y.y, 1.0f, 1e-5f);
    EXPECT_NEAR(t->matrix.y.z, 0.0f, 1e-5f);
    t->LookAtPos({30.0f, 20.0f, -7.0f}, 0);
    EXPECT_NEAR(t->matrix.y.x, 1.0f, 1e-5f);
    EXPECT_NEAR(t->matrix.y.z, 0.0f, 1e-5f);
    EXPECT_NEAR(t->matrix.z.z, 1.0f, 1e-5f) << "stays upright";
    EXPECT_FLOAT_EQ(t->matrix.pos.x, 10.0f);
    EXPECT_FLOAT_EQ(t->matrix.pos.z, 5.0f);

    // Straight above or below: no direction, the facing stays.
    const Matrix34 before = t->matrix;
    t->LookAtPos({10.0f, 20.0f, 100.0f}, 0);
    t->LookAtPos({10.0f, 20.0f, -100.0f}, 1);
    // Once the height is dropped the direction has no length and can't be normalised. The bytes
    // are compared because even a tiny change to the matrix would be wrong here.
    EXPECT_EQ(std::memcmp(&before, &t->matrix, sizeof before), 0);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    t->Delete();
}

TEST_F(SimKeyframeTest, IsMovingByMoveKind)
{
    GameThing* t = MakeKind(THING_TYPE_PROP);
    ASSERT_NE(t, nullptr);
    // Walking and track moves go by bit 0x1: 0x5 moves, while 0x4 and 0x2002 do not. Physics goes
    // by velocity, so flags of 1 with no speed count as still. With no move kind, neither state
    // nor velocity matters.
    struct Case {
        uint32_t moveType;
        uint32_t state;
        Vector3 velocity;
        bool moving;
    } cases[] = {
        {THING_MOVE_NONE, 1, {1, 0, 0}, false},
        {THING_MOVE_WALK, 0x1, {}, true},
        {THING_MOVE_WALK, 0x2002, {}, false},
        {THING_MOVE_TRACK, 0x5, {}, true},
        {THING_MOVE_TRACK, 0x4, {}, false},
        {THING_MOVE_PHYSICS, 0, {0, 0, -0.5f}, true},
        {THING_MOVE_PHYSICS, 1, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        // Clearing the move data keeps one row's state or velocity from leaking into the next.
        t->move = {};
        t->moveType = c.moveType;
        if (c.moveType == THING_MOVE_PHYSICS) {
            t->move.physics.flags = c.state;
            t->move.physics.velocity = c.velocity;
        } else {
            SetMoveState(t, c.state);
        }
        EXPECT_EQ(t->IsMoving(), c.moving) << c.moveType << " " << c.state;
    }
    t->moveType = THING_MOVE_NONE;
    t->Delete();
}

TEST_F(SimKeyframeTest, StopMovingStopsOnlyWalkingCharacters)
{
    GameThing* actor = MakeKind(THING_TYPE_ACTOR);
    GameThing* door = MakeKind(THING_TYPE_PROP);
    ASSERT_TRUE(actor && door);
    actor->moveType = THING_MOVE_WALK;
    // The bits add up to 0x204B. Stopping clears 0x200B and leaves 0x40.
    SetMoveState(actor, 0x1 | 0x2 | 0x8 | 0x40 | 0x2000);
    // A paused walker still counts as walking for the first bit.
    actor->StopMoving();
    EXPECT_EQ(MoveState(actor), 0x40u) << "the stop mask clears, the waited-once bit stays";
    EXPECT_FALSE(actor->IsMoving());

    door->moveType = THING_MOVE_TRACK;
    SetMoveState(door, 0x1);
    // A thing on a track is not a walker, so the call leaves its moving bit set.
    door->StopMoving();
    EXPECT_TRUE(door->IsMoving());

    actor->moveType = door->moveType = THING_MOVE_NONE;
    actor->Delete();
    door->Delete();
}

}  // namespace
