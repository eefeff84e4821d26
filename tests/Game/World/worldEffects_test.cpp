// Decals, light blobs, the walk-target marker and twinkles.
#include "Game/World/worldEffects.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/World/worldRender.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "Render/renderOptions.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "math/mathMatrix.h"
#include "support/kilWriter.h"
#include "support/recordDriverControl.h"

namespace {

class WorldEffectsTest : public testing::Test {
protected:
    void SetUp() override
    {
        savedOptions = renderOptions;
        renderOptions.detailFlags = 0;
        renderOptions.maxDecals = 500;
        KilLevel level;
        KilRooms rooms;
        rooms.AddRoom(KilBoxRoom{});  // 0..100 on every axis, floor at z = 0
        ASSERT_TRUE(rooms.Build(level));
        KilFile f = kilWriter_Write(level);
        world = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "room.kil", 1, 0);
        ASSERT_NE(world, nullptr);
        stdClock.gameTime = 1000;
    }
    void TearDown() override
    {
        worldEffects_ClearDecals();
        worldEffects_ClearWalkTarget();
        if (world) world->Destroy();
        renderOptions = savedOptions;
        stdClock.gameTime = 0;
        stdClock.gameDeltaSec = 0;
        stdClock.realDeltaSec = 0;
    }
    GameSector* Room() { return &world->aSectors[0]; }
    int Floor(const Vector3& at, float size, uint32_t lifetime = 20000)
    {
        return worldEffects_AddDecal(Room(), Vector3{0, 0, 1}, at, 0.0f, size, lifetime, &mat);
    }
    static std::vector<WorldDecal*> Live()
    {
        std::vector<WorldDecal*> out;
        for (WorldDecal& d : worldEffects_aDecals)
            if (d.link.word0) out.push_back(&d);
        return out;
    }

    RenderOptions savedOptions{};
    GameWorld* world = nullptr;
    RenderMaterial mat;
};

}  // namespace

TEST_F(WorldEffectsTest, DecalOnTheFloorIsClippedToIt)
{
    EXPECT_EQ(Floor({50, 50, 0}, 10), 1);
    std::vector<WorldDecal*> live = Live();
    ASSERT_EQ(live.size(), 1u);  // only the floor is within reach
    WorldDecal& d = *live[0];
    EXPECT_EQ(d.numVertices, 4u);
    for (uint32_t i = 0; i < d.numVertices; ++i) {
        EXPECT_NEAR(d.aVertices[i * 3 + 2], 0.2f, 1e-4f);  // lifted off the floor
        EXPECT_NEAR(std::abs(d.aVertices[i * 3] - 50.0f), 5.0f, 1e-3f);
    }
    EXPECT_EQ(mat.refCount, 2u);
    EXPECT_EQ(d.link.pSurface->pGroup->pDecals, &d.link);

    // In a corner the square reaches the floor and both walls: three records,
    // each clipped to its own surface.
    worldEffects_ClearDecals();
    EXPECT_EQ(mat.refCount, 1u);  // freed decals give their material back
    EXPECT_EQ(worldEffects_AddDecal(Room(), Vector3{0.57735f, 0.57735f, 0.57735f}, {2, 2, 2}, 0, 6, 20000, &mat), 1);
    live = Live();
    EXPECT_EQ(live.size(), 3u);
    for (WorldDecal* w : live) {
        EXPECT_GE(w->numVertices, 3u);
        for (uint32_t i = 0; i < w->numVertices * 3; ++i) EXPECT_GE(w->aVertices[i], -1e-3f);
    }

    // Nothing near, or decals off: nothing made.
    worldEffects_ClearDecals();
    EXPECT_EQ(worldEffects_AddDecal(Room(), Vector3{0, 0, 1}, {50, 50, 50}, 0, 4, 1000, &mat), 0);
    renderOptions.maxDecals = 0;
    EXPECT_EQ(Floor({50, 50, 0}, 10), 0);
    EXPECT_TRUE(Live().empty());
}

TEST_F(WorldEffectsTest, FullTableReusesSlotZero)
{
    renderOptions.maxDecals = 4;
    for (int i = 0; i < 4; ++i) ASSERT_EQ(Floor({20.0f + 15 * i, 50, 0}, 4), 1);
    EXPECT_EQ(Floor({50, 80, 0}, 4), 1);
    EXPECT_EQ(Live().size(), 4u);
    // Slot 0 holds the newest, and the group's list holds exactly four.
    float y = 0;
    for (uint32_t i = 0; i < worldEffects_aDecals[0].numVertices; ++i) y += worldEffects_aDecals[0].aVertices[i * 3 + 1];
    EXPECT_NEAR(y / worldEffects_aDecals[0].numVertices, 80.0f, 1e-3f);
    int listed = 0;
    for (GameSurfaceDecal* d = Room()->aGroups[0].pDecals; d; d = d->pNext) ++listed;
    EXPECT_EQ(listed, 4);

    // Lowering the limit afterwards must not strand decals past it.
    renderOptions.maxDecals = 1;
    worldEffects_ClearDecals();
    EXPECT_TRUE(Live().empty());
    EXPECT_EQ(Room()->aGroups[0].pDecals, nullptr);
}

TEST_F(WorldEffectsTest, DecalFadesOverItsLastTwoSeconds)
{
    ASSERT_EQ(Floor({50, 50, 0}, 10, 20000), 1);
    WorldDecal& d = *Live()[0];
    for (int s = 0; s < 18; ++s) worldEffects_UpdateDecals(1.0f);
    EXPECT_NEAR(d.color[0], 255.0f, 1.0f);
    worldEffects_UpdateDecals(1.0f);  // 1 s left
    EXPECT_NEAR(d.color[0], 127.5f, 1.0f);
    EXPECT_EQ(d.color[3], 255.0f);
    worldEffects_UpdateDecals(1.01f);
    EXPECT_TRUE(Live().empty());
    EXPECT_EQ(Room()->aGroups[0].pDecals, nullptr);
    EXPECT_EQ(mat.refCount, 1u);

    // A decal without a lifetime goes at once rather than dividing by zero.
    ASSERT_EQ(Floor({50, 50, 0}, 10, 0), 1);
    worldEffects_UpdateDecals(0.03f);
    EXPECT_TRUE(Live().empty());
}

TEST_F(WorldEffectsTest, ClipKeepsTheInsideWhicheverWayThePolygonTurns)
{
    const Vector3 ccw[4] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    const Vector3 cw[4] = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};
    for (const Vector3* poly : {ccw, cw}) {
        Vector3 v[64] = {{-5, 0, 5}, {5, 0, 5}, {5, 0, 15}, {-5, 0, 15}};
        Vector2 uv[64] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        ASSERT_EQ(worldEffects_ClipPolygon(v, uv, 4, poly, 4), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_GE(v[i].x, -1e-4f);
            EXPECT_LE(v[i].z, 10.0001f);
            // Texture coordinates follow the cut: u = (x + 5) / 10.
            EXPECT_NEAR(uv[i].x, (v[i].x + 5) / 10, 1e-4f);
        }
        Vector3 outside[64] = {{20, 0, 20}, {30, 0, 20}, {30, 0, 30}};
        Vector2 ouv[64] = {};
        EXPECT_EQ(worldEffects_ClipPolygon(outside, ouv, 3, poly, 4), 0u);
    }
}

TEST_F(WorldEffectsTest, WalkTargetShrinksWithinASecondOfRealTime)
{
    RecordDriverControl driver;
    ASSERT_TRUE(driver.Open());
    ASSERT_EQ(renderMain_LoadDll(RecordDriverControl::Path().c_str()), 1);
    GameSurface* floor = nullptr;
    for (uint32_t i = 0; i < Room()->numSurfaces; ++i)
        if (worldEffects_SurfaceNormal(&Room()->aSurfaces[i]).z > 0.5f) floor = &Room()->aSurfaces[i];
    ASSERT_NE(floor, nullptr);
    worldEffects_SetWalkTarget({50, 50, 0.5f}, floor);
    stdClock.gamePaused = 1;  // real time runs on under a pause
    int faces = 0;
    for (int frame = 0; frame < 40; ++frame) {
        stdClock.realDeltaSec = 0.03f;
        driver.Reset();
        worldEffects_Draw(nullptr, world);
        faces += static_cast<int>(driver.CallsStartingWith("funcDraw_Face 4").size());
    }
    stdClock.gamePaused = 0;
    EXPECT_EQ(faces, 33);  // frame 34 reaches an age of a full second
    EXPECT_EQ(worldEffects_walkTarget.bActive, 0u);
    worldEffects_SetWalkTarget({50, 50, 0}, nullptr);  // no surface: stays hidden
    EXPECT_EQ(worldEffects_walkTarget.bActive, 0u);
}

TEST_F(WorldEffectsTest, TheWalkTargetGoesWithTheWorldItStandsIn)
{
    GameSurface* floor = &Room()->aSurfaces[0];
    worldEffects_SetWalkTarget({50, 50, 0.5f}, floor);
    // Another world going leaves the marker alone; its own world takes it.
    KilLevel level;
    KilRooms rooms;
    rooms.AddRoom(KilBoxRoom{});
    ASSERT_TRUE(rooms.Build(level));
    KilFile f = kilWriter_Write(level);
    GameWorld* other = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "other.kil", 1, 0);
    ASSERT_NE(other, nullptr);
    other->Destroy();
    EXPECT_EQ(worldEffects_walkTarget.pSurface, floor);
    EXPECT_EQ(worldEffects_walkTarget.bActive, 1u);
    world->Destroy();
    world = nullptr;
    EXPECT_EQ(worldEffects_walkTarget.pSurface, nullptr);
    EXPECT_EQ(worldEffects_walkTarget.bActive, 0u);
}

TEST_F(WorldEffectsTest, TwinklesComeEveryFiveSecondsForHalfASecond)
{
    stdClock.gameTime = 0;
    worldEffects_ResetTwinkle();
    uint32_t onMs = 0, firstOn = 0;
    float peak = 0;
    for (uint32_t t = 0; t <= 11000; t += 10) {
        worldEffects_UpdateTwinkle(t);
        if (worldEffects_twinkle.bOn) {
            if (!firstOn) firstOn = t;
            onMs += 10;
            peak = std::max(peak, worldEffects_twinkle.value);
        }
    }
    EXPECT_EQ(firstOn, 5000u);
    EXPECT_NEAR(static_cast<float>(onMs), 1000.0f, 30.0f);  // at 5 s and at 10 s
    EXPECT_NEAR(peak, 1.0f, 1e-3f);
}

TEST_F(WorldEffectsTest, OnlyLightsAboveFiftyThrowBlobs)
{
    uint32_t savedFrame = renderMain_frameNum;
    renderMain_frameNum = 9;
    Room()->lastDrawnFrame = 9;
    GameThing lamp;
    lamp.flags = THING_FLAG_LIGHTON;
    lamp.pSector = Room();
    lamp.pDynamicLight = new GameDynamicLight;
    RenderLight& l = lamp.pDynamicLight->light;
    l.position[0] = 50;
    l.position[1] = 50;
    l.position[2] = 5;
    Room()->pThings = &lamp;
    GameVisibleSectors vis{};
    vis.numSectors = 1;
    vis.aSectors[0].pSector = Room();
    l.baseIntensity = 50.0f;
    worldEffects_UpdateLightBlobs(&vis);
    EXPECT_EQ(worldEffects_numBlobs, 0u);
    l.baseIntensity = 60.0f;  // reaches 10 units: the floor only
    worldEffects_UpdateLightBlobs(&vis);
    ASSERT_EQ(worldEffects_numBlobs, 1u);
    EXPECT_NEAR(worldEffects_aBlobs[0].distance, 5.0f, 1e-3f);
    EXPECT_EQ(worldEffects_aBlobs[0].node.pSurface->pGroup->pFrameList, &worldEffects_aBlobs[0].node);
    renderOptions.detailFlags = RENDER_DETAIL_NOLIGHTBLOBS;
    worldEffects_UpdateLightBlobs(&vis);
    EXPECT_EQ(worldEffects_numBlobs, 0u);
    Room()->pThings = nullptr;
    lamp.ClearDynamicLight();
    renderMain_frameNum = savedFrame;
}

namespace {

// Which side of the convex polygon's edges (x, z) lies on, in double: +1
// inside by more than the margin, -1 outside by more, 0 near an edge.
int Inside(const std::vector<std::array<double, 2>>& poly, double x, double z, double margin)
{
    double area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const auto& a = poly[i];
        const auto& b = poly[(i + 1) % poly.size()];
        area += a[0] * b[1] - b[0] * a[1];
    }
    const double turn = area > 0 ? 1 : -1;
    double least = 1e300;
    for (size_t i = 0; i < poly.size(); ++i) {
        const auto& a = poly[i];
        const auto& b = poly[(i + 1) % poly.size()];
        const double ex = b[0] - a[0], ez = b[1] - a[1];
        if (ex == 0 && ez == 0) continue;  // a corner given twice
        const double d = turn * (ex * (z - a[1]) - ez * (x - a[0])) / std::sqrt(ex * ex + ez * ez);
        least = std::min(least, d);
    }
    return least > margin ? 1 : (least < -margin ? -1 : 0);
}

}  // namespace

// A square turned and placed anywhere, clipped against convex polygons of 3
// to 12 corners wound either way: a point well inside both is inside the
// result, a point well outside either is outside it, and every corner of the
// result carries the texture coordinates the square's own mapping gives it.
TEST(WorldEffectsClipTest, ClippedSquaresMatchTheirOverlapPointByPoint)
{
    std::mt19937 rng(1220);
    std::uniform_real_distribution<double> u(-1, 1);
    int partial = 0, empty = 0;
    for (int c = 0; c < 60; ++c) {
        SCOPED_TRACE(testing::Message() << "case " << c);
        const int n = 3 + c % 10;
        const double r = 20 + 15 * u(rng), phase = 3.14159 * u(rng), cx = 10 * u(rng), cz = 10 * u(rng);
        std::vector<std::array<double, 2>> poly;
        std::vector<Vector3> polyF;
        for (int i = 0; i < n; ++i) {
            // Corners at uneven angles keep it convex and irregular.
            const double ang = phase + (c % 2 ? 1 : -1) * 6.2831853 * (i + 0.3 * (u(rng) + 1) * 0.5) / n;
            poly.push_back({cx + r * std::cos(ang), cz + 0.7 * r * std::sin(ang)});
            polyF.push_back({float(poly.back()[0]), 1.0f, float(poly.back()[1])});
        }
        const double side = 5 + 40 * (u(rng) + 1), turn = 3.14159 * u(rng);
        const double ox = 15 * u(rng) - 10, oz = 15 * u(rng) - 10;
        const double ax = std::cos(turn) * side, az = std::sin(turn) * side;  // along u
        const double bx = -std::sin(turn) * side, bz = std::cos(turn) * side;  // along v
        Vector3 v[WORLDEFFECTS_DECAL_MAXVERTS];
        Vector2 uv[WORLDEFFECTS_DECAL_MAXVERTS];
        const double corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        std::vector<std::array<double, 2>> square;
        for (int i = 0; i < 4; ++i) {
            const double x = ox + corner[i][0] * ax + corner[i][1] * bx;
            const double z = oz + corner[i][0] * az + corner[i][1] * bz;
            square.push_back({x, z});
            v[i] = {float(x), 1.0f, float(z)};
            uv[i] = {float(corner[i][0]), float(corner[i][1])};
        }
        const uint32_t count = worldEffects_ClipPolygon(v, uv, 4, polyF.data(), uint32_t(n));
        std::vector<std::array<double, 2>> result;
        for (uint32_t i = 0; i < count; ++i) result.push_back({v[i].x, v[i].z});
        for (uint32_t i = 0; i < count; ++i) {
            // The square's mapping: (p - o) = u a + v b.
            const double px = v[i].x - ox, pz = v[i].z - oz;
            const double det = ax * bz - az * bx;
            EXPECT_NEAR(uv[i].x, (px * bz - pz * bx) / det, 1e-3);
            EXPECT_NEAR(uv[i].y, (ax * pz - az * px) / det, 1e-3);
        }
        int both = 0;
        for (double x = -60; x <= 60; x += 2) {
            for (double z = -60; z <= 60; z += 2) {
                const int inPoly = Inside(poly, x, z, 1e-2), inSquare = Inside(square, x, z, 1e-2);
                if (inPoly == 0 || inSquare == 0) continue;
                const bool expected = inPoly > 0 && inSquare > 0;
                both += expected;
                if (count < 3) {
                    ASSERT_FALSE(expected) << x << ", " << z;
                    continue;
                }
                const int got = Inside(result, x, z, 0);
                if (expected) ASSERT_GE(got, 0) << x << ", " << z;
                else ASSERT_LE(got, 0) << x << ", " << z;
            }
        }
        if (count >= 3 && both) ++partial;
        if (count < 3) ++empty;
    }
    EXPECT_GT(partial, 25);
    EXPECT_GT(empty, 5);
}

namespace {

using Dv = std::array<double, 3>;
Dv DSub(Dv a, Dv b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double DDot(Dv a, Dv b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Dv DCross(Dv a, Dv b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
Dv DScale(Dv a, double k) { return {a[0] * k, a[1] * k, a[2] * k}; }
Dv DAdd(Dv a, Dv b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
double DLen(Dv a) { return std::sqrt(DDot(a, a)); }

}  // namespace

// Decals laid at any angle on the walls of a room that is itself turned off
// every axis: each record lies 0.2 above its surface, within it, and is the
// square of the decal (side size, centred on the position, across the
// normal, turned by the rotation) flattened onto the surface and cut to its
// polygon. The square is recovered from the record's texture coordinates
// and checked, then every sample point of the surface is tried against it.
TEST(WorldEffectsClipTest, DecalsOnTurnedSurfacesAreTheirSquareFlattenedAndCut)
{
    struct Restore {
        RenderOptions options = renderOptions;
        ~Restore()
        {
            worldEffects_ClearDecals();
            renderOptions = options;
        }
    } restore;
    renderOptions.detailFlags = 0;
    renderOptions.maxDecals = 500;
    std::mt19937 rng(153);
    std::uniform_real_distribution<double> u(-1, 1);
    int checked = 0, cut = 0;
    for (int c = 0; c < 24; ++c) {
        SCOPED_TRACE(testing::Message() << "case " << c);
        RenderMaterial mat;  // outlives the decals that hold it
        // A random rotation (from a unit quaternion).
        double q[4] = {u(rng), u(rng), u(rng), u(rng)};
        const double ql = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        for (double& x : q) x /= ql;
        const double w = q[0], x = q[1], y = q[2], z = q[3];
        const double R[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                                {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                                {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
        KilLevel level;
        KilRooms rooms;
        rooms.paths = false;
        rooms.AddRoom(KilBoxRoom{});
        ASSERT_TRUE(rooms.Build(level));
        kilWriter_Turn(level, R);
        KilFile f = kilWriter_Write(level);
        std::unique_ptr<GameWorld, void (*)(GameWorld*)> world(
            gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "turned.kil", 1, 0), [](GameWorld* w) {
                worldEffects_ClearDecals();
                w->Destroy();
            });
        ASSERT_NE(world, nullptr);
        GameSector* room = &world->aSectors[0];
        // A point on one wall, near its edge now and then; a normal up to
        // about 35 degrees off the wall's.
        const GameSurface& target = room->aSurfaces[c % room->numSurfaces];
        const GamePlane& tp = room->aSurfacePlanes[target.planeIndex];
        const Dv tn{tp.nx, tp.ny, tp.nz};
        // Every other decal goes near a corner, where it spreads over three surfaces.
        auto along = [&]() { return c % 2 == 0 ? (u(rng) < 0 ? 4.0 : 96.0) : 50 + 30 * u(rng); };
        const Dv local{along(), along(), along()};
        Dv onWall{R[0][0] * local[0] + R[0][1] * local[1] + R[0][2] * local[2],
                  R[1][0] * local[0] + R[1][1] * local[1] + R[1][2] * local[2],
                  R[2][0] * local[0] + R[2][1] * local[1] + R[2][2] * local[2]};
        onWall = DSub(onWall, DScale(tn, DDot(tn, onWall) - tp.d));
        Dv N = DAdd(tn, Dv{0.35 * u(rng), 0.35 * u(rng), 0.35 * u(rng)});
        N = DScale(N, 1 / DLen(N));
        const double size = 6 + 10 * (u(rng) + 1), rotation = 180 * u(rng);
        ASSERT_EQ(worldEffects_AddDecal(room, Vector3{float(N[0]), float(N[1]), float(N[2])},
                                        Vector3{float(onWall[0]), float(onWall[1]), float(onWall[2])}, float(rotation),
                                        float(size), 20000, &mat),
                  1);
        Matrix34 frame;
        mathMatrix_FromDirection(&frame, Vector3{float(N[0]), float(N[1]), float(N[2])});
        const Dv frameX{frame.x.x, frame.x.y, frame.x.z};
        bool onTarget = false;
        for (WorldDecal& d : worldEffects_aDecals) {
            if (!d.link.word0) continue;
            const GameSurface* s = d.link.pSurface;
            onTarget |= s == &target;
            const GamePlane& sp = room->aSurfacePlanes[s->planeIndex];
            const Dv n{sp.nx, sp.ny, sp.nz};
            std::vector<Dv> poly;
            for (uint32_t i = 0; i < s->numVertices; ++i) {
                const Vector3& v = room->aVertices[s->pVertexRecords[i].vertexIndex];
                poly.push_back({v.x, v.y, v.z});
            }
            // Inside a convex polygon of the plane, by more than the margin (+1), outside (-1), near (0).
            auto side = [&n](const std::vector<Dv>& pg, Dv p, double margin) {
                // Either winding: the turn of the polygon about n decides.
                Dv area{0, 0, 0};
                for (size_t i = 0; i < pg.size(); ++i) area = DAdd(area, DCross(pg[i], pg[(i + 1) % pg.size()]));
                const double turn = DDot(area, n) < 0 ? -1 : 1;
                double least = 1e300;
                for (size_t i = 0; i < pg.size(); ++i) {
                    const Dv e = DSub(pg[(i + 1) % pg.size()], pg[i]);
                    if (DLen(e) == 0) continue;
                    least = std::min(least, turn * DDot(DCross(e, DSub(p, pg[i])), n) / DLen(e));
                }
                return least > margin ? 1 : (least < -margin ? -1 : 0);
            };
            std::vector<Dv> verts;
            for (uint32_t i = 0; i < d.numVertices; ++i) {
                const Dv v{d.aVertices[i * 3], d.aVertices[i * 3 + 1], d.aVertices[i * 3 + 2]};
                EXPECT_NEAR(DDot(n, v) - sp.d, 0.2, 1e-3);
                const Dv flat = DSub(v, DScale(n, 0.2));
                EXPECT_GE(side(poly, flat, 1e-3), 0);
                verts.push_back(flat);
            }
            if (std::fabs(DDot(n, N)) < 0.5 || d.numVertices < 3) continue;
            // The flattened square's mapping from three corners of the record.
            const Dv p0 = verts[0];
            const double u0 = d.aUVs[0], v0 = d.aUVs[1];
            size_t i1 = 1, i2 = 2;
            double best = 0;
            for (size_t a = 1; a < verts.size(); ++a)
                for (size_t b = a + 1; b < verts.size(); ++b) {
                    const double det = (d.aUVs[a * 2] - u0) * (d.aUVs[b * 2 + 1] - v0) -
                                       (d.aUVs[b * 2] - u0) * (d.aUVs[a * 2 + 1] - v0);
                    if (std::fabs(det) > std::fabs(best)) {
                        best = det;
                        i1 = a;
                        i2 = b;
                    }
                }
            if (std::fabs(best) < 0.02) continue;  // a sliver: too little to fit
            const double du1 = d.aUVs[i1 * 2] - u0, dv1 = d.aUVs[i1 * 2 + 1] - v0;
            const double du2 = d.aUVs[i2 * 2] - u0, dv2 = d.aUVs[i2 * 2 + 1] - v0;
            const Dv e1 = DSub(verts[i1], p0), e2 = DSub(verts[i2], p0);
            const Dv dPdu = DScale(DSub(DScale(e1, dv2), DScale(e2, dv1)), 1 / best);
            const Dv dPdv = DScale(DSub(DScale(e2, du1), DScale(e1, du2)), 1 / best);
            const Dv origin = DSub(p0, DAdd(DScale(dPdu, u0), DScale(dPdv, v0)));
            // Every corner follows that one mapping.
            for (size_t i = 0; i < verts.size(); ++i) {
                const Dv at = DAdd(origin, DAdd(DScale(dPdu, d.aUVs[i * 2]), DScale(dPdv, d.aUVs[i * 2 + 1])));
                EXPECT_LT(DLen(DSub(at, verts[i])), 2e-2);
            }
            // Lifted back off the surface along it, the square's sides are
            // across N, at right angles and size long, and it is centred on
            // the position's foot on the surface.
            auto lift = [&](Dv t) { return DAdd(t, DScale(n, -DDot(t, N) / DDot(n, N))); };
            const Dv a = lift(dPdu), b = lift(dPdv);
            EXPECT_NEAR(DLen(a), size, 2e-2 * size);
            EXPECT_NEAR(DLen(b), size, 2e-2 * size);
            EXPECT_NEAR(DDot(a, b) / (size * size), 0, 2e-3);
            const Dv centre = DAdd(origin, DAdd(DScale(dPdu, 0.5), DScale(dPdv, 0.5)));
            const Dv foot = DSub(onWall, DScale(n, DDot(n, onWall) - sp.d));
            EXPECT_LT(DLen(DSub(centre, foot)), 2e-2);
            // The turn: the side of the square that runs with u, against the
            // frame's own x axis across N, makes the rotation's angle.
            const double cosTurn = std::fabs(DDot(DScale(a, 1 / DLen(a)), frameX));
            const double cosX = std::fabs(DDot(DScale(b, 1 / DLen(b)), frameX));
            const double rad = rotation * 3.14159265358979 / 180;
            EXPECT_NEAR(cosTurn, std::fabs(std::cos(rad)), 2e-2);
            EXPECT_NEAR(cosX, std::fabs(std::sin(rad)), 2e-2);
            // Point by point over the surface.
            const Dv ax = DScale(DSub(poly[1], poly[0]), 1 / DLen(DSub(poly[1], poly[0])));
            const Dv ay = DCross(n, ax);
            const double duv = DDot(dPdu, dPdu) * DDot(dPdv, dPdv) - DDot(dPdu, dPdv) * DDot(dPdu, dPdv);
            for (double sx = -120; sx <= 120; sx += 3) {
                for (double sy = -120; sy <= 120; sy += 3) {
                    const Dv p = DAdd(foot, DAdd(DScale(ax, sx), DScale(ay, sy)));
                    const int inSurface = side(poly, p, 0.05);
                    const Dv rel = DSub(p, origin);
                    const double pu = (DDot(rel, dPdu) * DDot(dPdv, dPdv) - DDot(rel, dPdv) * DDot(dPdu, dPdv)) / duv;
                    const double pv = (DDot(rel, dPdv) * DDot(dPdu, dPdu) - DDot(rel, dPdu) * DDot(dPdu, dPdv)) / duv;
                    const double mu = 0.05 / size;
                    const int inSquare = (pu > mu && pu < 1 - mu && pv > mu && pv < 1 - mu)
                                             ? 1
                                             : ((pu < -mu || pu > 1 + mu || pv < -mu || pv > 1 + mu) ? -1 : 0);
                    if (!inSurface || !inSquare) continue;
                    const int inDecal = side(verts, p, 0);
                    if (inSurface > 0 && inSquare > 0) ASSERT_GE(inDecal, 0) << sx << ", " << sy;
                    else ASSERT_LE(inDecal, 0) << sx << ", " << sy;
                }
            }
            ++checked;
            cut += d.numVertices != 4;
        }
        EXPECT_TRUE(onTarget);
    }
    EXPECT_GT(checked, 15);
    EXPECT_GT(cut, 3);
}

// What a frame gathered names things of the world the shutdown ended: a start
// after it holds none of it, so a draw before its first update draws nothing
// of the world before.
TEST_F(WorldEffectsTest, AStartAfterAShutdownHoldsNoHaloTwinkleNorSkyOfTheFrameBefore)
{
    ASSERT_EQ(worldEffects_Startup(), 1);
    worldEffects_numHalos = 1;
    worldEffects_numTwinkles = 2;
    const float sky[4] = {10, 20, 30, 40};
    std::memcpy(worldEffects_skyRect, sky, sizeof sky);
    worldEffects_Shutdown();
    ASSERT_EQ(worldEffects_Startup(), 1);
    EXPECT_EQ(worldEffects_numHalos, 0u);
    EXPECT_EQ(worldEffects_numTwinkles, 0u);
    EXPECT_GT(worldEffects_skyRect[0], worldEffects_skyRect[2]) << "an empty sky";
    worldEffects_Shutdown();
}
