// Decals, light blobs, the walk-target marker and twinkles.
#include "Game/World/worldEffects.h"

#include <gtest/gtest.h>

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
