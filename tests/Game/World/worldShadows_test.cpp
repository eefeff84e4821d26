// Shadows: the kind each option and distance gives, their intensities, and
// the software rasterizer of full shadows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/World/worldEffects.h"
#include "Game/World/worldRender.h"
#include "Render/renderBitmap.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "base/stdDebug.h"
#include "base/stdBytes.h"
#include "Render/renderModel.h"
#include "support/kilWriter.h"
#include "support/kodWriter.h"
#include "support/recordDriverControl.h"

namespace {

class WorldShadowsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(driver.Open());
        ASSERT_EQ(renderMain_LoadDll(RecordDriverControl::Path().c_str()), 1);
        savedOptions = renderOptions;
        renderOptions.shadowMaxDist = 1000;
        renderOptions.shadowFullDist = 1000;
        renderOptions.shadowHeight = 2;
        KilLevel level;
        KilRooms rooms;
        rooms.AddRoom(KilBoxRoom{});
        ASSERT_TRUE(rooms.Build(level));
        KilFile f = kilWriter_Write(level);
        world = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "room.kil", 1, 0);
        ASSERT_NE(world, nullptr);
        savedFrame = renderMain_frameNum;
        renderMain_frameNum = 40;
        // As drawing the room would leave it: the sector and its surfaces
        // carry this frame's number.
        world->aSectors[0].lastDrawnFrame = 40;
        for (uint32_t i = 0; i < world->aSectors[0].numSurfaces; ++i) world->aSectors[0].aSurfaces[i].drawnFrame = 40;

        thing.pSector = &world->aSectors[0];
        thing.matrix = mathMatrix_identity;
        thing.matrix.pos = {50, 50, 0};
        thing.collide = 2;
        thing.radius = 10;
        thing.height = 30;
        thing.renderFlags = THING_RENDER_SHADOW;

        camera = RenderCamera::Create(90, 0, 1, 5000, 1);
        Matrix34 m = mathMatrix_identity;
        m.pos = {50, 10, 50};
        camera->SetMatrix(m);
        view = {camera, &world->aSectors[0]};

        light = RenderLight{};
        light.type = RENDER_LIGHT_POINT;
        light.baseIntensity = 300;
        light.position[0] = 50;
        light.position[1] = 60;
        light.position[2] = 80;
        light.range = 500;
        worldEffects_ResetShadowBudget();
    }
    void TearDown() override
    {
        RenderCamera::Destroy(camera);
        if (world) world->Destroy();
        renderOptions = savedOptions;
        renderMain_frameNum = savedFrame;
    }
    // The result and the number of faces one shadow drew.
    std::pair<int, size_t> Shadow(RenderLight* l)
    {
        driver.Reset();
        int r = worldEffects_DrawShadow(&view, &thing, l);
        return {r, driver.CallsStartingWith("funcDraw_Face ").size()};
    }

    RecordDriverControl driver;
    RenderOptions savedOptions{};
    uint32_t savedFrame = 0;
    GameWorld* world = nullptr;
    GameThing thing;
    RenderCamera* camera = nullptr;
    WorldRenderView view{};
    RenderLight light{};
};

}  // namespace

TEST_F(WorldShadowsTest, ModeFlagsAndDistanceChooseTheKind)
{
    struct Case {
        const char* name;
        uint32_t mode;
        uint32_t flags;
        float fullDist;
        bool withLight;
        size_t faces;
    } cases[] = {
        {"mode 0 casts none", 0, THING_RENDER_SHADOW, 1000, true, 0},
        {"not a caster", 2, 0, 1000, true, 0},
        {"drop needs no light", 1, THING_RENDER_SHADOW, 1000, false, 1},
        {"silhouette", 2, THING_RENDER_SHADOW, 1000, true, 1},
        {"silhouette without a light", 2, THING_RENDER_SHADOW, 1000, false, 0},
        // A full shadow needs the thing's model; this thing has none.
        {"full near, no model", 3, THING_RENDER_FULLSHADOW, 1000, true, 0},
        {"full beyond the full distance turns silhouette", 3, THING_RENDER_FULLSHADOW, 10, true, 1},
        {"mode 4 full near draws nothing", 4, THING_RENDER_FULLSHADOW, 1000, true, 0},
        {"mode 4 full far is a silhouette", 4, THING_RENDER_FULLSHADOW, 10, true, 1},
    };
    for (const Case& c : cases) {
        renderOptions.shadowMode = c.mode;
        renderOptions.shadowFullDist = c.fullDist;
        thing.renderFlags = c.flags;
        worldEffects_ResetShadowBudget();
        const auto [result, faces] = Shadow(c.withLight ? &light : nullptr);
        EXPECT_EQ(result, 1) << c.name;
        EXPECT_EQ(faces, c.faces) << c.name;
    }

    // Beyond the greatest distance, or in a sector not drawn this frame: none.
    renderOptions.shadowMode = 2;
    thing.renderFlags = THING_RENDER_SHADOW;
    renderOptions.shadowMaxDist = 10;
    EXPECT_EQ(Shadow(&light), std::make_pair(1, size_t{0}));
    renderOptions.shadowMaxDist = 1000;
    world->aSectors[0].lastDrawnFrame = 39;
    EXPECT_EQ(Shadow(&light), std::make_pair(1, size_t{0}));
    // A floor that was not drawn this frame receives no thrown shadow.
    world->aSectors[0].lastDrawnFrame = 40;
    for (uint32_t i = 0; i < world->aSectors[0].numSurfaces; ++i) world->aSectors[0].aSurfaces[i].drawnFrame = 39;
    EXPECT_EQ(Shadow(&light), std::make_pair(1, size_t{0}));
}

TEST_F(WorldShadowsTest, WeakLightsDoNotCountAgainstTheBudget)
{
    renderOptions.shadowMode = 2;
    // Under a constant light the shadows of one thing add up to 150 at most.
    RenderLight constant{};
    constant.type = RENDER_LIGHT_CONSTANT;
    constant.baseIntensity = 100;
    constant.direction[2] = -1;
    EXPECT_EQ(Shadow(&constant), std::make_pair(1, size_t{1}));
    EXPECT_EQ(Shadow(&constant), std::make_pair(0, size_t{0}));
    worldEffects_ResetShadowBudget();
    EXPECT_EQ(Shadow(&constant), std::make_pair(1, size_t{1}));

    // A point light whose range ends at the thing's edge gives intensity 0.
    light.range = std::sqrt(10.0f * 10.0f + 80.0f * 80.0f) - 10.0f;
    EXPECT_EQ(Shadow(&light).first, 0);
    light.range = 0;  // no range: reaches nothing, no division
    EXPECT_EQ(Shadow(&light).first, 0);
}

TEST_F(WorldShadowsTest, ThingsWithoutSizeCastNoShape)
{
    renderOptions.shadowMode = 2;
    thing.radius = 0;
    EXPECT_EQ(Shadow(&light), std::make_pair(1, size_t{0}));
    renderOptions.shadowMode = 1;
    EXPECT_EQ(Shadow(&light), std::make_pair(1, size_t{0}));
}

TEST_F(WorldShadowsTest, FullShadowDrawsTheModelIntoTheBitmap)
{
    // A strip of four faces, 20 wide and 10 high, standing up in x and z.
    KodModel strip = kodWriter_MakeStrip();
    for (KodVertex& v : strip.vertices) {
        v.pos[0] = v.pos[0] * 10.0f - 10.0f;
        v.pos[2] *= 10.0f;
    }
    std::vector<uint8_t> bytes = kodWriter_WriteEmbedded(strip, {});
    StdByteReader r(bytes);
    thing.pRenderModel = renderModel_LoadFromFile(r, 0);
    ASSERT_NE(thing.pRenderModel, nullptr);
    worldEffects_pFullShadowBmp = renderBitmap_CreateBlank(128, 128, 0);
    ASSERT_NE(worldEffects_pFullShadowBmp, nullptr);
    renderOptions.shadowMode = 3;
    thing.renderFlags = THING_RENDER_FULLSHADOW;
    // From the side, so the strip shows its face to the light.
    light.position[1] = -100;
    light.position[2] = 30;
    const auto [result, faces] = Shadow(&light);
    EXPECT_EQ(result, 1);
    EXPECT_GE(faces, 1u);
    const uint16_t* px = reinterpret_cast<const uint16_t*>(worldEffects_pFullShadowBmp->pPixels);
    int filled = 0;
    for (int i = 0; i < 128 * 128; ++i) filled += px[i] == 0xFFFF;
    EXPECT_GT(filled, 0);
    EXPECT_FALSE(driver.CallsStartingWith("funcTexture_RecacheHandle").empty());
    // Seen from behind, a one-sided mesh leaves the bitmap blank.
    light.position[1] = 200;
    Shadow(&light);
    filled = 0;
    for (int i = 0; i < 128 * 128; ++i) filled += px[i] == 0xFFFF;
    EXPECT_EQ(filled, 0);
    worldEffects_pFullShadowBmp->Release();
    worldEffects_pFullShadowBmp = nullptr;
    thing.pRenderModel->Destroy(1);
    thing.pRenderModel = nullptr;
}

TEST(WorldShadowRasterTest, TrianglesFillTheirInsideOnly)
{
    RenderBitmap* bmp = renderBitmap_CreateBlank(128, 128, 0);
    ASSERT_NE(bmp, nullptr);
    auto filled = [&]() {
        int n = 0;
        const uint16_t* px = reinterpret_cast<const uint16_t*>(bmp->pPixels);
        for (int i = 0; i < 128 * 128; ++i) n += px[i] == 0xFFFF;
        return n;
    };
    auto at = [&](int x, int y) { return reinterpret_cast<const uint16_t*>(bmp->pPixels)[y * 128 + x]; };
    const float a[2] = {10, 10}, b[2] = {50, 10}, c[2] = {10, 50};
    worldEffects_RasterizeTriangle(bmp, a, b, c);
    EXPECT_NEAR(filled(), 800, 60);
    EXPECT_EQ(at(20, 20), 0xFFFF);
    EXPECT_EQ(at(45, 45), 0);

    // Spans and rows past the bitmap are cut, bad points are refused.
    std::memset(bmp->pPixels, 0, 128 * 128 * 2);
    const float big[3][2] = {{-500, -500}, {900, -20}, {60, 900}};
    worldEffects_RasterizeTriangle(bmp, big[0], big[1], big[2]);
    EXPECT_GT(filled(), 0);
    std::memset(bmp->pPixels, 0, 128 * 128 * 2);
    const float nan[2] = {NAN, 5};
    worldEffects_RasterizeTriangle(bmp, nan, b, c);
    const float huge[2] = {1e30f, 5};
    worldEffects_RasterizeTriangle(bmp, huge, b, c);
    EXPECT_EQ(filled(), 0);
    bmp->Release();
}
