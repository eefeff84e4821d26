#include "Game/Sim/simCollision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <limits>
#include <memory>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameProp.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Sim/simCamera.h"
#include "Render/renderBitmap.h"
#include "Render/renderCamera.h"
#include "Render/renderMaterial.h"
#include "base/stdDebug.h"
#include "support/kilWriter.h"
#include "math/mathIntersect.h"
#include "math/mathMatrix.h"
#include "support/simCollisionOracle.h"

namespace {

// Room A [0,100]x[0,100]x[0,200] and room B [100,200]x[0,100]x[0,200],
// joined through an opening y 30..70, z 0..80 in the wall x = 100, with the
// writer's plane trees: solid space behind every wall.
KilLevel TwoRooms(uint32_t groupFlags = 0x1000)
{
    KilLevel level;
    KilRooms rooms;
    KilBoxRoom a;
    a.max = {100, 100, 200};
    a.groupFlags = groupFlags;
    KilBoxRoom b = a;
    b.min = {100, 0, 0};
    b.max = {200, 100, 200};
    rooms.AddRoom(a);
    rooms.AddRoom(b);
    rooms.JoinRooms(0, 1, 0, 30, 70, 0, 80);
    rooms.paths = false;
    EXPECT_TRUE(rooms.Build(level));
    return level;
}

class SimCollisionTest : public testing::Test {
protected:
    void SetUp() override
    {
        renderBitmap_Startup();
        renderMaterial_Startup();
        stdDebug_nAssertions = 0;
        Load(TwoRooms());
    }
    void TearDown() override
    {
        Unload();
        renderMaterial_Shutdown();
        renderBitmap_Shutdown();
    }
    void Load(const KilLevel& level)
    {
        KilFile f = kilWriter_Write(level);
        w = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "levels\\two.kil", 1, 1);
        ASSERT_NE(w, nullptr);
        A = &w->aSectors[0];
        B = &w->aSectors[1];
    }
    void Unload()
    {
        if (!w) return;
        for (uint32_t i = 0; i < w->numSectors; ++i) w->aSectors[i].pThings = nullptr;
        w->Destroy();
        w = nullptr;
        things.clear();
    }

    // A thing linked into a sector's list (not into the world).
    template <class T>
    T* Put(GameSector* s, Vector3 pos, uint32_t collide, float radius, float height = 0.0f)
    {
        auto* t = new T();
        things.emplace_back(t);
        t->pWorld = w;
        t->pSector = s;
        t->matrix.pos = pos;
        t->collide = collide;
        t->radius = radius;
        t->height = height;
        t->pNextInSector = s->pThings;
        s->pThings = t;
        return t;
    }

    // The surface of a sector whose plane has this normal and that contains the point.
    GameSurface* SurfaceAt(GameSector* s, Vector3 n, Vector3 p)
    {
        for (uint32_t i = 0; i < s->numSurfaces; ++i) {
            GameSurface* su = &s->aSurfaces[i];
            const GamePlane& pl = s->aSurfacePlanes[su->planeIndex];
            if (pl.nx == n.x && pl.ny == n.y && pl.nz == n.z && su->ContainsPoint(p)) return su;
        }
        return nullptr;
    }

    std::vector<SimCollisionHit*> Drain(SimCollision& q)
    {
        std::vector<SimCollisionHit*> out;
        while (SimCollisionHit* h = q.PopNearestHit()) out.push_back(h);
        return out;
    }

    GameWorld* w = nullptr;
    GameSector* A = nullptr;
    GameSector* B = nullptr;
    std::vector<std::unique_ptr<GameThing>> things;
};

TEST(SimCollisionHits, AFullListKeepsTheNearestAndTiesComeOutInOrder)
{
    SimCollision q;
    q.Reset();
    int objs[300];
    // Distances 299 down to 0: the last 256 added are the nearest.
    for (int i = 0; i < 300; ++i) q.AddHit(SIMCOLLISION_HIT_THING, &objs[i], {0, 0, 0}, float(299 - i));
    EXPECT_EQ(q.numHits, 256u);
    int late = 0;
    q.AddHit(SIMCOLLISION_HIT_THING, &late, {0, 0, 0}, 255.0f);  // as far as the farthest kept: dropped
    for (uint32_t i = 0; i < q.numHits; ++i) EXPECT_NE(q.aHits[i].pObject, &late);
    float last = -1;
    uint32_t n = 0;
    while (SimCollisionHit* h = q.PopNearestHit()) {
        EXPECT_GT(h->distance, last);
        last = h->distance;
        ++n;
    }
    EXPECT_EQ(n, 256u);
    EXPECT_EQ(last, 255.0f);

    q.Reset();
    int a, b, c;
    q.AddHit(SIMCOLLISION_HIT_THING, &a, {0, 0, 0}, 5.0f);
    q.AddHit(SIMCOLLISION_HIT_THING, &b, {0, 0, 0}, 5.0f);
    q.AddHit(SIMCOLLISION_HIT_THING, &c, {0, 0, 0}, 1.0f);
    EXPECT_EQ(q.PeekNearestHit()->pObject, &c);
    EXPECT_EQ(q.PopNearestHit()->pObject, &c);
    EXPECT_EQ(q.PopNearestHit()->pObject, &a);
    EXPECT_EQ(q.PopNearestHit()->pObject, &b);
    EXPECT_EQ(q.PopNearestHit(), nullptr);
}

TEST_F(SimCollisionTest, SphereFloodsEnterALinkedSectorOnlyWithinTheRadius)
{
    struct Case {
        float x, r;
        uint32_t sectors;
    } cases[] = {
        {90, 10, 1},      // touches the portal plane at exactly its radius
        {90, 10.01f, 2},
        {100, 1, 2},      // on the portal plane
        {50, 10, 1},
        {150, 50, 1},     // from B, whose portal normal points into B
        {150, 50.5f, 2},
    };
    for (const Case& c : cases) {
        SimCollision q;
        q.Reset();
        GameSector* start = c.x < 100 ? A : B;
        if (c.x == 100) start = A;
        EXPECT_EQ(q.SectorsInSphere({c.x, 50, 50}, c.r, start), c.sectors) << c.x << " " << c.r;
        EXPECT_EQ(q.aHits[0].pSector, start);
    }
}

TEST_F(SimCollisionTest, AWrappedVisitStampClearsTheSectors)
{
    A->visitStamp = 1;
    B->visitStamp = 1;
    simCollision_visitStamp = 0xFFFFFFFFu;
    SimCollision q;
    q.Reset();
    EXPECT_EQ(q.SectorsInSphere({99, 50, 50}, 5, A), 2u);
    EXPECT_EQ(simCollision_visitStamp, 1u);
}

TEST_F(SimCollisionTest, ThingsInASphereComeFromBothRoomsNearestFirstThroughTheFilter)
{
    GameThing* near = Put<GameProp>(A, {95, 50, 50}, 1, 2);
    GameThing* far = Put<GameProp>(B, {110, 50, 50}, 2, 3, 10);  // a cylinder: horizontal distance 12
    GameThing* box = Put<GameProp>(A, {90, 40, 40}, 3, 0);
    box->box[0] = box->box[1] = box->box[2] = 0;
    box->box[3] = box->box[4] = box->box[5] = 20;
    Put<GameProp>(A, {95, 50, 50}, 1, 2)->flags |= THING_FLAG_NOCOLLIDE;
    Put<GameProp>(A, {10, 10, 10}, 1, 2);  // out of reach
    GameActor* dead = Put<GameActor>(A, {97, 50, 50}, 1, 1);
    dead->actorFlags |= ACTOR_FLAG_DEAD;
    GameThing* item = Put<GameItem>(A, {96, 50, 50}, 1, 1);
    GameThing* self = Put<GameProp>(A, {98, 50, 50}, 1, 1);

    SimCollision q;
    q.Reset();
    q.pIgnore = self;
    q.flags = SIMCOLLISION_SKIPDEAD;
    q.kindMask = 1u << THING_TYPE_ITEM;
    ASSERT_EQ(q.ThingsInSphere({98, 50, 50}, 10, A), 3u);
    std::vector<SimCollisionHit*> hits = Drain(q);
    EXPECT_EQ(hits[0]->pThing, box);  // boxes report distance 0
    EXPECT_EQ(hits[1]->pThing, near);
    EXPECT_FLOAT_EQ(hits[1]->distance, 3.0f);
    EXPECT_EQ(hits[2]->pThing, far);
    EXPECT_FLOAT_EQ(hits[2]->distance, 12.0f);

    // Without the filter's settings the dead actor and the item are reported.
    q.Reset();
    q.pIgnore = self;
    EXPECT_EQ(q.ThingsInSphere({98, 50, 50}, 10, A), 5u);
    (void)item;

    // An upright cylinder reaches what lies within its height.
    box->flags |= THING_FLAG_NOCOLLIDE;
    q.Reset();
    q.pIgnore = self;
    q.kindMask = (1u << THING_TYPE_ITEM) | (1u << THING_TYPE_ACTOR);
    EXPECT_EQ(q.ThingsInCylinder({98, 50, 0}, 10, 20, A), 0u);
    ASSERT_EQ(q.ThingsInCylinder({98, 50, 40}, 10, 20, A), 2u);
    hits = Drain(q);
    EXPECT_EQ(hits[0]->pThing, near);
    EXPECT_EQ(hits[1]->pThing, far);
    EXPECT_FLOAT_EQ(hits[1]->distance, 12.0f);
}

// The list as it was kept with a scan of every hit for the one to replace.
struct ScannedHits {
    std::vector<std::pair<const void*, float>> hits;
    void Add(const void* p, float d)
    {
        if (hits.size() < SIMCOLLISION_MAX_HITS) {
            hits.push_back({p, d});
            return;
        }
        std::pair<const void*, float>* far = nullptr;
        for (auto& h : hits)
            if (h.second > d && (!far || h.second > far->second)) far = &h;
        if (far) *far = {p, d};
    }
};

TEST(SimCollisionHits, AFullListReplacesTheHitsAScanOfThemAllWould)
{
    // Orders of adding (each hit's distance by its number), with many equal
    // distances, so that which of equals goes shows; and a distance that is
    // not a number among them.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float (*distance)(int i, std::mt19937& rng);
    } cases[] = {
        {"nearer and nearer", [](int i, std::mt19937&) { return 1000.0f - static_cast<float>(i); }},
        {"farther and farther", [](int i, std::mt19937&) { return static_cast<float>(i); }},
        {"all alike", [](int, std::mt19937&) { return 7.0f; }},
        {"random with ties",
         [](int, std::mt19937& rng) { return static_cast<float>(std::uniform_int_distribution<int>(0, 40)(rng)); }},
        {"random", [](int, std::mt19937& rng) { return std::uniform_real_distribution<float>(0.0f, 500.0f)(rng); }},
    };
    for (const Case& c : cases) {
        std::mt19937 rng(5);
        SimCollision q;
        q.Reset();
        ScannedHits scanned;
        static int objs[1200];
        for (int i = 0; i < 1200; ++i) {
            float d = c.distance(i, rng);
            if (i == 300 || i == 301) d = nan;
            q.AddHit(SIMCOLLISION_HIT_THING, &objs[i], {0, 0, 0}, d);
            scanned.Add(&objs[i], d);
            if (i % 50 && i != 1199) continue;
            ASSERT_EQ(q.numHits, scanned.hits.size()) << c.name;
            for (uint32_t k = 0; k < q.numHits; ++k)
                ASSERT_EQ(q.aHits[k].pObject, scanned.hits[k].first) << c.name << ", hit " << k << " after " << i;
        }
    }
}

TEST_F(SimCollisionTest, AWalkerIsBlockedOnlyByLivingThingsAhead)
{
    GameActor* walker = Put<GameActor>(A, {50, 50, 0}, 2, 5, 20);
    GameActor* beside = Put<GameActor>(A, {50, 59, 0}, 2, 5, 20);
    SimCollision q;
    q.Reset();
    // Stepping +x: the actor beside it (dot product 0) does not block.
    EXPECT_EQ(q.FindBlockingThing(walker, {52, 50, 0}), nullptr);
    GameActor* ahead = Put<GameActor>(A, {60, 52, 0}, 2, 5, 20);
    q.Reset();
    EXPECT_EQ(q.FindBlockingThing(walker, {52, 50, 0}), ahead);
    ahead->actorFlags |= ACTOR_FLAG_DEAD;
    q.Reset();
    EXPECT_EQ(q.FindBlockingThing(walker, {52, 50, 0}), nullptr);
    Put<GameItem>(A, {58, 50, 0}, 1, 3);
    ahead->flags |= THING_FLAG_NOBLOCKWALK;
    ahead->actorFlags = 0;
    q.Reset();
    EXPECT_EQ(q.FindBlockingThing(walker, {52, 50, 0}), nullptr);
    (void)beside;

    // Fitting a thing somewhere: the walker overlaps the actor beside it
    // where it stands, not far off.
    EXPECT_TRUE(simCollision_ThingOverlapsAt(walker, {50, 50, 0}));
    EXPECT_FALSE(simCollision_ThingOverlapsAt(walker, {20, 20, 0}));
    q.Reset();
    q.pIgnore = walker;
    EXPECT_EQ(q.CheckThingAt(walker, {50, 50, 0}, A), 2u);  // the actor beside and the item it touches
}

// In a crowd (more things about a big walker than the list holds, some dead,
// some that never block), the blocking thing found in one pass is the one
// that taking the hits nearest first gives, and the same hits are taken.
TEST_F(SimCollisionTest, TheBlockingThingInACrowdIsTheNearestAheadAsTakingTheHitsInTurnFindsIt)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> xy(5.0f, 95.0f), dir(-1.0f, 1.0f);
    std::vector<GameActor*> crowd;
    for (int i = 0; i < 320; ++i) {
        GameActor* a = Put<GameActor>(A, {xy(rng), xy(rng), 0}, 2, 4, 20);
        if (i % 7 == 0) a->actorFlags |= ACTOR_FLAG_DEAD;
        if (i % 11 == 0) a->flags |= THING_FLAG_NOBLOCKWALK;
        // Some stand on the same spot as another, at the same distance.
        if (i % 13 == 0 && !crowd.empty()) a->matrix.pos = crowd.back()->matrix.pos;
        crowd.push_back(a);
    }
    int blocked = 0;
    for (int k = 0; k < 200; ++k) {
        GameActor* walker = crowd[static_cast<size_t>(k) % crowd.size()];
        const float radius = k % 2 ? 4.0f : 80.0f;  // a walker as wide as the room meets most of them
        walker->radius = radius;
        const Vector3 p = {walker->matrix.pos.x + 3.0f * dir(rng), walker->matrix.pos.y + 3.0f * dir(rng), 0};
        SimCollision q;
        q.Reset();
        GameThing* got = q.FindBlockingThing(walker, p);

        SimCollision r;
        r.Reset();
        r.pIgnore = walker;
        r.kindMask = SIMCOLLISION_NONBLOCKING_KINDS;
        r.ThingsInCylinder(p, radius, walker->height, A);
        const Vector3 walk = mathVector_Diff3(p, walker->matrix.pos);
        GameThing* expect = nullptr;
        while (SimCollisionHit* h = r.PopNearestHit()) {
            GameThing* t = h->pThing;
            if ((t->flags & THING_FLAG_NOBLOCKWALK) || gameActor_IsDead(t)) continue;
            if (mathVector_Dot3(mathVector_Diff3(t->matrix.pos, walker->matrix.pos), walk) > 0.0f) {
                expect = t;
                break;
            }
        }
        EXPECT_EQ(got, expect) << "walk " << k;
        ASSERT_EQ(q.numHits, r.numHits) << "walk " << k;
        for (uint32_t i = 0; i < q.numHits; ++i) {
            EXPECT_EQ(q.aHits[i].pObject, r.aHits[i].pObject) << "walk " << k << ", hit " << i;
            EXPECT_EQ(q.aHits[i].flags, r.aHits[i].flags) << "walk " << k << ", hit " << i;
        }
        if (got) ++blocked;
        walker->radius = 4.0f;
    }
    EXPECT_GT(blocked, 50);
    EXPECT_LT(blocked, 200);
}

// A thing is passed over by its distance across the floor before its shape
// is tested; what is met is what the shape's own test meets, a box turned
// about its middle, a sphere and a cylinder alike.
TEST_F(SimCollisionTest, VolumeQueriesMeetWhatTheShapesMeet)
{
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> xy(5.0f, 95.0f), z(0.0f, 60.0f), size(1.0f, 12.0f), turn(0.0f, 360.0f);
    for (int i = 0; i < 60; ++i) {
        GameThing* t = nullptr;
        switch (i % 3) {
        case 0: t = Put<GameProp>(A, {xy(rng), xy(rng), z(rng)}, 1, size(rng)); break;
        case 1: t = Put<GameProp>(A, {xy(rng), xy(rng), z(rng)}, 2, size(rng), 2.0f * size(rng)); break;
        default: {
            t = Put<GameProp>(A, {xy(rng), xy(rng), z(rng)}, 3, 0.0f);
            const Vector3 pos = t->matrix.pos;
            mathMatrix_FromAngles(&t->matrix, Angles3{0.0f, 0.0f, turn(rng)});
            t->matrix.pos = pos;
            const float a = size(rng), b = size(rng), c = size(rng);
            const float box[6] = {-a, -b, 0.0f, a, 2.0f * b, c};
            std::copy(box, box + 6, t->box);
            break;
        }
        }
    }
    auto sphereMeets = [](const Vector3& c, float r, const GameThing* t) {
        const BoundingBox box = {{t->box[0], t->box[1], t->box[2]}, {t->box[3], t->box[4], t->box[5]}};
        switch (t->collide) {
        case 1: return mathIntersect_SphereSphere(t->matrix.pos, t->radius, c, r, nullptr);
        case 2: return mathIntersect_SphereCylinder(c, r, t->matrix.pos, t->radius, t->height, nullptr);
        default: return mathIntersect_SphereBox(c, r, t->matrix, box);
        }
    };
    int met = 0;
    for (int k = 0; k < 300; ++k) {
        const Vector3 c = {xy(rng), xy(rng), z(rng)};
        const float radius = size(rng), height = 3.0f * size(rng);
        const bool cylinder = k % 2 != 0;
        // Boxes are tested by sphere queries here (a cylinder's test of a box
        // wants its model).
        for (const auto& t : things)
            if (t->collide == 3) t->flags = cylinder ? THING_FLAG_NOCOLLIDE : 0;
        SimCollision q;
        q.Reset();
        if (cylinder) q.ThingsInCylinder(c, radius, height, A);
        else q.ThingsInSphere(c, radius, A);
        std::vector<GameThing*> got, expect;
        for (uint32_t i = 0; i < q.numHits; ++i) got.push_back(q.aHits[i].pThing);
        for (const auto& t : things) {
            if (t->flags & THING_FLAG_NOCOLLIDE) continue;
            if (cylinder ? simCollision_CylinderMeetsThing(c, radius, height, t.get(), nullptr)
                         : sphereMeets(c, radius, t.get()))
                expect.push_back(t.get());
        }
        std::sort(got.begin(), got.end());
        std::sort(expect.begin(), expect.end());
        EXPECT_EQ(got, expect) << (cylinder ? "cylinder " : "sphere ") << k;
        met += static_cast<int>(got.size());
    }
    EXPECT_GT(met, 100);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(SimCollisionTest, SpheresFindTheSurfacesTheyTouch)
{
    struct Case {
        Vector3 c;
        float r;
        uint32_t n;
    } cases[] = {
        {{50, 50, 50}, 10, 0},
        {{50, 50, 5}, 10, 1},       // the floor
        {{50, 50, -0.05f}, 10, 1},  // just behind the floor plane
        {{50, 50, -0.2f}, 10, 0},
        {{5, 5, 5}, 10, 3},         // a corner: floor and two walls
        {{99, 50, 40}, 5, 0},       // in the opening: only the portal, which is no surface
    };
    for (const Case& c : cases) {
        SimCollision q;
        q.Reset();
        EXPECT_EQ(q.SurfacesInSphere(c.c, c.r, A), c.n) << c.c.x << "," << c.c.y << "," << c.c.z;
    }
    SimCollision q;
    q.Reset();
    ASSERT_EQ(q.SurfacesInSphere({50, 50, 5}, 10, A), 1u);
    EXPECT_FLOAT_EQ(q.aHits[0].distance, 5.0f);
    EXPECT_FLOAT_EQ(q.aHits[0].point.z, 0.0f);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(SimCollisionTest, PointsAreLocatedInTheirSectors)
{
    EXPECT_TRUE(A->ContainsPoint({50, 50, 50}));
    EXPECT_FALSE(A->ContainsPoint({150, 50, 50}));
    EXPECT_EQ(A->LocatePoint({150, 50, 50}), B);
    EXPECT_EQ(B->LocatePoint({500, 50, 50}), B);  // outside every sector: the one asked
    EXPECT_EQ(w->FindSectorOfPoint({500, 50, 50}), nullptr);
    EXPECT_EQ(w->FindSectorOfPoint({150, 50, 50}), B);
    GamePlane region[2] = {{1, 0, 0, 10}, {-1, 0, 0, 0}};  // 0 <= x <= 10
    EXPECT_TRUE(simCollision_PointInPlanes({5, 0, 0}, region, 2));
    EXPECT_FALSE(simCollision_PointInPlanes({11, 0, 0}, region, 2));
    EXPECT_TRUE(A->SphereTouchesSolid({2, 50, 50}, 5));
    EXPECT_FALSE(A->SphereTouchesSolid({50, 50, 50}, 5));
}

TEST_F(SimCollisionTest, RaysHitWallsAndPassThroughTheOpening)
{
    Vector3 out;
    // Straight at A's far wall.
    GameSurface* s = simCollision_CastRay(A, {50, 50, 50}, {0, 1, 0}, 1000, &out);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s, SurfaceAt(A, {0, -1, 0}, {50, 100, 50}));
    EXPECT_FLOAT_EQ(out.y, 100.0f);
    // Through the opening to B's far wall: the distance counts from the start.
    SimCollision q;
    q.Reset();
    q.flags = SIMCOLLISION_SURFACES;
    q.TraceRay(A, {50, 50, 40}, {1, 0, 0}, 1000);
    SimCollisionHit* h = q.PopNearestHit();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->pSurface, SurfaceAt(B, {-1, 0, 0}, {200, 50, 40}));
    EXPECT_FLOAT_EQ(h->distance, 150.0f);
    // Above the opening the wall strip stops it.
    s = simCollision_CastRay(A, {50, 50, 90}, {1, 0, 0}, 1000, &out);
    EXPECT_EQ(s, SurfaceAt(A, {-1, 0, 0}, {100, 50, 90}));
    EXPECT_FLOAT_EQ(out.x, 100.0f);
    // Too short to reach anything.
    EXPECT_EQ(simCollision_CastRay(A, {50, 50, 50}, {0, 1, 0}, 40, &out), nullptr);
    // Starting on the wall plane: the wall at distance 0.
    q.Reset();
    q.flags = SIMCOLLISION_SURFACES;
    q.TraceRay(A, {50, 100, 50}, {0, 1, 0}, 10);
    h = q.PopNearestHit();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->distance, 0.0f);
    // Parallel to the floor, just above it: only the wall ahead.
    s = simCollision_CastRay(A, {50, 50, 1e-3f}, {0, 1, 0}, 1000, &out);
    EXPECT_EQ(s, SurfaceAt(A, {0, -1, 0}, {50, 100, 1e-3f}));
    // A NaN direction or no test flags: no hits, no crash.
    q.Reset();
    q.flags = SIMCOLLISION_SURFACES | SIMCOLLISION_THINGS;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    q.TraceRay(A, {50, 50, 50}, {nan, 0, 0}, 100);
    EXPECT_EQ(q.numHits, 0u);
    q.Reset();
    q.TraceRay(A, {50, 50, 50}, {0, 1, 0}, 100);
    EXPECT_EQ(q.numHits, 0u);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(SimCollisionTest, TheScreenCentrePicksTheWallAheadThroughTheOpening)
{
    RenderCanvas canvas{};
    canvas.centerX = 320;
    canvas.centerY = 240;
    RenderCamera rc{};
    rc.matrix = mathMatrix_identity;  // looking along +y, z up
    rc.matrix.y = {1, 0, 0};
    rc.matrix.x = {0, -1, 0};
    rc.matrix.pos = {50, 50, 40};
    rc.fFocal = 400;
    rc.pCanvas = &canvas;
    SimCamera cam;
    RenderCamera* own = cam.pRenderCamera;  // given back before the camera goes
    cam.pRenderCamera = &rc;
    cam.pInSector = A;
    Vector3 out;
    EXPECT_EQ(simCollision_PickScreen(&cam, 320, 240, &out), SurfaceAt(B, {-1, 0, 0}, {200, 50, 40}));
    EXPECT_FLOAT_EQ(out.x, 200.0f);
    // Well below the centre: the floor of A.
    GameSurface* s = simCollision_PickScreen(&cam, 320, 240 + 400, &out);
    EXPECT_EQ(s, SurfaceAt(A, {0, 0, 1}, {90, 50, 0}));
    EXPECT_NEAR(out.x, 90.0f, 1e-3f);
    cam.pRenderCamera = nullptr;
    EXPECT_EQ(simCollision_PickScreen(&cam, 320, 240, &out), nullptr);
    EXPECT_EQ(stdDebug_nAssertions, 1u);
    stdDebug_nAssertions = 0;
    cam.pRenderCamera = own;
}

TEST_F(SimCollisionTest, RaysReportThingsInBothRoomsNearestFirst)
{
    GameThing* inB = Put<GameProp>(B, {150, 50, 40}, 1, 5);
    GameThing* inA = Put<GameProp>(A, {80, 50, 40}, 2, 5, 60);
    Put<GameProp>(A, {80, 90, 40}, 1, 5);  // off the line
    SimCollision q;
    q.Reset();
    q.flags = SIMCOLLISION_THINGS | SIMCOLLISION_SURFACES;
    q.TraceRay(A, {50, 50, 40}, {1, 0, 0}, 1000);
    std::vector<SimCollisionHit*> hits = Drain(q);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0]->pThing, inA);
    EXPECT_FLOAT_EQ(hits[0]->distance, 25.0f);
    EXPECT_EQ(hits[1]->pThing, inB);
    EXPECT_FLOAT_EQ(hits[1]->distance, 95.0f);
    EXPECT_TRUE(hits[2]->flags & SIMCOLLISION_HIT_SURFACE);
}

TEST_F(SimCollisionTest, ASweptSphereTouchingAWallAtItsStartHitsItAtZero)
{
    SimCollision q;
    q.Reset();
    q.flags = SIMCOLLISION_SURFACES;
    q.TraceSphere(A, {50, 95, 50}, {0, 1, 0}, 50, 10);
    SimCollisionHit* h = q.PopNearestHit();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->pSurface, SurfaceAt(A, {0, -1, 0}, {50, 100, 50}));
    EXPECT_EQ(h->distance, 0.0f);
    // From farther off it stops one radius short of the wall.
    q.Reset();
    q.flags = SIMCOLLISION_SURFACES;
    q.TraceSphere(A, {50, 50, 50}, {0, 1, 0}, 100, 10);
    h = q.PopNearestHit();
    ASSERT_NE(h, nullptr);
    EXPECT_NEAR(h->distance, 40.0f, 1e-3f);
}

TEST_F(SimCollisionTest, SightIsBlockedByWallsAndSightBlockingPropsOnly)
{
    GameActor* viewer = Put<GameActor>(A, {20, 50, 0}, 2, 5, 60);
    GameActor* target = Put<GameActor>(B, {180, 50, 0}, 2, 5, 60);
    GameActor* between = Put<GameActor>(A, {60, 50, 0}, 2, 10, 60);
    EXPECT_EQ(simCollision_CanSee(viewer, target), 1);  // actors never block sight
    GameProp* crate = Put<GameProp>(B, {120, 50, 0}, 2, 10, 60);
    EXPECT_EQ(simCollision_CanSee(viewer, target), 1);
    crate->flags |= THING_FLAG_BLOCKSSIGHT;
    EXPECT_EQ(simCollision_CanSee(viewer, target), 0);
    crate->flags = 0;
    // Round the corner of the opening: the wall is in the way.
    target->matrix.pos = {180, 95, 0};
    viewer->matrix.pos = {20, 95, 0};
    EXPECT_EQ(simCollision_CanSee(viewer, target), 0);
    EXPECT_EQ(simCollision_CanSee(viewer, nullptr), 0);
    EXPECT_EQ(simCollision_CanSee(viewer, viewer), 1);  // its own body never hides it
    (void)between;
}

TEST_F(SimCollisionTest, SeeThroughSurfacesDoNotBlockSightButStopRays)
{
    Unload();
    Load(TwoRooms(0x1000 | SURFACEGROUP_SEETHROUGH1));
    GameActor* viewer = Put<GameActor>(A, {20, 95, 0}, 2, 5, 60);
    GameActor* target = Put<GameActor>(B, {180, 95, 0}, 2, 5, 60);
    EXPECT_EQ(simCollision_CanSee(viewer, target), 1);
    EXPECT_NE(simCollision_CastRay(A, {50, 50, 50}, {0, 1, 0}, 1000, nullptr), nullptr);
}

TEST_F(SimCollisionTest, FloorsAreFoundUnderPoints)
{
    GameSurface* floor = SurfaceAt(A, {0, 0, 1}, {50, 50, 0});
    // The strip of the opened wall beside the opening: not over the point.
    GameSurface* wall = SurfaceAt(A, {-1, 0, 0}, {100, 10, 50});
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(wall, nullptr);
    Vector3 out;
    // On the hint itself.
    EXPECT_EQ(simCollision_FindFloorSurface({50, 50, 30}, floor, nullptr, 0, &out), floor);
    EXPECT_FLOAT_EQ(out.z, 0.0f);
    // Looking down in the hint's sector reaches 128.
    EXPECT_EQ(simCollision_FindFloorSurface({50, 50, 128}, wall, nullptr, 0, &out), floor);
    EXPECT_EQ(simCollision_FindFloorSurface({50, 50, 128.5f}, wall, nullptr, 10, &out), nullptr);
    // From the sector alone, 128 plus the extra depth.
    EXPECT_EQ(simCollision_FindFloorSurface({50, 50, 128.5f}, nullptr, A, 0.4f, &out), nullptr);
    EXPECT_EQ(simCollision_FindFloorSurface({50, 50, 128.5f}, nullptr, A, 0.5f, &out), floor);
    EXPECT_FLOAT_EQ(out.z, 0.0f);
    // A point over B asked on A is searched in B.
    GameSurface* floorB = SurfaceAt(B, {0, 0, 1}, {150, 50, 0});
    EXPECT_EQ(simCollision_FindFloorSurface({150, 50, 10}, nullptr, A, 0, nullptr), floorB);
    EXPECT_EQ(simCollision_FindFloorSurface({150, 50, 10}, nullptr, nullptr, 0, nullptr), nullptr);
}

TEST_F(SimCollisionTest, SegmentsThroughPortalsAreBlockedBySurfacesButNotThings)
{
    Put<GameProp>(B, {150, 50, 40}, 1, 20);
    EXPECT_EQ(simCollision_TraceThroughPortals(w, {50, 50, 40}, A, {1, 0, 0}, 0, 140, nullptr, nullptr), 1);
    EXPECT_EQ(simCollision_TraceThroughPortals(w, {50, 50, 40}, A, {1, 0, 0}, 0, 160, nullptr, nullptr), 0);
    GameSurface* wallB = SurfaceAt(B, {-1, 0, 0}, {200, 50, 40});
    EXPECT_EQ(simCollision_TraceThroughPortals(w, {50, 50, 40}, A, {1, 0, 0}, 0, 160, nullptr, wallB), 1);
    EXPECT_EQ(simCollision_TraceThroughPortals(w, {50, 50, 90}, A, {1, 0, 0}, 0, 140, nullptr, nullptr), 0);
}

TEST_F(SimCollisionTest, FacingSurfacesDrawnThisFrame)
{
    for (uint32_t i = 0; i < A->numSurfaces; ++i) A->aSurfaces[i].drawnFrame = 7;
    SimCollisionHit out[4];
    // Near the floor, looking down at it.
    EXPECT_EQ(simCollision_FacingSurfacesInSphere({50, 50, 5}, {0, 0, -1}, 7, 10, A, 4, out), 1u);
    EXPECT_FLOAT_EQ(out[0].distance, 5.0f);
    // Facing away from it, or another frame.
    EXPECT_EQ(simCollision_FacingSurfacesInSphere({50, 50, 5}, {0, 0, 1}, 7, 10, A, 4, out), 0u);
    EXPECT_EQ(simCollision_FacingSurfacesInSphere({50, 50, 5}, {0, 0, -1}, 8, 10, A, 4, out), 0u);
    // A corner has three, but the room given is one.
    EXPECT_EQ(simCollision_FacingSurfacesInSphere({5, 5, 5}, {-1, -1, -1}, 7, 10, A, 1, out), 1u);
    EXPECT_EQ(simCollision_FacingSurfacesInSphere({5, 5, 5}, {-1, -1, -1}, 7, 0, A, 4, out), 0u);
}

}  // namespace

namespace {

TEST(SimCollisionOracle, SphereQueriesMatchTheBruteForceScan)
{
    SlabWorld w(6, 400, 11);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> x(0.0f, 600.0f), yz(0.0f, 100.0f), r(1.0f, 120.0f);
    for (int i = 0; i < 200; ++i) {
        const Vector3 c = {x(rng), yz(rng), yz(rng)};
        const float radius = r(rng);
        SimCollision q;
        q.Reset();
        q.ThingsInSphere(c, radius, w.SectorOf(c.x));
        std::vector<GameThing*> expect = w.ThingsInSphereOracle(c, radius);
        std::vector<GameThing*> got;
        for (uint32_t k = 0; k < q.numHits; ++k) got.push_back(q.aHits[k].pThing);
        if (expect.size() > SIMCOLLISION_MAX_HITS) {
            // Only the 256 nearest are kept.
            auto dist = [&](GameThing* t) {
                const float dx = t->matrix.pos.x - c.x, dy = t->matrix.pos.y - c.y, dz = t->matrix.pos.z - c.z;
                return std::sqrt(dx * dx + dy * dy + dz * dz);
            };
            std::sort(expect.begin(), expect.end(), [&](GameThing* a, GameThing* b) { return dist(a) < dist(b); });
            expect.resize(SIMCOLLISION_MAX_HITS);
        }
        std::sort(expect.begin(), expect.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expect) << "query " << i;
    }
}

}  // namespace
