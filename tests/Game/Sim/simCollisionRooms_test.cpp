// Off-axis rays and spheres in a level of several rooms, each answered by the
// collision queries and by a brute-force scan of every surface in double
// precision.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simCollision.h"
#include "Render/renderBitmap.h"
#include "Render/renderMaterial.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "math/mathMatrix.h"
#include "support/kilWriter.h"
#include "support/sampleData.h"
#include "support/surfaceOracle.h"

namespace {

// Four rooms of different heights: a hall, a room east of it, one north of
// it, and one east of that, which opens onto both the hall and the north
// room. Two openings cut the hall's north wall.
KilLevel FourRooms()
{
    KilLevel level;
    KilRooms rooms;
    auto room = [&](KilVec3 lo, KilVec3 hi) {
        KilBoxRoom r;
        r.min = lo;
        r.max = hi;
        return rooms.AddRoom(r);
    };
    const int hall = room({0, 0, 0}, {200, 160, 120});
    const int east = room({200, 20, 0}, {320, 140, 90});
    const int north = room({0, 160, 0}, {120, 260, 150});
    const int corner = room({120, 160, 0}, {260, 240, 60});
    rooms.JoinRooms(hall, east, 0, 40, 120, 0, 80);
    rooms.JoinRooms(hall, north, 1, 20, 100, 0, 100);
    rooms.JoinRooms(north, corner, 0, 180, 230, 0, 50);
    rooms.JoinRooms(hall, corner, 1, 140, 190, 10, 40);
    rooms.paths = false;
    EXPECT_TRUE(rooms.Build(level));
    return level;
}

class SimCollisionRoomsTest : public testing::Test {
protected:
    void SetUp() override
    {
        renderBitmap_Startup();
        renderMaterial_Startup();
        level = FourRooms();
        KilFile f = kilWriter_Write(level);
        w = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "levels\\four.kil", 1, 1);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->numSectors, 4u);
    }
    void TearDown() override
    {
        if (w) w->Destroy();
        renderMaterial_Shutdown();
        renderBitmap_Shutdown();
    }

    // A point inside room i, off its walls by at least the inset.
    Vector3 PointIn(uint32_t i, float inset)
    {
        const KilSector& s = level.sectors[i];
        // Bounding planes come as x min, x max, y min, y max, z min, z max.
        float lo[3], hi[3];
        for (int k = 0; k < 3; ++k) {
            lo[k] = s.planes[2 * k].d + inset;
            hi[k] = -s.planes[2 * k + 1].d - inset;
        }
        std::uniform_real_distribution<float> ux(lo[0], hi[0]), uy(lo[1], hi[1]), uz(lo[2], hi[2]);
        return {ux(rng), uy(rng), uz(rng)};
    }
    Vector3 Direction()
    {
        std::normal_distribution<float> g(0.0f, 1.0f);
        for (;;) {
            Vector3 d{g(rng), g(rng), g(rng)};
            const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (len > 1e-3f) return {d.x / len, d.y / len, d.z / len};
        }
    }
    static std::string Describe(const char* what, const Vector3& a, const Vector3& b, float x)
    {
        std::ostringstream os;
        os.precision(9);
        os << what << " (" << a.x << ", " << a.y << ", " << a.z << ") (" << b.x << ", " << b.y << ", " << b.z << ") "
           << x;
        return os.str();
    }

    KilLevel level;
    GameWorld* w = nullptr;
    std::mt19937 rng{20};
};

}  // namespace

TEST_F(SimCollisionRoomsTest, EveryRayReportsTheNearestSurfaceItMeets)
{
    constexpr double MARGIN = 1e-3;
    std::uniform_int_distribution<uint32_t> pick(0, 3);
    std::uniform_real_distribution<float> shortLength(0.0f, 250.0f), chance(0.0f, 1.0f);
    int reachedAnotherRoom = 0, endedShort = 0;
    for (int i = 0; i < 600; ++i) {
        const uint32_t room = pick(rng);
        const Vector3 start = PointIn(room, 0.5f);
        const Vector3 dir = Direction();
        const float length = chance(rng) < 0.3f ? shortLength(rng) : 5000.0f;
        const std::string what = Describe("ray", start, dir, length);

        SimCollision q;
        q.Reset();
        q.flags = SIMCOLLISION_SURFACES;
        q.TraceRay(&w->aSectors[room], start, dir, length);
        const SimCollisionHit* hit = q.PopNearestHit();

        const std::vector<OracleSurfaceHit> truth = surfaceOracle_Ray(*w, start, dir, length, MARGIN);
        double nearest = INFINITY;
        for (const OracleSurfaceHit& h : truth)
            if (h.verdict == OracleVerdict::In) nearest = std::fmin(nearest, h.t);
        if (!hit) {
            EXPECT_EQ(nearest, INFINITY) << what << ": the ray met nothing, yet a surface lies " << nearest << " ahead";
            if (truth.empty()) ++endedShort;
            continue;
        }
        ASSERT_TRUE(hit->flags & SIMCOLLISION_HIT_SURFACE) << what;
        const OracleSurfaceHit* mine = nullptr;
        for (const OracleSurfaceHit& h : truth)
            if (h.pSurface == hit->pSurface) mine = &h;
        ASSERT_NE(mine, nullptr) << what << ": reported a surface the ray does not meet";
        EXPECT_NEAR(hit->distance, mine->t, 1e-3 * (1.0 + mine->t)) << what;
        EXPECT_LE(mine->t, nearest + 1e-3 * (1.0 + nearest)) << what << ": a nearer surface was passed";
        for (int k = 0; k < 3; ++k) EXPECT_NEAR((&hit->point.x)[k], mine->point[k], 1e-2) << what;
        if (hit->pSurface->pGroup->pSector != &w->aSectors[room]) ++reachedAnotherRoom;
    }
    // The table has rays that leave their room and rays that end in the air.
    EXPECT_GT(reachedAnotherRoom, 0);
    EXPECT_GT(endedShort, 0);
}

TEST_F(SimCollisionRoomsTest, EverySphereReportsTheSurfacesItTouches)
{
    constexpr double MARGIN = 1e-3;
    std::uniform_int_distribution<uint32_t> pick(0, 3);
    std::uniform_real_distribution<float> radius(1.0f, 80.0f), chance(0.0f, 1.0f);
    int crossedPortals = 0, checked = 0;
    for (int i = 0; i < 600; ++i) {
        const uint32_t room = pick(rng);
        const float r = radius(rng);
        Vector3 c = PointIn(room, 0.0f);
        // Half the spheres sit close to a wall of their room, within the radius.
        if (chance(rng) < 0.5f) {
            const KilSector& s = level.sectors[room];
            const int plane = static_cast<int>(chance(rng) * 6) % 6;
            const KilPlane& p = s.planes[plane];
            const float off = chance(rng) * r;
            float* axis = p.nx != 0 ? &c.x : p.ny != 0 ? &c.y : &c.z;
            const float sign = p.nx + p.ny + p.nz;
            *axis = sign * (p.d + off);
        }
        bool marginal = false;
        const std::vector<bool> reached = surfaceOracle_SphereSectors(*w, room, c, r, MARGIN, &marginal);
        if (marginal) continue;  // a portal on the edge of the rule either way
        const std::string what = Describe("sphere", c, c, r);

        SimCollision q;
        q.Reset();
        q.SurfacesInSphere(c, r, &w->aSectors[room]);
        ASSERT_LT(q.numHits, SIMCOLLISION_MAX_HITS) << what;
        const std::vector<OracleSurfaceHit> truth = surfaceOracle_Sphere(*w, reached, c, r, MARGIN);
        for (const OracleSurfaceHit& t : truth) {
            const SimCollisionHit* found = nullptr;
            for (uint32_t k = 0; k < q.numHits; ++k)
                if (q.aHits[k].pSurface == t.pSurface) found = &q.aHits[k];
            if (t.verdict == OracleVerdict::In) {
                EXPECT_NE(found, nullptr) << what << ": missed a surface";
            }
            if (!found) continue;
            EXPECT_NEAR(found->distance, t.t, 1e-3) << what;
            for (int k = 0; k < 3; ++k) EXPECT_NEAR((&found->point.x)[k], t.point[k], 1e-2) << what;
        }
        for (uint32_t k = 0; k < q.numHits; ++k) {
            bool known = false;
            for (const OracleSurfaceHit& t : truth) known = known || t.pSurface == q.aHits[k].pSurface;
            EXPECT_TRUE(known) << what << ": reported a surface the sphere does not touch";
            if (q.aHits[k].pSurface->pGroup->pSector != &w->aSectors[room]) ++crossedPortals;
        }
        ++checked;
    }
    EXPECT_GT(checked, 500);
    EXPECT_GT(crossedPortals, 0);
}

namespace {

// The sample tree's first level, as the build made it from its source.
class SampleLevelTest : public testing::Test {
protected:
    void SetUp() override
    {
        const std::vector<uint8_t> bytes = sampleData_Read("Levels/level01.kil");
        ASSERT_FALSE(bytes.empty());
        renderBitmap_Startup();
        renderMaterial_Startup();
        stdDebug_nAssertions = 0;
        w = gameWorld_LoadFromMemory(bytes.data(), bytes.size(), "level01.kil", 1, 1);
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override
    {
        if (w) w->Destroy();
        renderMaterial_Shutdown();
        renderBitmap_Shutdown();
        stdClock = StdClock{};
    }
    GameWorld* w = nullptr;
};

}  // namespace

TEST_F(SampleLevelTest, ItsWallsStopAPickRay)
{
    // A fan of rays from a standing eye in the hall: every one ends on a
    // surface inside the level, none runs on past the walls.
    const Vector3 eye{128, 48, 60};
    GameSector* hall = w->FindSectorOfPoint(eye);
    ASSERT_NE(hall, nullptr);
    for (int yaw = 0; yaw < 360; yaw += 7) {
        for (int pitch = -80; pitch <= 80; pitch += 20) {
            const float cy = std::cos(yaw * 0.0174533f), sy = std::sin(yaw * 0.0174533f);
            const float cp = std::cos(pitch * 0.0174533f), sp = std::sin(pitch * 0.0174533f);
            const Vector3 dir{cp * cy, cp * sy, sp};
            Vector3 at;
            GameSurface* s = simCollision_CastRay(hall, eye, dir, 3.4e38f, &at);
            ASSERT_NE(s, nullptr) << "yaw " << yaw << " pitch " << pitch;
            // The point lies on the surface's plane, within the level.
            const GamePlane& pl = s->pGroup->pSector->aSurfacePlanes[s->planeIndex];
            EXPECT_NEAR(pl.nx * at.x + pl.ny * at.y + pl.nz * at.z - pl.d, 0.0f, 1e-2f);
            Vector3 inside{at.x - dir.x * 0.5f, at.y - dir.y * 0.5f, at.z - dir.z * 0.5f};
            EXPECT_NE(w->FindSectorOfPoint(inside), nullptr) << "yaw " << yaw << " pitch " << pitch;
        }
    }
}

TEST_F(SampleLevelTest, ItsRoomsHoldTheThirdPersonCamera)
{
    // Where the party starts and where the cellar's townsman stands: the
    // look point above each is inside a room, and the orbit behind it has
    // room before a wall or the ceiling pulls it in.
    const Vector3 feet[] = {{128, 48, 0}, {112, 48, 0}, {200, 128, 0}, {400, 128, 0}};
    for (const Vector3& p : feet) {
        for (float yaw : {0.0f, 90.0f, 180.0f, 270.0f}) {
            GameThing t;
            mathMatrix_FromAnglesPos(&t.matrix, Angles3{0, 0, yaw}, p);
            t.pSector = w->FindSectorOfPoint(p);
            t.pWorld = w;
            ASSERT_NE(t.pSector, nullptr);
            auto cam = std::make_unique<SimCamera>();
            cam->SetTarget(&t);
            cam->angles = Angles3{330.0f, 0.0f, yaw};
            stdClock.realDeltaSec = 0.03f;
            stdClock.realDelta = 30;
            for (int frame = 0; frame < 20; ++frame) cam->UpdateThirdPerson();
            const std::string what = "at " + std::to_string(p.x) + ", " + std::to_string(p.y) + " yaw " +
                                     std::to_string(yaw);
            EXPECT_NE(w->FindSectorOfPoint(cam->lookPoint), nullptr) << what;
            EXPECT_GT(cam->distance, 30.0f) << what;
            EXPECT_NE(w->FindSectorOfPoint(cam->position), nullptr) << what;
        }
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// Floors under points of rooms whose ceilings come lower than the look from
// 50 above the point (a crawlway 40 high, a room 60 high beside a tall hall),
// in a level turned about the vertical by an odd angle: every point finds the
// floor a straight look down from it meets first, by a scan of every surface.
TEST(SimFloorTest, PointsUnderALowCeilingFindTheFloorBelowThem)
{
    renderBitmap_Startup();
    renderMaterial_Startup();
    struct Room {
        KilVec3 lo, hi;
    };
    const Room plan[] = {{{0, 0, 0}, {200, 160, 120}}, {{200, 40, 0}, {320, 120, 40}}, {{0, 160, 0}, {160, 260, 60}}};
    KilLevel level;
    KilRooms rooms;
    for (const Room& r : plan) {
        KilBoxRoom b;
        b.min = r.lo;
        b.max = r.hi;
        rooms.AddRoom(b);
    }
    rooms.JoinRooms(0, 1, 0, 50, 110, 0, 38);
    rooms.JoinRooms(0, 2, 1, 20, 100, 0, 55);
    rooms.paths = false;
    ASSERT_TRUE(rooms.Build(level));
    const double a = 0.4137, ca = std::cos(a), sa = std::sin(a);
    const double R[3][3] = {{ca, -sa, 0}, {sa, ca, 0}, {0, 0, 1}};
    kilWriter_Turn(level, R);
    KilFile f = kilWriter_Write(level);
    GameWorld* w = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "levels\\low.kil", 1, 1);
    ASSERT_NE(w, nullptr);
    stdDebug_nAssertions = 0;
    std::mt19937 rng(44);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    int underLowCeiling = 0;
    for (int n = 0; n < 600; ++n) {
        const uint32_t room = n % 3;
        const Room& r = plan[room];
        const float x = r.lo[0] + 0.5f + u(rng) * (r.hi[0] - r.lo[0] - 1.0f);
        const float y = r.lo[1] + 0.5f + u(rng) * (r.hi[1] - r.lo[1] - 1.0f);
        const float z = n % 7 == 0 ? 0.0f : u(rng) * std::min(45.0f, r.hi[2] - 1.0f);
        const Vector3 p = {float(R[0][0] * x + R[0][1] * y), float(R[1][0] * x + R[1][1] * y), z};
        std::ostringstream os;
        os << "room " << room << " at (" << p.x << ", " << p.y << ", " << p.z << ")";
        const std::string what = os.str();
        if (!w->FindSectorOfPoint({p.x, p.y, p.z + 50.0f})) ++underLowCeiling;
        GameThing thing;
        thing.pSector = &w->aSectors[room];
        thing.collide = 0;
        const GameSurface* floor = thing.FindFloor(p);
        // The first surface a look straight down from just above the point meets.
        const std::vector<OracleSurfaceHit> truth = surfaceOracle_Ray(*w, {p.x, p.y, p.z + 0.01f}, {0, 0, -1}, 90, 1e-3);
        const OracleSurfaceHit* first = nullptr;
        for (const OracleSurfaceHit& h : truth)
            if (h.verdict == OracleVerdict::In && (!first || h.t < first->t)) first = &h;
        ASSERT_NE(first, nullptr) << what;
        EXPECT_EQ(floor, first->pSurface) << what;
    }
    // Many of the points stand under a ceiling lower than 50 above them.
    EXPECT_GT(underLowCeiling, 100);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    w->Destroy();
    renderMaterial_Shutdown();
    renderBitmap_Shutdown();
}
