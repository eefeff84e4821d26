// Things moving through the sample level's hall and cellar, frame by frame:
// walkers on routes past crates and characters, track movers gliding and
// swinging, falling things landing, regions and touch tests hearing them.

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameProjectile.h"
#include "Game/Gamelib/gameRegion.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Gamelib/sampleLevelFixture.h"
#include "Game/Sim/simControl.h"
#include "Game/Sim/simThing.h"
#include "Game/Sim/simWalker.h"
#include "Render/renderModel.h"
#include "math/mathMisc.h"
#include "support/kilWriter.h"
#include "support/sampleData.h"
#include "support/surfaceOracle.h"

namespace {

struct Event {
    std::string name;
    GameThing* pThing;
    GameThing* pOther;
    uint32_t arg;
    uint32_t frame;
};

struct Events : CodexMessageListener {
    std::vector<Event> list;
    void OnEvent(const char* e, GameThing* a, GameThing* b, uint32_t arg) override
    {
        list.push_back({e, a, b, arg, stdClock.gameFrames});
    }
    int Count(const std::string& name, const GameThing* t) const
    {
        int n = 0;
        for (const Event& e : list)
            if (e.name == name && e.pThing == t) ++n;
        return n;
    }
};

class SampleLevel : public SampleLevelTest {
protected:
    void SetUp() override
    {
        SampleLevelTest::SetUp();
        Templates({{"walker", sampleLevel_WalkerMods("0")},
                   {"crate", {{"type", "2"}, {"collide", "2"}, {"radius", "24"}, {"height", "40"}}},
                   {"door", {{"type", "2"}, {"collide", "0"}, {"TEMPLATE_MOVETYPE", "2"}}},
                   {"stone", {{"type", "2"}, {"collide", "1"}, {"radius", "4"}, {"TEMPLATE_MOVETYPE", "3"}}},
                   {"zone", {{"type", "3"}}},
                   {"bolt", {{"type", "4"}, {"collide", "1"}, {"radius", "2"}}},
                   {"boom", {{"type", "10"}}}});
        codexMessage_SetListener(&events);
    }
    void TearDown() override
    {
        codexMessage_SetListener(nullptr);
        SampleLevelTest::TearDown();
    }

    // Walks to a point on the floor there at the walker's own walk speed.
    bool Send(GameThing* t, const Vector3& goal)
    {
        GameSurface* s = t->FindFloor(goal);
        EXPECT_NE(s, nullptr);
        return s && t->SendToPos(goal, s, static_cast<GameActor*>(t)->walkSpeed);
    }

    // A walker on its way to a goal from a point, on the floor there.
    GameThing* WalkerTo(float x, float y, const Vector3& goal)
    {
        GameThing* t = Place("walker", x, y);
        if (!t) return nullptr;
        simThing_FindFloors(w);
        EXPECT_TRUE(Send(t, goal));
        return t;
    }

    Events events;
};

float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST_F(SampleLevel, WalkerRoutesThroughTheDoorwayPastACrateAndArrivesOnce)
{
    GameThing* man = Place("walker", 60, 128);
    GameThing* crate = Place("crate", 150, 148);
    ASSERT_TRUE(man && crate);
    simThing_FindFloors(w);
    ASSERT_NE(man->pFloor, nullptr);
    EXPECT_FLOAT_EQ(static_cast<GameActor*>(man)->walkSpeed, 60.0f);
    const Vector3 goal = {400, 100, 0};
    ASSERT_TRUE(Send(man, goal));
    SimWalkState& ws = man->WalkState();
    EXPECT_TRUE(ws.walkFlags & THING_WALKER_ROUTE);
    EXPECT_TRUE(man->IsMoving());

    float nearestToCrate = 1e9f;
    float doorY = -1.0f;
    bool detouredOrPaused = false, sideStepped = false;
    int frames = 0;
    for (; frames < 30 * 20 && events.Count("arrived", man) == 0; ++frames) {
        const Vector3 before = man->matrix.pos;
        const Vector3 heading = ws.direction;
        Frame(1.0f / 30.0f);
        const Vector3 after = man->matrix.pos;
        if (before.x < 256.0f && after.x >= 256.0f) doorY = after.y;
        nearestToCrate = std::min(nearestToCrate, Flat(after, crate->matrix.pos));
        detouredOrPaused |= (ws.walkFlags & (THING_WALKER_DETOUR | THING_WALKER_PAUSED)) != 0;
        // A side-step leaves the line it was walking on.
        const Vector3 d = mathVector_Diff3(after, before);
        if (mathVector_Length3(d) > 0.5f && mathVector_Dot3(d, heading) / mathVector_Length3(d) < 0.99f)
            sideStepped = true;
        EXPECT_NEAR(after.z, 0.0f, 1e-3f);
    }
    for (int i = 0; i < 30; ++i) Frame(1.0f / 30.0f);
    EXPECT_EQ(events.Count("arrived", man), 1);
    EXPECT_FALSE(man->IsMoving());
    EXPECT_NEAR(Flat(man->matrix.pos, goal), 0.0f, 0.1f);
    EXPECT_GT(doorY, 96.0f + 16.0f - 0.5f);
    EXPECT_LT(doorY, 160.0f - 16.0f + 0.5f);
    EXPECT_GE(nearestToCrate, 16.0f + 24.0f - 0.5f);
    EXPECT_TRUE(sideStepped);
    EXPECT_FALSE(detouredOrPaused);
    EXPECT_EQ(man->GetSector(), w->FindSectorOfPoint({400, 100, 1}));
    // About the route's length at 60 a second, with the side-step's bend.
    EXPECT_LT(frames, 30 * 8);
}

// Walks that come at the doorway from aside, both ways: the walker crosses
// it with its girth inside the opening, not along a jamb; from or to a spot
// close along the wall the doorway is in, it turns square to the opening
// rather than cut round the post.
TEST_F(SampleLevel, WalkersComingAtTheDoorwayFromAsideKeepOffItsJambs)
{
    struct Case {
        Vector3 from, goal;
    };
    const Case cases[] = {{{200, 30, 0}, {420, 180, 0}},
                          {{200, 230, 0}, {420, 76, 0}},
                          {{420, 76, 0}, {60, 20, 0}},
                          {{430, 185, 0}, {40, 240, 0}},
                          {{223.8f, 38.4f, 0}, {293.0f, 155.4f, 0}},
                          {{227.4f, 39.6f, 0}, {304.6f, 171.6f, 0}},
                          {{223.9f, 225.5f, 0}, {420.2f, 96.4f, 0}},
                          {{335.0f, 114.3f, 0}, {230.7f, 35.4f, 0}},
                          {{292.3f, 170.3f, 0}, {233.1f, 48.9f, 0}}};
    for (const Case& c : cases) {
        GameThing* man = Place("walker", c.from.x, c.from.y);
        ASSERT_NE(man, nullptr);
        simThing_FindFloors(w);
        ASSERT_TRUE(Send(man, c.goal));
        float crossedY = -1.0f, nearestPost = 1e9f;
        for (int i = 0; i < 30 * 20 && man->IsMoving(); ++i) {
            const Vector3 before = man->matrix.pos;
            Frame(1.0f / 30.0f);
            const Vector3 after = man->matrix.pos;
            if ((before.x < 256.0f) != (after.x < 256.0f)) crossedY = after.y;
            for (float postY : {96.0f, 160.0f})
                nearestPost = std::min(nearestPost, std::hypot(after.x - 256.0f, after.y - postY));
        }
        // On the way in and out as well: its girth never takes in a post.
        EXPECT_GE(nearestPost, man->radius - 0.5f) << c.from.x << ", " << c.from.y;
        EXPECT_FALSE(man->IsMoving()) << c.from.x << ", " << c.from.y;
        EXPECT_NEAR(Flat(man->matrix.pos, c.goal), 0.0f, 0.1f) << c.from.x << ", " << c.from.y;
        // Within a step of the opening's middle stretch.
        EXPECT_GE(crossedY, 96.0f + 16.0f - 1.5f) << c.from.x << ", " << c.from.y;
        EXPECT_LE(crossedY, 160.0f - 16.0f + 1.5f) << c.from.x << ", " << c.from.y;
        man->Delete();
    }
}

TEST_F(SampleLevel, ShortWalksAndTheLastStep)
{
    GameThing* man = Place("walker", 60, 128);
    ASSERT_NE(man, nullptr);
    simThing_FindFloors(w);
    // Too close to start.
    EXPECT_FALSE(man->WalkToward({60.05f, 128, 0}, man->pFloor, 60.0f, 0, 0));
    EXPECT_FALSE(man->IsMoving());
    // A step longer than what is left ends on the point itself.
    ASSERT_TRUE(man->WalkToward({61, 128, 0}, man->pFloor, 60.0f, 0, 0));
    Frame(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(man->matrix.pos.x, 61.0f);
    EXPECT_FLOAT_EQ(man->matrix.pos.y, 128.0f);
    EXPECT_EQ(events.Count("arrived", man), 1);
    EXPECT_FALSE(man->IsMoving());
    // A stopped world stops its walkers.
    ASSERT_TRUE(man->WalkToward({100, 128, 0}, man->pFloor, 60.0f, 0, 0));
    w->state |= 0x4;
    Frame(1.0f / 30.0f);
    EXPECT_FALSE(man->IsMoving());
    EXPECT_FLOAT_EQ(man->matrix.pos.x, 61.0f);
    EXPECT_EQ(w->state & 0x4, 0u);
}

TEST_F(SampleLevel, BlockedByACharacterWaitsOnceThenGoesRound)
{
    GameThing* other = Place("walker", 120, 128);
    GameThing* man = WalkerTo(60, 128, {200, 128, 0});
    ASSERT_TRUE(man && other);
    SimWalkState& ws = man->WalkState();
    uint32_t pausedAt = 0;
    for (int i = 0; i < 60 && !pausedAt; ++i) {
        Frame(1.0f / 30.0f);
        if (ws.walkFlags & THING_WALKER_PAUSED) pausedAt = stdClock.gameTime;
    }
    ASSERT_NE(pausedAt, 0u);
    EXPECT_TRUE(ws.walkFlags & THING_WALKER_WAITED);
    EXPECT_EQ(ws.pauseUntil, pausedAt + 300);
    // Straight ahead and in the way: no side-step; the wait holds it still.
    const Vector3 waited = man->matrix.pos;
    while (stdClock.gameTime <= pausedAt + 300) Frame(1.0f / 30.0f);
    EXPECT_EQ(Flat(man->matrix.pos, waited), 0.0f);
    // Blocked again, it detours (or, finding none, pauses 500 ms).
    Frame(1.0f / 30.0f);
    EXPECT_TRUE((ws.walkFlags & THING_WALKER_DETOUR) || (ws.pauseUntil == stdClock.gameTime + 500));
    for (int i = 0; i < 30 * 20 && events.Count("arrived", man) == 0; ++i) Frame(1.0f / 30.0f);
    EXPECT_EQ(events.Count("arrived", man), 1);
    EXPECT_NEAR(Flat(man->matrix.pos, {200, 128, 0}), 0.0f, 0.1f);
}

TEST_F(SampleLevel, WalkerThatCannotReachItsGoalStops)
{
    // The goal lies inside a crate: every detour brings the walker back to it.
    GameThing* crate = Place("crate", 200, 128);
    GameThing* man = WalkerTo(60, 128, {200, 128, 0});
    ASSERT_TRUE(man && crate);
    int frames = 0;
    for (; frames < 30 * 120 && man->IsMoving(); ++frames) Frame(1.0f / 30.0f);
    EXPECT_FALSE(man->IsMoving());
    EXPECT_LT(frames, 30 * 120);
    EXPECT_EQ(events.Count("arrived", man), 0);
    EXPECT_GE(Flat(man->matrix.pos, crate->matrix.pos), 16.0f + 24.0f - 0.5f);
}

TEST_F(SampleLevel, RegionHearsAWalkerEnterAndLeaveOnce)
{
    GameThing* zone = Place("zone", 200, 128);
    GameThing* man = Place("walker", 100, 128);
    ASSERT_TRUE(zone && man);
    ASSERT_EQ(zone->GetType(), THING_TYPE_REGION);
    // A box 40 wide about the region's origin, planes facing out.
    float planes[6][4] = {{1, 0, 0, 20}, {-1, 0, 0, 20}, {0, 1, 0, 20}, {0, -1, 0, 20}, {0, 0, 1, 100}, {0, 0, -1, 10}};
    RenderModel model{};
    model.numExtra = 6;
    model.pExtra = &planes[0][0];
    RenderModelInstance inst{};
    inst.pModel = &model;
    zone->pRenderModel = &inst;
    GameSector* hall = zone->GetSector();
    hall->aRegions[0] = zone;
    hall->numRegions = 1;
    simThing_FindFloors(w);
    ASSERT_TRUE(Send(man, {400, 128, 0}));
    bool inside = false;
    for (int i = 0; i < 30 * 20 && events.Count("arrived", man) == 0; ++i) {
        Frame(1.0f / 30.0f);
        if (std::fabs(man->matrix.pos.x - 200.0f) < 19.0f) inside |= (man->regionBits & 1u) != 0;
    }
    EXPECT_TRUE(inside);
    EXPECT_EQ(events.Count("entered", zone), 1);
    EXPECT_EQ(events.Count("exited", zone), 1);
    EXPECT_EQ(man->regionBits, 0u);
    for (const Event& e : events.list) {
        if (e.pThing == zone) {
            EXPECT_EQ(e.pOther, man);
        }
    }
    hall->aRegions[0] = nullptr;
    hall->numRegions = 0;
    zone->pRenderModel = nullptr;
}

TEST_F(SampleLevel, DoorSwingsOpenAboutItsHingeAndStopsAtItsLastFrame)
{
    GameThing* door = Place("door", 100, 200);
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(door->moveType, THING_MOVE_TRACK);
    door->numFrames = 2;
    door->aFrames = new GameFrame[2]{{{0, 0, 0}, {100, 200, 0}}, {{0, 0, 0}, {130, 200, 0}}};
    const Vector3 hinge = {130, 200, 0};
    const Vector3 x0 = door->matrix.x;
    ASSERT_TRUE(door->RotatePivot(1, {0, 0, 90}, 1.0f, 0));
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    EXPECT_NEAR(mathVector_Dot3(door->matrix.x, x0), std::cos(3.14159265f / 4), 1e-3f);
    EXPECT_NEAR(Flat(door->matrix.pos, hinge), 30.0f, 0.01f);
    EXPECT_EQ(events.Count("arrived", door), 0);
    for (int i = 0; i < 10; ++i) Frame(0.1f);
    EXPECT_NEAR(mathVector_Dot3(door->matrix.x, x0), 0.0f, 1e-4f);
    EXPECT_NEAR(door->matrix.pos.x, 130.0f, 0.01f);
    EXPECT_NEAR(std::fabs(door->matrix.pos.y - 200.0f), 30.0f, 0.01f);
    EXPECT_NEAR(mathVector_Length3(door->matrix.y), 1.0f, 1e-4f);
    EXPECT_FALSE(door->IsMoving());
    EXPECT_EQ(door->TrackState().currentFrame, 1u);
    ASSERT_EQ(events.Count("arrived", door), 1);
    for (const Event& e : events.list) {
        if (e.pThing == door) {
            EXPECT_EQ(e.arg, 1u);
        }
    }
}

TEST_F(SampleLevel, TrackGlidesToAFrameAtItsSpeedOnGameTime)
{
    GameThing* lift = Place("door", 100, 100);
    ASSERT_NE(lift, nullptr);
    lift->numFrames = 2;
    lift->aFrames = new GameFrame[2]{{{0, 0, 0}, {100, 100, 0}}, {{0, 0, 0}, {150, 100, 0}}};
    // Frames that do not exist are refused, and so is a swing about one.
    EXPECT_FALSE(lift->MoveToFrame(2, 100.0f, 0));
    EXPECT_FALSE(lift->RotatePivot(2, {0, 0, 90}, 1.0f, 0));
    // Where it stands already: done, without moving.
    EXPECT_TRUE(lift->MoveToFrame(0, 100.0f, 0));
    EXPECT_FALSE(lift->IsMoving());
    // 50 units at 100 a second: half a second; a paused clock holds it.
    ASSERT_TRUE(lift->MoveToFrame(1, 100.0f, 0));
    Frame(0.25f);
    EXPECT_NEAR(lift->matrix.pos.x, 125.0f, 1e-3f);
    Frame(0.0f);
    EXPECT_NEAR(lift->matrix.pos.x, 125.0f, 1e-3f);
    Frame(0.25f);
    EXPECT_NEAR(lift->matrix.pos.x, 150.0f, 1e-3f);
    EXPECT_FALSE(lift->IsMoving());
    EXPECT_EQ(events.Count("arrived", lift), 1);
    // A swing of no time turns all the way at the next step, even paused.
    ASSERT_TRUE(lift->RotatePivot(0, {0, 0, 90}, 0.0f, 0));
    Frame(0.0f);
    for (const float* f = &lift->matrix.x.x; f < &lift->matrix.x.x + 12; ++f) EXPECT_TRUE(std::isfinite(*f));
    EXPECT_NEAR(Flat(lift->matrix.pos, {100, 100, 0}), 50.0f, 1e-3f);
    EXPECT_FALSE(lift->IsMoving());
    EXPECT_EQ(events.Count("arrived", lift), 2);
}

// Drops a stone from z 100 over the hall floor and runs it until it rests.
class Drop : public SampleLevel {
protected:
    Vector3 Settle(float dt, bool* pFell)
    {
        GameThing* stone = Place("stone", 128, 128, 100);
        EXPECT_NE(stone, nullptr);
        if (!stone) return {};
        stone->move.physics.flags = PHYSICS_FLAG_GRAVITY;
        *pFell = false;
        for (int i = 0; i < static_cast<int>(20.0f / dt) && !(stone->move.physics.flags & PHYSICS_FLAG_ATREST); ++i) {
            const float z = stone->matrix.pos.z;
            Frame(dt);
            if (i == 2) *pFell = stone->matrix.pos.z < z;
        }
        EXPECT_TRUE(stone->move.physics.flags & PHYSICS_FLAG_ATREST) << dt;
        const Vector3 p = stone->matrix.pos;
        stone->Delete();
        return p;
    }
};

TEST_F(Drop, LandsOnTheFloorBelowTheSameAtTenAndTwoHundredFramesASecond)
{
    bool fell10 = false, fell200 = false;
    const Vector3 a = Settle(0.1f, &fell10);
    const Vector3 b = Settle(0.005f, &fell200);
    EXPECT_TRUE(fell10 && fell200);
    EXPECT_NEAR(a.z, 0.0f, 0.01f);
    EXPECT_NEAR(mathVector_Distance3(a, b), 0.0f, 0.01f);
    EXPECT_NEAR(a.x, 128.0f, 1e-3f);
    EXPECT_NEAR(a.y, 128.0f, 1e-3f);
}

TEST_F(Drop, HitHalfwayThroughAStepGetsBackHalfItsGravity)
{
    GameThing* stone = Place("stone", 128, 128, 6);
    ASSERT_NE(stone, nullptr);
    GamePhysicsState& ph = stone->move.physics;
    ph.flags = PHYSICS_FLAG_GRAVITY;
    ph.velocity = {0, 0, -100};
    ASSERT_FLOAT_EQ(ph.elasticity, 1.0f);
    // 0.1 s: gravity adds -20, the step is 12 long and meets the floor at 6,
    // so the stone meets it at -110; the floor throws it back at
    // (-110 + 2 x 110 + 0.1) x 0.8.
    Frame(0.1f);
    EXPECT_NEAR(stone->matrix.pos.z, 0.0f, 1e-3f);
    EXPECT_NEAR(ph.velocity.z, 88.08f, 1e-3f);
    EXPECT_FALSE(ph.flags & PHYSICS_FLAG_ATREST);
}

TEST_F(SampleLevel, MovesStandOnGentleFloorsAndKeepTheirHeightOverSteepOnes)
{
    GameThing* man = Place("walker", 60, 128);
    ASSERT_NE(man, nullptr);
    ASSERT_EQ(man->UpdateFloor(1), 1);
    GameSurface* floor = man->pFloor;
    GamePlane& plane = floor->pGroup->pSector->aSurfacePlanes[floor->planeIndex];
    const GamePlane level = plane;
    // The floor tilted about the line x = 60 to slopes of that normal z:
    // at x = 70 its height is -10 nx / nz.
    const struct {
        float nz;
        bool stands;
    } cases[] = {{0.954f, true}, {0.31f, true}, {0.3f, false}, {0.2f, false}};
    for (const auto& c : cases) {
        const float nx = std::sqrt(1.0f - c.nz * c.nz);
        plane = {nx, 0.0f, c.nz, nx * 60.0f};
        man->SetPos({70, 128, 5});
        EXPECT_EQ(man->pFloor, floor) << c.nz;
        EXPECT_NEAR(man->matrix.pos.z, c.stands ? -10.0f * nx / c.nz : 5.0f, 1e-3f) << c.nz;
    }
    plane = level;
}

TEST_F(SampleLevel, CarriedThingsDoNotMoveByThemselves)
{
    GameThing* man = Place("walker", 60, 128);
    GameThing* stone = Place("stone", 80, 128, 50);
    ASSERT_TRUE(man && stone);
    stone->move.physics.flags = PHYSICS_FLAG_GRAVITY;
    ASSERT_EQ(man->Attach(stone, -1, {0, 0, 50}, {0, 0, 0}, 0), 1);
    for (int i = 0; i < 10; ++i) Frame(0.1f);
    EXPECT_EQ(stone->move.physics.velocity.z, 0.0f);
    EXPECT_NEAR(stone->matrix.pos.z, 50.0f, 1e-3f);
    // Nor does one in no sector (carried in an inventory).
    GameThing* loose = Make("stone");
    loose->move.physics.flags = PHYSICS_FLAG_GRAVITY;
    stdClock.gameDeltaSec = 0.1f;
    loose->Update();
    EXPECT_EQ(loose->move.physics.velocity.z, 0.0f);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    loose->Delete();
}

TEST_F(SampleLevel, TouchTestsAreSpreadOverSixteenFrames)
{
    GameThing* man = Place("walker", 128, 128);
    ASSERT_NE(man, nullptr);
    std::vector<GameThing*> posts;
    for (int i = 0; i < 16; ++i) {
        GameThing* p = Place("crate", 40.0f + 12.0f * i, 60);
        ASSERT_NE(p, nullptr);
        p->flags |= THING_FLAG_TOUCH;
        p->proxRadius = 200.0f;
        posts.push_back(p);
    }
    for (int i = 0; i < 16; ++i) Frame(1.0f / 30.0f);
    std::vector<uint32_t> frames;
    for (GameThing* p : posts) {
        EXPECT_EQ(events.Count("touched", p), 1);
        for (const Event& e : events.list)
            if (e.pThing == p) {
                EXPECT_EQ(e.pOther, man);
                frames.push_back(e.frame);
            }
    }
    std::sort(frames.begin(), frames.end());
    EXPECT_EQ(std::unique(frames.begin(), frames.end()), frames.end());
}

TEST_F(SampleLevel, ExpiryLeavesAnExplosionOnlyWhenAskedAndSparesTheControlledActor)
{
    GameThing* a = Place("bolt", 100, 100, 20);
    GameThing* b = Place("bolt", 120, 100, 20);
    GameThing* man = Place("walker", 60, 128);
    ASSERT_TRUE(a && b && man);
    auto* pa = static_cast<GameProjectile*>(a);
    pa->projectFlags = 0x1;
    pa->ownerGUID = man->guid;
    pa->pExplosionTemplate = gameutilTemplate_Find("boom");
    static_cast<GameProjectile*>(b)->pExplosionTemplate = gameutilTemplate_Find("boom");
    const uint32_t ga = a->guid, gb = b->guid;
    a->expireTime = b->expireTime = man->expireTime = stdClock.gameTime + 10;
    simControl_pCurrentControl = static_cast<GameActor*>(man);
    Frame(0.05f);
    EXPECT_EQ(gameThing_FindByGUID(ga), nullptr);
    EXPECT_EQ(gameThing_FindByGUID(gb), nullptr);
    EXPECT_EQ(gameThing_FindByGUID(man->guid), man);
    int explosions = 0;
    for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld)
        if (t->GetType() == THING_TYPE_EXPLOSION) {
            ++explosions;
            EXPECT_NEAR(Flat(t->matrix.pos, {100, 100, 0}), 0.0f, 1e-3f);
        }
    EXPECT_EQ(explosions, 1);
}

TEST(SimThing, WithinRangeNeedsOverlappingHeights)
{
    GameThing a, b;
    a.collide = b.collide = 2;
    a.radius = b.radius = 5;
    a.height = b.height = 20;
    const struct {
        float bz, bx, range;
        int expected;
    } cases[] = {
        {30, 0, 100, 0},    // 20 tall, 30 above: apart in height
        {20, 0, 100, 1},    // the spans touch
        {-20, 25, 16, 1},   // 25 apart less both radii: 15
        {-20, 25, 15, 0},
        {10, 200, 100, 0},  // too far sideways
    };
    for (const auto& c : cases) {
        a.matrix.pos = {0, 0, 0};
        b.matrix.pos = {c.bx, 0, c.bz};
        EXPECT_EQ(a.IsWithinRange(&b, c.range), c.expected) << c.bz << " " << c.bx << " " << c.range;
    }
}

}  // namespace

namespace {

TEST(SimThing, VisibleToAViewerByItsPerceptionAgainstTheStealth)
{
    RenderModelInstance inst{};
    GameThing seen, viewer;
    seen.type = viewer.type = THING_TYPE_PROP;
    seen.pRenderModel = &inst;
    const struct {
        uint8_t stealth, perception;
        int drawn;
        float factor;
    } cases[] = {{0, 0, 1, 1.0f}, {3, 2, 0, 0.7f}, {3, 3, 1, 0.3f}, {3, 4, 1, 0.5f}, {3, 5, 1, 1.0f}, {3, 9, 1, 1.0f}};
    for (const auto& c : cases) {
        inst.fSeeThrough = 0.7f;
        seen.stealth = c.stealth;
        viewer.perception = c.perception;
        EXPECT_EQ(seen.IsVisibleTo(&viewer), c.drawn) << int(c.stealth) << " " << int(c.perception);
        EXPECT_FLOAT_EQ(inst.fSeeThrough, c.factor) << int(c.stealth) << " " << int(c.perception);
    }
    // The viewer sees itself half through, whatever its perception.
    seen.stealth = 5;
    seen.perception = 0;
    EXPECT_EQ(seen.IsVisibleTo(&seen), 1);
    EXPECT_FLOAT_EQ(inst.fSeeThrough, 0.5f);
    seen.pRenderModel = nullptr;
}

}  // namespace

// Stones thrown every way through two rooms joined by an opening, the level
// turned off every axis (so its floors slope, its walls lean and gravity
// falls across them), stepped frame by frame and each step checked against
// a scan of every surface of the level in double precision: a step whose
// path meets no surface ends where its velocity takes it; one that meets a
// surface ends on the first it meets, and leaves it moving away or at rest;
// no stone ever stands behind a wall.
class TurnedRooms : public SampleLevel {
protected:
    void SetUp() override
    {
        SampleLevel::SetUp();
        if (HasFatalFailure()) return;
        w->Destroy();
        w = nullptr;
        KilLevel level;
        KilRooms rooms;
        KilBoxRoom a, b;
        a.max = {200, 160, 120};
        b.min = {200, 20, 0};
        b.max = {330, 150, 90};
        rooms.AddRoom(a);
        rooms.AddRoom(b);
        rooms.JoinRooms(0, 1, 0, 40, 120, 0, 80);
        rooms.paths = false;
        ASSERT_TRUE(rooms.Build(level));
        // About 20 degrees off the vertical, and round it by 50.
        const double ax = 0.3, ay = -0.2, az = 0.87;
        const double cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay), cz = std::cos(az),
                     sz = std::sin(az);
        const double Rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
        const double Ry[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
        const double Rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
        double T[3][3] = {};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) T[i][j] += Rx[i][k] * Ry[k][j];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                R[i][j] = 0;
                for (int k = 0; k < 3; ++k) R[i][j] += Rz[i][k] * T[k][j];
            }
        kilWriter_Turn(level, R);
        KilFile f = kilWriter_Write(level);
        w = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "turned.kil", 1, 0);
        ASSERT_NE(w, nullptr);
    }
    Vector3 Turn(double x, double y, double z) const
    {
        return {float(R[0][0] * x + R[0][1] * y + R[0][2] * z), float(R[1][0] * x + R[1][1] * y + R[1][2] * z),
                float(R[2][0] * x + R[2][1] * y + R[2][2] * z)};
    }
    double R[3][3] = {};
};

TEST_F(TurnedRooms, ThrownStonesStepToTheFirstSurfaceTheirPathMeets)
{
    using namespace surfaceOracle;
    std::mt19937 rng(3111);
    std::uniform_real_distribution<double> u(0, 1);
    int hits = 0, free = 0, throughTheOpening = 0;
    for (int n = 0; n < 60; ++n) {
        SCOPED_TRACE(testing::Message() << "throw " << n);
        // From inside the first room, well off its walls.
        const Vector3 from = Turn(20 + 160 * u(rng), 20 + 120 * u(rng), 10 + 90 * u(rng));
        GameThing* stone = Place("stone", from.x, from.y, from.z - 1.0f);
        ASSERT_NE(stone, nullptr);
        stone->matrix.pos = from;
        GamePhysicsState& ph = stone->move.physics;
        ph.flags = PHYSICS_FLAG_GRAVITY;
        const double speed = 50 + 350 * u(rng), yaw = 6.2832 * u(rng), pitch = 1.2 * (u(rng) - 0.3);
        ph.velocity = {float(speed * std::cos(pitch) * std::cos(yaw)), float(speed * std::cos(pitch) * std::sin(yaw)),
                       float(speed * std::sin(pitch))};
        const GameSector* firstSector = stone->pSector;
        for (int i = 0; i < 90 && !(ph.flags & PHYSICS_FLAG_ATREST); ++i) {
            const float dt = 1.0f / 30.0f;
            const Vector3 before = stone->matrix.pos;
            const Vector3 v = {ph.velocity.x, ph.velocity.y, ph.velocity.z - ph.gravity * dt};
            const Vector3 next = {before.x + dt * v.x, before.y + dt * v.y, before.z + dt * v.z};
            const Vector3 motion = mathVector_Diff3(next, before);
            const float len = mathVector_Length3(motion);
            Frame(dt);
            const Vector3 after = stone->matrix.pos;
            // Nowhere behind a wall of the sector it stands in.
            ASSERT_NE(stone->pSector, nullptr);
            for (uint32_t k = 0; k < stone->pSector->numPlanes; ++k) {
                const GamePlane& pl = stone->pSector->aPlanes[k];
                EXPECT_GE(pl.nx * after.x + pl.ny * after.y + pl.nz * after.z - pl.d, -0.02f) << "step " << i;
            }
            if (stone->pSector != firstSector) ++throughTheOpening;
            // A step that starts on a surface is left to the rules of touching.
            bool onSurface = false;
            ForEachSurface(*w, [&](uint32_t, const GameSurface& surf) {
                double nn[3], D;
                Plane(surf, nn, &D);
                const double p[3] = {before.x, before.y, before.z};
                const double dist = Dot(nn, p) - D;
                const double foot[3] = {p[0] - dist * nn[0], p[1] - dist * nn[1], p[2] - dist * nn[2]};
                if (std::fabs(dist) < 0.02 && MinEdgeDistance(surf, nn, foot) > -0.02) onSurface = true;
            });
            if (onSurface || !(len > 0.0f)) continue;
            const Vector3 dir = {motion.x / len, motion.y / len, motion.z / len};
            const std::vector<OracleSurfaceHit> truth = surfaceOracle_Ray(*w, before, dir, len, 1e-3);
            const OracleSurfaceHit* first = nullptr;
            bool unsure = false;
            for (const OracleSurfaceHit& h : truth)
                if (!first || h.t < first->t) first = &h;
            if (first && first->verdict == OracleVerdict::Marginal) unsure = true;
            if (unsure) continue;
            if (!first) {
                ++free;
                EXPECT_NEAR(mathVector_Distance3(after, next), 0.0f, 1e-3f + 1e-5f * len) << "step " << i;
                continue;
            }
            ++hits;
            for (int k = 0; k < 3; ++k) EXPECT_NEAR((&after.x)[k], first->point[k], 1e-2) << "step " << i;
            double nn[3], D;
            Plane(*first->pSurface, nn, &D);
            const double away = ph.velocity.x * nn[0] + ph.velocity.y * nn[1] + ph.velocity.z * nn[2];
            if (!(ph.flags & PHYSICS_FLAG_ATREST)) {
                EXPECT_GE(away, 0.0) << "step " << i;
            }
        }
        stone->Delete();
    }
    // Steps in the air and steps onto surfaces both turn up, and some stones
    // fly through the opening into the next room.
    EXPECT_GT(hits, 40);
    EXPECT_GT(free, 200);
    EXPECT_GT(throughTheOpening, 0);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// Two crates standing closer together than a walker's girth (2 units apart)
// between the walker and its goal: it goes round the pair, whichever side
// the way is on, and arrives, from starts off the axes. A detour to a random
// side brought it back into the pair until it gave up.
TEST_F(SampleLevel, AWalkerGoesRoundTwoCratesTooCloseToPassBetween)
{
    GameThing* crates[2] = {Place("crate", 200, 200), Place("crate", 150, 190)};
    ASSERT_TRUE(crates[0] && crates[1]);
    struct Case {
        Vector3 from, goal;
    };
    const Case cases[] = {{{180, 60, 0}, {176, 236, 0}}, {{137, 83, 0}, {176, 236, 0}}, {{221, 97, 0}, {160, 232, 0}},
                          {{96, 70, 0}, {170, 236, 0}},  {{163, 31, 0}, {160, 236, 0}}, {{176, 236, 0}, {171, 57, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << ", " << c.from.y << " to " << c.goal.x << ", " << c.goal.y);
        events.list.clear();
        GameThing* man = WalkerTo(c.from.x, c.from.y, c.goal);
        ASSERT_NE(man, nullptr);
        float nearest = 1e9f;
        int frames = 0;
        for (; frames < 30 * 20 && man->IsMoving(); ++frames) {
            Frame(1.0f / 30.0f);
            for (GameThing* crate : crates) nearest = std::min(nearest, Flat(man->matrix.pos, crate->matrix.pos));
        }
        EXPECT_EQ(events.Count("arrived", man), 1);
        EXPECT_NEAR(Flat(man->matrix.pos, c.goal), 0.0f, 0.1f);
        EXPECT_GE(nearest, 16.0f + 24.0f - 0.5f);
        // About the way round at 60 a second, with no wandering.
        EXPECT_LT(frames, 30 * 8);
        man->Delete();
        Frame(1.0f / 30.0f);
    }
}

// A long thin box (a shut door, collide 3) turned off the axes in the
// middle of the hall, walkers sent across it from either side at random:
// none ever takes the box within its girth, judged against the distance
// from its middle to the box's footprint in double precision. Its middle
// lies behind a walker that meets the box near an end aslant, where the
// walker took it for nothing in its way and walked in.
TEST_F(SampleLevel, WalkersMeetingALongBoxAslantNeverWalkIntoIt)
{
    Templates({{"slab", {{"type", "2"}, {"collide", "0"}}}});
    GameThing* door = Place("slab", 160, 128);
    ASSERT_NE(door, nullptr);
    const double yaw = 23.0 * 3.14159265358979 / 180.0, c = std::cos(yaw), s = std::sin(yaw);
    Matrix34 m = mathMatrix_identity;
    m.x = {float(c), float(s), 0};
    m.y = {float(-s), float(c), 0};
    m.pos = {160, 128, 0};
    door->SetMatrix(m);
    door->collide = 3;
    const float box[6] = {-60, -3, 0, 60, 3, 90};
    std::copy(box, box + 6, door->box);
    RenderModel model{};
    RenderModelInstance instance{};
    instance.pModel = &model;
    door->pRenderModel = &instance;
    // From the walker's middle to the box's footprint.
    auto clearance = [&](const Vector3& p) {
        const double dx = p.x - 160.0, dy = p.y - 128.0;
        const double lx = dx * c + dy * s, ly = -dx * s + dy * c;
        return std::hypot(lx - std::clamp(lx, -60.0, 60.0), ly - std::clamp(ly, -3.0, 3.0));
    };
    auto at = [&](double along, double off) {
        return Vector3{float(160 + along * c - off * s), float(128 + along * s + off * c), 0};
    };
    std::mt19937 rng(476);
    std::uniform_real_distribution<double> u(0, 1);
    int walks = 0, arrived = 0;
    for (int n = 0; n < 120; ++n) {
        const double side = n % 2 ? 1.0 : -1.0;
        const Vector3 from = at(-80 + 160 * u(rng), side * (24 + 50 * u(rng)));
        const Vector3 goal = at(-80 + 160 * u(rng), -side * (24 + 50 * u(rng)));
        auto inHall = [](const Vector3& p) { return p.x > 20 && p.x < 236 && p.y > 20 && p.y < 236; };
        if (!inHall(from) || !inHall(goal)) continue;
        SCOPED_TRACE(testing::Message() << "walk " << n << " from " << from.x << ", " << from.y);
        ++walks;
        events.list.clear();
        GameThing* man = WalkerTo(from.x, from.y, goal);
        ASSERT_NE(man, nullptr);
        double nearest = 1e9;
        for (int i = 0; i < 30 * 15 && man->IsMoving(); ++i) {
            Frame(1.0f / 30.0f);
            nearest = std::min(nearest, clearance(man->matrix.pos));
        }
        EXPECT_GE(nearest, 16.0 - 0.01);
        arrived += events.Count("arrived", man);
        man->Delete();
        Frame(1.0f / 30.0f);
    }
    door->pRenderModel = nullptr;
    EXPECT_GT(walks, 40);
    EXPECT_EQ(arrived, walks) << "each walker gets round the box";
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// The way round a crowd is planned over a grid whose cells are judged as the
// search reaches them: the way found (or none) is the one the grid judged
// whole first gives, corner for corner. Crowds of walkers and crates, sparse
// and packed, about walkers standing among them, with goals in the open, in
// the corridor beyond the doorway and against a crate or a walker.
TEST_F(SampleLevel, AWayRoundACrowdIsTheSameWhenEachCellIsJudgedAsTheSearchReachesIt)
{
    std::mt19937 rng(86);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    int found = 0, none = 0, plans = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const int count = (round % 3 == 0) ? 12 : (round % 3 == 1 ? 60 : 150);
        const float spread = (round % 2) ? 100.0f : 40.0f;
        const float cx = 60.0f + 136.0f * u(rng), cy = 60.0f + 136.0f * u(rng);
        std::vector<GameThing*> crowd;
        for (int i = 0; i < count; ++i) {
            const float x = std::clamp(cx + spread * (u(rng) - 0.5f), 20.0f, 236.0f);
            const float y = std::clamp(cy + spread * (u(rng) - 0.5f), 20.0f, 236.0f);
            if (GameThing* t = Place(i % 9 == 4 ? "crate" : "walker", x, y)) crowd.push_back(t);
        }
        simThing_FindFloors(w);
        // Walkers about the crowd, each with a goal across it.
        std::vector<GameThing*> outside;
        for (int k = 0; k < 4; ++k) {
            const float a = 6.2831853f * u(rng), R = 0.5f * spread + 24.0f + 16.0f * u(rng);
            const float x = cx + R * std::cos(a), y = cy + R * std::sin(a);
            if (x < 20 || x > 236 || y < 20 || y > 236) continue;
            if (GameThing* t = Place("walker", x, y)) outside.push_back(t);
        }
        simThing_FindFloors(w);
        for (int k = 0; k < 12; ++k) {
            GameThing* walker = k < static_cast<int>(outside.size()) ? outside[static_cast<size_t>(k)]
                                                                     : crowd[static_cast<size_t>(k * 7 + round) % crowd.size()];
            if (!walker->IsActor() || !walker->pFloor || !walker->pFloor->pPathNode) continue;
            Vector3 goal;
            bool keepGoal = false;
            switch (k < 4 ? 0 : k % 4) {
            case 0:
                goal = {std::clamp(2.0f * cx - walker->matrix.pos.x, 20.0f, 236.0f),
                        std::clamp(2.0f * cy - walker->matrix.pos.y, 20.0f, 236.0f), 0.0f};
                break;
            case 1:
                goal = {300.0f + 100.0f * u(rng), 100.0f + 56.0f * u(rng), 0.0f};
                keepGoal = true;
                break;
            default: {
                const GameThing* near = crowd[static_cast<size_t>(u(rng) * static_cast<float>(crowd.size())) % crowd.size()];
                goal = {near->matrix.pos.x + 4.0f * (u(rng) - 0.5f), near->matrix.pos.y + 4.0f * (u(rng) - 0.5f), 0.0f};
                break;
            }
            }
            SCOPED_TRACE(testing::Message() << "walker " << k << " at " << walker->matrix.pos.x << ", "
                                            << walker->matrix.pos.y << " to " << goal.x << ", " << goal.y);
            std::vector<Vector3> whole, asReached;
            const bool a = simWalker_PlanWayRound(walker, walker->pFloor->pPathNode, goal, keepGoal, &whole, true);
            const bool b = simWalker_PlanWayRound(walker, walker->pFloor->pPathNode, goal, keepGoal, &asReached, false);
            ++plans;
            ASSERT_EQ(a, b);
            if (!a) {
                ++none;
                continue;
            }
            ++found;
            ASSERT_EQ(whole.size(), asReached.size());
            for (size_t i = 0; i < whole.size(); ++i) {
                EXPECT_EQ(whole[i].x, asReached[i].x) << "corner " << i;
                EXPECT_EQ(whole[i].y, asReached[i].y) << "corner " << i;
                EXPECT_EQ(whole[i].z, asReached[i].z) << "corner " << i;
            }
        }
        for (GameThing* t : crowd) t->Delete();
        for (GameThing* t : outside) t->Delete();
        Frame(1.0f / 30.0f);
    }
    EXPECT_GT(plans, 80);
    EXPECT_GT(found, 10) << none << " of " << plans << " found none";
    EXPECT_GT(none, 10) << found << " of " << plans << " found a way";
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// Whether a walker's girth can get from one point to another of the hall
// and cellar, the floor taken a unit at a time: its middle keeps `girth`
// from every wall and every crate's footprint (a circle of `crateRadius`).
// The brute-force answer a walk through the doorway is judged by.
bool ReachableOnFloor(const Vector3& from, const Vector3& to, const std::vector<Vector3>& crates, double girth,
                      double crateRadius)
{
    struct Wall {
        double ax, ay, bx, by;
    };
    static const Wall walls[] = {{0, 0, 256, 0},       {0, 0, 0, 256},       {0, 256, 256, 256},
                                 {256, 0, 256, 96},    {256, 160, 256, 256}, {256, 64, 448, 64},
                                 {256, 192, 448, 192}, {448, 64, 448, 192}};
    auto segment = [](double px, double py, const Wall& w) {
        const double dx = w.bx - w.ax, dy = w.by - w.ay;
        const double k = std::clamp(((px - w.ax) * dx + (py - w.ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(px - w.ax - k * dx, py - w.ay - k * dy);
    };
    constexpr int W = 449, H = 257;
    auto open = [&](int x, int y) {
        const bool inside = (x <= 256) || (y >= 64 && y <= 192);
        if (!inside) return false;
        for (const Wall& w : walls)
            if (segment(x, y, w) < girth) return false;
        for (const Vector3& c : crates)
            if (std::hypot(x - c.x, y - c.y) < girth + crateRadius) return false;
        return true;
    };
    std::vector<uint8_t> seen(W * H, 0);
    std::vector<int> todo;
    const int sx = static_cast<int>(std::lround(from.x)), sy = static_cast<int>(std::lround(from.y));
    const int gx = static_cast<int>(std::lround(to.x)), gy = static_cast<int>(std::lround(to.y));
    if (!open(sx, sy) || !open(gx, gy)) return false;
    todo.push_back(sy * W + sx);
    seen[sy * W + sx] = 1;
    while (!todo.empty()) {
        const int c = todo.back();
        todo.pop_back();
        if (c == gy * W + gx) return true;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = c % W + dx, y = c / W + dy;
                if (x < 0 || y < 0 || x >= W || y >= H || seen[y * W + x]) continue;
                seen[y * W + x] = 1;
                if (open(x, y)) todo.push_back(y * W + x);
            }
    }
    return false;
}

// Two crates closer together than a walker's girth, at random about the
// cellar's doorway (one on each side of it, or both just past it), and
// walkers sent through it both ways from random points: each one the floor
// lets through with room to spare arrives, and none walks into a crate. The
// way round a group was planned over the walker's own room only, so a group
// at the opening sent it back and forth on random detours until it gave up.
TEST_F(SampleLevel, WalkersGetRoundTwoCratesAtTheDoorway)
{
    std::mt19937 rng(1729);
    std::uniform_real_distribution<double> u(0, 1);
    const double walker = 16.0, crate = 24.0, spare = 8.0;
    int through = 0, arrived = 0;
    for (int layout = 0; layout < 40; ++layout) {
        // The first crate within a few girths of the opening, the second
        // touching it but for a gap too narrow to pass.
        Vector3 a, b;
        std::vector<Vector3> pair;
        for (;;) {
            a = {float(216 + 100 * u(rng)), float(70 + 116 * u(rng)), 0};
            const double turn = 6.2831853 * u(rng), apart = 2 * crate + 1 + 20 * u(rng);
            b = {float(a.x + apart * std::cos(turn)), float(a.y + apart * std::sin(turn)), 0};
            // Each crate stands on the floor, and the doorway is not shut.
            if (!ReachableOnFloor(a, a, {}, crate, 0) || !ReachableOnFloor(b, b, {}, crate, 0)) continue;
            pair = {a, b};
            if (!ReachableOnFloor({60, 128, 0}, {400, 128, 0}, pair, walker + spare, crate)) continue;
            break;
        }
        GameThing* crates[2] = {Place("crate", a.x, a.y), Place("crate", b.x, b.y)};
        ASSERT_TRUE(crates[0] && crates[1]);
        for (int n = 0; n < 6; ++n) {
            Vector3 hall, cellar;
            do hall = {float(20 + 216 * u(rng)), float(20 + 216 * u(rng)), 0};
            while (!ReachableOnFloor(hall, hall, pair, walker + spare, crate));
            do cellar = {float(276 + 152 * u(rng)), float(84 + 88 * u(rng)), 0};
            while (!ReachableOnFloor(cellar, cellar, pair, walker + spare, crate));
            const Vector3 from = n % 2 ? cellar : hall, to = n % 2 ? hall : cellar;
            SCOPED_TRACE(testing::Message() << "crates at " << a.x << ", " << a.y << " and " << b.x << ", " << b.y
                                            << "; walk from " << from.x << ", " << from.y << " to " << to.x << ", "
                                            << to.y);
            ++through;
            events.list.clear();
            GameThing* man = WalkerTo(from.x, from.y, to);
            ASSERT_NE(man, nullptr);
            float nearest = 1e9f;
            for (int i = 0; i < 30 * 30 && man->IsMoving(); ++i) {
                Frame(1.0f / 30.0f);
                for (GameThing* c : crates) nearest = std::min(nearest, Flat(man->matrix.pos, c->matrix.pos));
            }
            EXPECT_EQ(events.Count("arrived", man), 1)
                << "stopped at " << man->matrix.pos.x << ", " << man->matrix.pos.y;
            arrived += events.Count("arrived", man);
            EXPECT_GE(nearest, walker + crate - 0.5);
            man->Delete();
            Frame(1.0f / 30.0f);
        }
        for (GameThing* c : crates) c->Delete();
        Frame(1.0f / 30.0f);
    }
    EXPECT_EQ(arrived, through);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}
