// Surface groups of the sample level drawn by the OpenGL driver and read
// back: the light map's texels show, modulated over the group's material.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "support/gfxDeviceTest.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Game/Gamelib/gameWorld.h"
#include "Render/renderBitmap.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "Render/renderOptions.h"
#include "base/stdDebug.h"
#include "support/sampleData.h"

namespace {

constexpr int W = 64, H = 48;

using Rgb = GfxRgb;

class GfxSurfaceTest : public GfxDeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDevice("gfxcore surfaces", W, H));
        const float black[3] = {0, 0, 0};
        funcMode_SetFog(0, 0, 0, black);  // the driver keeps its fog across a restart
        renderBitmap_Startup();
        renderMaterial_Startup();

        // The light maps become textures while the level loads.
        const std::vector<uint8_t> bytes = sampleData_Read("Levels/level01.kil");
        ASSERT_FALSE(bytes.empty());
        world = gameWorld_LoadFromMemory(bytes.data(), bytes.size(), "level01.kil", 1, 1);
        ASSERT_NE(world, nullptr);

        canvas = renderMain_NewCanvas(0, 0, 0, W - 1, H - 1);
        camera = RenderCamera::Create(60, 0, 1, 2000, 1);
        camera->SetCanvas(canvas);
    }
    void TearDown() override
    {
        funcCamera_SetCurrent(nullptr);
        RenderCamera::Destroy(camera);
        renderMain_FreeCanvas(canvas);
        if (world) world->Destroy();
        renderMaterial_Shutdown();
        renderBitmap_Shutdown();
        StopDevice();
    }

    // Looks from (x, y, z) along +y.
    void LookNorth(float x, float y, float z)
    {
        Matrix34 m = mathMatrix_identity;
        m.pos = {x, y, z};
        camera->SetMatrix(m);
        funcCamera_SetCurrent(camera);
    }

    Rgb At(int x, int y) { return gfxDeviceTest_At(x, y); }

    // A light-map texel as 8-bit channels.
    Rgb Texel(const RenderMaterial* lightMap, int x, int y)
    {
        const RenderBitmap* b = lightMap->aLayers[0].pBitmap;
        const uint8_t* p = b->pPixels + 2 * (y * b->width + x);
        uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
        return Rgb{((v >> 11) & 31) * 255 / 31, ((v >> 5) & 63) * 255 / 63, (v & 31) * 255 / 31};
    }

    // A hand-made group of one square surface, 100 ahead of a camera at the
    // origin looking north, filling the view, its texture once across it.
    GameSurfaceGroup& OneSurfaceFillingTheView(RenderMaterial* pMaterial)
    {
        const float hw = 100.0f * std::tan(30.0f * 3.14159265f / 180.0f), hh = hw * H / W;
        const float pool[] = {-hw, 100, -hh, hw, 100, -hh, hw, 100, hh, -hw, 100, hh};
        std::memcpy(viewPool, pool, sizeof pool);
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (uint16_t i = 0; i < 4; ++i) {
            viewRecords[i] = GameSectorVert{};
            viewRecords[i].vertexIndex = i;
            std::memcpy(viewRecords[i].aData, uv[i], sizeof uv[i]);
        }
        viewSurface = GameSurface{};
        viewGroup = GameSurfaceGroup{};
        viewSurface.pGroup = &viewGroup;
        viewSurface.numVertices = 4;
        viewSurface.pVertexRecords = viewRecords;
        viewGroup.pMaterial = pMaterial;
        viewGroup.pSurfaces = &viewSurface;
        viewGroup.numSurfaces = 1;
        return viewGroup;
    }

    GameWorld* world = nullptr;
    RenderCanvas* canvas = nullptr;
    RenderCamera* camera = nullptr;
    float viewPool[12] = {};
    GameSectorVert viewRecords[4] = {};
    GameSurface viewSurface = {};
    GameSurfaceGroup viewGroup = {};
};

TEST_F(GfxSurfaceTest, TheHallsWallShowsItsLightMap)
{
    GameSector& hall = world->aSectors[0];
    // The floor's group, then the walls' and the ceiling's.
    ASSERT_EQ(hall.numGroups, 2);
    GameSurfaceGroup& g = hall.aGroups[1];
    ASSERT_EQ(g.numLayers, 1);
    ASSERT_NE(g.layers[0].pLightMap, nullptr);
    ASSERT_NE(g.layers[0].pLightMap->aLayers[0].pBitmap->hTexture, 0u);

    // The middle of the north wall, 200 away, fills the view.
    LookNorth(128, 56, 160);
    funcMain_Clear(0, 0);
    funcDraw_SetVertexPool(reinterpret_cast<const float*>(hall.aVertices), hall.numVertices);
    int faces = funcDraw_SurfaceGroup(&g, 0);
    EXPECT_EQ(faces, static_cast<int>(g.numSurfaces));

    // The wall's light map spans it; its middle is where four texels meet.
    const RenderMaterial* lm = g.layers[0].pLightMap;
    Rgb want{0, 0, 0};
    for (int y : {7, 8})
        for (int x : {7, 8}) {
            Rgb t = Texel(lm, x, y);
            want.r += t.r;
            want.g += t.g;
            want.b += t.b;
        }
    Rgb centre = At(W / 2, H / 2);
    EXPECT_NEAR(centre.r, want.r / 4, 8);
    EXPECT_NEAR(centre.g, want.g / 4, 8);
    EXPECT_NEAR(centre.b, want.b / 4, 8);
    // Warm light, dimmer towards the wall's edges.
    EXPECT_GT(centre.r, centre.b + 20);
    Rgb edge = At(1, 1);
    EXPECT_LT(edge.r + edge.g + edge.b, centre.r + centre.g + centre.b);
    EXPECT_GT(edge.r, 0);

    // Every surface handed over was stamped with the frame; the next frame
    // stamps the next number.
    uint32_t frame = g.pSurfaces[0].drawnFrame;
    EXPECT_NE(frame, 0u);
    for (uint32_t i = 0; i < g.numSurfaces; ++i) EXPECT_EQ(g.pSurfaces[i].drawnFrame, frame);
    uint32_t next = funcMain_Swap(0);
    funcDraw_SurfaceGroup(&g, 0);
    EXPECT_EQ(g.pSurfaces[0].drawnFrame, next);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(GfxSurfaceTest, FogFallsOnceOverTheLitWall)
{
    GameSector& hall = world->aSectors[0];
    GameSurfaceGroup& g = hall.aGroups[1];
    LookNorth(128, 56, 160);
    funcDraw_SetVertexPool(reinterpret_cast<const float*>(hall.aVertices), hall.numVertices);
    const float red[3] = {1, 0, 0};
    funcMode_SetFog(1, 10, 100, red);  // the wall lies 200 away: all fog
    funcMain_Clear(0, 0);
    funcDraw_SurfaceGroup(&g, 0);
    Rgb c = At(W / 2, H / 2);
    const float black[3] = {0, 0, 0};
    funcMode_SetFog(0, 0, 0, black);
    EXPECT_NEAR(c.r, 255, 3);
    EXPECT_NEAR(c.g, 0, 3);
    EXPECT_NEAR(c.b, 0, 3);
}

TEST_F(GfxSurfaceTest, MirrorModeLaysTheSurfaceOverWhatIsThere)
{
    GameSector& hall = world->aSectors[0];
    GameSurfaceGroup& g = hall.aGroups[1];
    LookNorth(128, 56, 160);
    funcDraw_SetVertexPool(reinterpret_cast<const float*>(hall.aVertices), hall.numVertices);
    funcMain_Clear(0, 0);
    funcDraw_SurfaceGroup(&g, 0);
    Rgb opaque = At(W / 2, H / 2);
    funcMain_Clear(0x000000FF, 0);  // blue where the reflection would be
    funcDraw_SurfaceGroup(&g, 0xC0);
    Rgb mirror = At(W / 2, H / 2);
    EXPECT_GT(mirror.b, opaque.b / 2);
    EXPECT_LT(mirror.r, opaque.r);
    // A group whose records name no vertex of the pool draws nothing.
    funcDraw_SetVertexPool(reinterpret_cast<const float*>(hall.aVertices), 3);
    EXPECT_EQ(funcDraw_SurfaceGroup(&g, 0), 0);
    EXPECT_EQ(funcDraw_SurfaceGroup(nullptr, 0), 0);
}

TEST_F(GfxSurfaceTest, AMirrorKeepsTheReflectionDrawnBeforeItsDepthIsCleared)
{
    GameSector& hall = world->aSectors[0];
    GameSurfaceGroup& g = hall.aGroups[1];
    LookNorth(128, 56, 64);
    funcDraw_SetVertexPool(reinterpret_cast<const float*>(hall.aVertices), hall.numVertices);
    funcMain_Clear(0, 0);
    funcDraw_SurfaceGroup(&g, 0xC0);
    const Rgb overBlack = At(W / 2, H / 2);

    // The reflection, drawn nearer than the mirror's own surface will lie.
    funcMain_Clear(0, 0);
    const float pos[] = {-400, 150, -400, 600, 150, -400, 600, 150, 600, -400, 150, 600};
    const float blue[] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    funcDraw_Face(4, pos, 0, 0, nullptr, blue, 0);
    ASSERT_EQ(At(W / 2, H / 2).b, 255);
    // Depth alone is cleared; the mirror then lies over the reflection at half strength.
    funcMain_Clear(0, 1);
    EXPECT_EQ(At(W / 2, H / 2).b, 255);
    funcDraw_SurfaceGroup(&g, 0xC0);
    const Rgb mirror = At(W / 2, H / 2);
    EXPECT_NEAR(mirror.r, overBlack.r, 3);
    EXPECT_GT(mirror.b, overBlack.b + 40);
}

// A masked material of a 2 x 2 checker of solid white and empty texels.
RenderMaterial* Grate()
{
    RenderBitmap* bars = renderBitmap_CreateBlank(2, 2, RENDER_BITMAP_ARGB1555);
    if (!bars) return nullptr;
    const uint16_t texels[4] = {0xFFFF, 0x0000, 0x0000, 0xFFFF};
    std::memcpy(bars->pPixels, texels, sizeof texels);
    RenderMaterial* grate = new RenderMaterial();
    grate->aLayers[0].pBitmap = bars;
    grate->aLayers[0].bOwnsBitmap = 1;
    grate->flags |= RENDERMATERIAL_MASKED;
    return grate;
}

// A grate: a 2 x 2 checker of solid and empty texels over a hand-made group
// of one surface filling the view 100 ahead, with a red wall 200 ahead drawn
// after it.
TEST_F(GfxSurfaceTest, AMaskedGrateShowsTheWallDrawnBehindItThroughItsHoles)
{
    RenderMaterial* grate = Grate();
    ASSERT_NE(grate, nullptr);

    GameSurfaceGroup& group = OneSurfaceFillingTheView(grate);

    const float wallPos[] = {-400, 200, -400, 400, 200, -400, 400, 200, 400, -400, 200, 400};
    const float red[] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    for (uint32_t mode : {0u, 0x20u}) {
        SCOPED_TRACE(mode);
        LookNorth(0, 0, 0);
        funcMain_Clear(0, 0);
        funcDraw_SetVertexPool(viewPool, 4);
        ASSERT_EQ(funcDraw_SurfaceGroup(&group, mode), 1);
        funcDraw_Face(4, wallPos, 0, 0, nullptr, red, 0);
        // Opposite quarters match: two show the bars, two the wall.
        const Rgb q[4] = {At(16, 12), At(48, 12), At(16, 36), At(48, 36)};
        EXPECT_EQ(q[0].r, q[3].r);
        EXPECT_EQ(q[1].g, q[2].g);
        const Rgb hole = q[0].g < q[1].g ? q[0] : q[1];
        const Rgb bar = q[0].g < q[1].g ? q[1] : q[0];
        EXPECT_NEAR(hole.r, 255, 3);
        EXPECT_NEAR(hole.g, 0, 3);
        // Filtering mixes in a little of the neighbouring holes.
        EXPECT_GT(bar.r, 220);
        EXPECT_GT(bar.g, 220);
        EXPECT_GT(bar.b, 220);
    }
    grate->Release();
}

// A masked material whose bitmap has no clear texel covers the wall behind it
// exactly as the same texels unmasked do, in colour and in depth.
TEST_F(GfxSurfaceTest, AMaskedMaterialWithoutHolesDrawsAsUnmasked)
{
    RenderBitmap* tiles = renderBitmap_CreateBlank(2, 2, RENDER_BITMAP_ARGB1555);
    ASSERT_NE(tiles, nullptr);
    const uint16_t texels[4] = {0xFC00, 0x83E0, 0x801F, 0xFFFF};  // red, green, blue, white; all opaque
    std::memcpy(tiles->pPixels, texels, sizeof texels);
    RenderMaterial* floor = new RenderMaterial();
    floor->aLayers[0].pBitmap = tiles;
    floor->aLayers[0].bOwnsBitmap = 1;
    GameSurfaceGroup& group = OneSurfaceFillingTheView(floor);

    const float wallPos[] = {-400, 200, -400, 400, 200, -400, 400, 200, 400, -400, 200, 400};
    const float grey[] = {90, 90, 90, 255, 90, 90, 90, 255, 90, 90, 90, 255, 90, 90, 90, 255};
    std::vector<std::vector<int>> frames;
    for (uint32_t flags : {0u, RENDERMATERIAL_MASKED, RENDERMATERIAL_TEXALPHA}) {
        SCOPED_TRACE(flags);
        floor->flags = flags;
        LookNorth(0, 0, 0);
        funcMain_Clear(0, 0);
        funcDraw_SetVertexPool(viewPool, 4);
        ASSERT_EQ(funcDraw_SurfaceGroup(&group, 0), 1);
        funcDraw_Face(4, wallPos, 0, 0, nullptr, grey, 0);
        std::vector<int> f;
        for (int y = 2; y < H; y += 5)
            for (int x = 2; x < W; x += 5) {
                const Rgb c = At(x, y);
                f.insert(f.end(), {c.r, c.g, c.b});
                EXPECT_FALSE(c.r == 90 && c.g == 90 && c.b == 90) << x << "," << y;  // the wall shows nowhere
            }
        frames.push_back(f);
    }
    EXPECT_EQ(frames[1], frames[0]);
    EXPECT_EQ(frames[2], frames[0]);
    floor->Release();
}

// A sliding material: half a texture's width of slide moves a red-and-blue
// wall's halves over each other.
TEST_F(GfxSurfaceTest, ASlidingMaterialMovesItsTexelsOverTheWall)
{
    RenderBitmap* stripes = renderBitmap_CreateBlank(4, 1, RENDER_BITMAP_ARGB8888);
    ASSERT_NE(stripes, nullptr);
    const uint8_t texels[16] = {0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255};  // red, red, blue, blue
    std::memcpy(stripes->pPixels, texels, sizeof texels);
    RenderMaterial* water = new RenderMaterial();
    water->aLayers[0].pBitmap = stripes;
    water->aLayers[0].bOwnsBitmap = 1;

    GameSurfaceGroup& group = OneSurfaceFillingTheView(water);

    LookNorth(0, 0, 0);
    funcDraw_SetVertexPool(viewPool, 4);
    const struct {
        float u;
        bool redOnTheLeft;
    } cases[] = {{0.0f, true}, {0.5f, false}, {-0.5f, false}, {1.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.u);
        water->aLayers[0].u = c.u;
        funcMain_Clear(0, 0);
        ASSERT_EQ(funcDraw_SurfaceGroup(&group, 0), 1);
        const Rgb left = At(8, H / 2), right = At(W - 9, H / 2);
        const Rgb& red = c.redOnTheLeft ? left : right;
        const Rgb& blue = c.redOnTheLeft ? right : left;
        EXPECT_GT(red.r, 200);
        EXPECT_LT(red.b, 60);
        EXPECT_GT(blue.b, 200);
        EXPECT_LT(blue.r, 60);
    }
    water->Release();
}

// One texel of a colour, as a bitmap a material or a light map holds.
RenderBitmap* Solid(uint8_t r, uint8_t g, uint8_t b)
{
    RenderBitmap* p = renderBitmap_CreateBlank(1, 1, RENDER_BITMAP_ARGB8888);
    if (p) {
        const uint8_t texel[4] = {b, g, r, 255};
        std::memcpy(p->pPixels, texel, sizeof texel);
    }
    return p;
}

RenderMaterial* SolidMaterial(uint8_t r, uint8_t g, uint8_t b)
{
    RenderMaterial* m = new RenderMaterial();
    m->aLayers[0].pBitmap = Solid(r, g, b);
    m->aLayers[0].bOwnsBitmap = 1;
    return m;
}

// Every pass of a wall, read back: its first layer (grey 64), the group's
// light map multiplied over it (half), its second light map added (red 64),
// the material's second layer added by its pass type (blue 100), and its
// glow bitmap added at the glow's colour (green 200), also where the light
// map is dark. A glow ramp's level scales the glow; without the glow flag
// there is none; a material that names the light map in a pass gets the
// group's light maps only there.
TEST_F(GfxSurfaceTest, EveryLayerOfTheMaterialTheGroupsLightMapsAndTheGlowAreDrawn)
{
    RenderMaterial* wall = SolidMaterial(64, 64, 64);
    wall->numLayers = 2;
    wall->flags |= RENDERMATERIAL_PASSES;
    RenderMaterialLayer& second = wall->aLayers[1];
    second.pBitmap = Solid(0, 0, 100);
    second.bOwnsBitmap = 1;
    second.source = RENDERMATERIAL_SOURCE_BITMAP;
    second.type = second.type2 = second.type3 = RENDERPASS_RGB_ADD;
    wall->pGlow = Solid(0, 200, 0);
    wall->flags |= RENDERMATERIAL_GLOW;
    RenderMaterial* half = SolidMaterial(128, 128, 128);
    RenderMaterial* reddish = SolidMaterial(64, 0, 0);

    GameSurfaceGroup& group = OneSurfaceFillingTheView(wall);
    group.numLayers = 2;
    group.layers[0].pLightMap = half;
    group.layers[1].pLightMap = reddish;
    LookNorth(0, 0, 0);
    const auto draw = [&] {
        funcMain_Clear(0, 0);
        funcDraw_SetVertexPool(viewPool, 4);
        EXPECT_EQ(funcDraw_SurfaceGroup(&group, 0), 1);
        return At(W / 2, H / 2);
    };
    struct Case {
        const char* what;
        std::function<void()> set;
        int r, g, b;
    };
    const Case cases[] = {
        {"every pass", [] {}, 32 + 64, 32 + 200, 32 + 100},
        {"a glow ramp at half", [&] {
             wall->flags |= RENDERMATERIAL_GLOWRAMP;
             wall->glowColor = 0xFF808080u;
         },
         96, 32 + 100, 132},
        {"no glow", [&] { wall->flags &= ~(RENDERMATERIAL_GLOW | RENDERMATERIAL_GLOWRAMP); }, 96, 32, 132},
        {"the light map named by the second pass", [&] {
             second.source = RENDERMATERIAL_SOURCE_LIGHTMAP;
             group.layers[1].pLightMap = half;
         },
         // The first layer, then the group's second light map over it alone.
         32, 32, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        const Rgb px = draw();
        EXPECT_NEAR(px.r, c.r, 6);
        EXPECT_NEAR(px.g, c.g, 6);
        EXPECT_NEAR(px.b, c.b, 6);
    }
    wall->Release();
    half->Release();
    reddish->Release();
}

// A 2 x 2 bitmap of four opaque colours, the first row first.
RenderBitmap* Four(const uint8_t (&rgb)[4][3])
{
    RenderBitmap* p = renderBitmap_CreateBlank(2, 2, RENDER_BITMAP_ARGB8888);
    if (p)
        for (int i = 0; i < 4; ++i) {
            const uint8_t texel[4] = {rgb[i][2], rgb[i][1], rgb[i][0], 255};
            std::memcpy(p->pPixels + 4 * i, texel, sizeof texel);
        }
    return p;
}

uint32_t StateChanges()
{
    RasterStats s = {};
    funcMain_GetStats(&s, 0);
    return s.numStateChanges;
}

// A wall whose first layer has the group's light map multiplied over it is
// drawn in one pass that multiplies the two texels, seen through too where
// every texel is opaque; a material whose second pass names the light map
// still has it multiplied in a pass of its own, the way every wall was once
// drawn. Read back, the two agree within one level (two blended passes round
// to 8 bits twice, one pass once; here the fogged walls differ by one), with
// and without fog, the light map laid by its own coordinates across the
// texture's.
TEST_F(GfxSurfaceTest, AWallLitInOnePassMatchesTheTwoPassesItReplaces)
{
    struct Case {
        const char* what;
        uint8_t texels[4][3], light[4][3];
        float fogStart, fogEnd;  // no fog when both are 0; the wall lies 100 away
        float fogColor[3];
    };
    const Case cases[] = {
        {"one colour under one light", {{200, 100, 30}, {200, 100, 30}, {200, 100, 30}, {200, 100, 30}},
         {{128, 255, 64}, {128, 255, 64}, {128, 255, 64}, {128, 255, 64}}, 0, 0, {0, 0, 0}},
        {"white under a dim light", {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}},
         {{3, 17, 90}, {3, 17, 90}, {3, 17, 90}, {3, 17, 90}}, 0, 0, {0, 0, 0}},
        {"four texels under four lights", {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}},
         {{255, 255, 255}, {128, 128, 128}, {40, 200, 90}, {250, 5, 128}}, 0, 0, {0, 0, 0}},
        {"half fogged", {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}},
         {{255, 255, 255}, {128, 128, 128}, {40, 200, 90}, {250, 5, 128}}, 0, 200, {0.2f, 0.6f, 1.0f}},
        {"a quarter fogged", {{90, 160, 20}, {10, 20, 30}, {250, 250, 0}, {77, 1, 200}},
         {{60, 60, 60}, {255, 128, 0}, {9, 99, 199}, {180, 180, 255}}, 60, 220, {1.0f, 0.0f, 0.5f}},
        {"all fog", {{90, 160, 20}, {10, 20, 30}, {250, 250, 0}, {77, 1, 200}},
         {{60, 60, 60}, {255, 128, 0}, {9, 99, 199}, {180, 180, 255}}, 10, 50, {0.3f, 0.3f, 0.9f}},
        {"fog beginning beyond the wall", {{200, 100, 30}, {200, 100, 30}, {200, 100, 30}, {200, 100, 30}},
         {{128, 255, 64}, {128, 255, 64}, {128, 255, 64}, {128, 255, 64}}, 150, 300, {1.0f, 1.0f, 1.0f}},
    };
    // The light map flipped upside down, twice across the wall and a quarter
    // of its width along.
    const float lightUV[4][2] = {{0.25f, 1}, {2.25f, 1}, {2.25f, 0}, {0.25f, 0}};
    const float black[3] = {0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderMaterial* onePass = new RenderMaterial();
        onePass->aLayers[0].pBitmap = Four(c.texels);
        onePass->aLayers[0].bOwnsBitmap = 1;
        RenderMaterial* twoPasses = new RenderMaterial();
        twoPasses->aLayers[0].pBitmap = onePass->aLayers[0].pBitmap;
        twoPasses->numLayers = 2;
        twoPasses->flags |= RENDERMATERIAL_PASSES;
        twoPasses->aLayers[1].source = RENDERMATERIAL_SOURCE_LIGHTMAP;
        RenderMaterial* light = new RenderMaterial();
        light->aLayers[0].pBitmap = Four(c.light);
        light->aLayers[0].bOwnsBitmap = 1;

        // The wall in one pass, opaque and seen through (its texels covering
        // all the same), and in two.
        const struct {
            RenderMaterial* material;
            uint32_t mode;
            uint32_t stateChanges;  // one batch for the one pass; the light map's own pass is a second
        } draws[] = {{onePass, 0, 0}, {onePass, 0x20, 0}, {twoPasses, 0, 1}};
        std::vector<Rgb> frames[3];
        for (int d = 0; d < 3; ++d) {
            SCOPED_TRACE(d);
            GameSurfaceGroup& group = OneSurfaceFillingTheView(draws[d].material);
            for (int i = 0; i < 4; ++i) {
                const float lu = lightUV[i][0], lv = lightUV[i][1];
                std::memcpy(viewRecords[i].aData + 8, &lu, sizeof lu);
                std::memcpy(viewRecords[i].aData + 12, &lv, sizeof lv);
            }
            group.numLayers = 1;
            group.layers[0].pLightMap = light;
            LookNorth(0, 0, 0);
            funcMode_SetFog(c.fogEnd > 0 ? 1 : 0, c.fogStart, c.fogEnd, c.fogColor);
            funcMain_Clear(0, 0);
            funcDraw_SetVertexPool(viewPool, 4);
            const uint32_t changesBefore = StateChanges();
            ASSERT_EQ(funcDraw_SurfaceGroup(&group, draws[d].mode), 1);
            funcDraw_FlushCache(1);
            EXPECT_EQ(StateChanges() - changesBefore, draws[d].stateChanges);
            for (int y = 1; y < H; y += 3)
                for (int x = 1; x < W; x += 3) frames[d].push_back(At(x, y));
        }
        funcMode_SetFog(0, 0, 0, black);
        for (int d = 0; d < 2; ++d) {
            int worst = 0;
            for (size_t i = 0; i < frames[d].size(); ++i) {
                const Rgb a = frames[d][i], b = frames[2][i];
                worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
            EXPECT_LE(worst, 1) << d;
        }
        // Where the wall is one colour under one light, the levels are the
        // product itself: the texel fogged toward the fog, the light toward
        // white.
        if (std::memcmp(c.texels[0], c.texels[3], 3) == 0) {
            const float f = c.fogEnd > 0 ? std::clamp((100.0f - c.fogStart) / (c.fogEnd - c.fogStart), 0.0f, 1.0f) : 0.0f;
            const Rgb got = frames[0][frames[0].size() / 2];
            const int want[3] = {
                static_cast<int>(std::lround((c.texels[0][0] / 255.0f * (1 - f) + c.fogColor[0] * f) *
                                             (c.light[0][0] / 255.0f * (1 - f) + f) * 255.0f)),
                static_cast<int>(std::lround((c.texels[0][1] / 255.0f * (1 - f) + c.fogColor[1] * f) *
                                             (c.light[0][1] / 255.0f * (1 - f) + f) * 255.0f)),
                static_cast<int>(std::lround((c.texels[0][2] / 255.0f * (1 - f) + c.fogColor[2] * f) *
                                             (c.light[0][2] / 255.0f * (1 - f) + f) * 255.0f)),
            };
            EXPECT_NEAR(got.r, want[0], 1);
            EXPECT_NEAR(got.g, want[1], 1);
            EXPECT_NEAR(got.b, want[2], 1);
        }
        twoPasses->aLayers[0].pBitmap = nullptr;  // the one-pass material's
        twoPasses->Release();
        onePass->Release();
        light->Release();
    }
}

// A masked wall's holes show what lies behind them as it is, whether that
// was drawn before the wall or after it: the wall's light map falls on its
// bars alone.
TEST_F(GfxSurfaceTest, AMaskedLitWallsHolesShowWhatIsBehindThemUnlit)
{
    RenderMaterial* grate = Grate();
    ASSERT_NE(grate, nullptr);
    RenderMaterial* half = SolidMaterial(128, 128, 128);
    GameSurfaceGroup& group = OneSurfaceFillingTheView(grate);
    group.numLayers = 1;
    group.layers[0].pLightMap = half;

    const float wallPos[] = {-400, 200, -400, 400, 200, -400, 400, 200, 400, -400, 200, 400};
    const float red[] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    // The bars unlit first: filtering mixes a little of the holes into them.
    LookNorth(0, 0, 0);
    funcMain_Clear(0, 0);
    funcDraw_SetVertexPool(viewPool, 4);
    group.numLayers = 0;
    ASSERT_EQ(funcDraw_SurfaceGroup(&group, 0), 1);
    const int unlit = std::max(At(16, 12).g, At(48, 12).g);
    EXPECT_GT(unlit, 220);
    group.numLayers = 1;
    for (bool wallFirst : {true, false}) {
        SCOPED_TRACE(wallFirst ? "the wall behind drawn first" : "the wall behind drawn after");
        LookNorth(0, 0, 0);
        funcMain_Clear(0, 0);
        funcDraw_SetVertexPool(viewPool, 4);
        if (wallFirst) funcDraw_Face(4, wallPos, 0, 0, nullptr, red, 0);
        ASSERT_EQ(funcDraw_SurfaceGroup(&group, 0), 1);
        if (!wallFirst) funcDraw_Face(4, wallPos, 0, 0, nullptr, red, 0);
        const Rgb q[4] = {At(16, 12), At(48, 12), At(16, 36), At(48, 36)};
        const Rgb hole = q[0].g < q[1].g ? q[0] : q[1];
        const Rgb bar = q[0].g < q[1].g ? q[1] : q[0];
        EXPECT_EQ(hole.r, 255);
        EXPECT_EQ(hole.g, 0);
        EXPECT_EQ(hole.b, 0);
        // White bars under half the light.
        const int lit = (unlit * 128 + 127) / 255;
        EXPECT_NEAR(bar.r, lit, 1);
        EXPECT_NEAR(bar.g, lit, 1);
        EXPECT_NEAR(bar.b, lit, 1);
    }
    grate->Release();
    half->Release();
}

// Walls of one material under different light maps, drawn one after the
// other with nothing read between them, each show their own light map.
TEST_F(GfxSurfaceTest, OneMaterialUnderTwoLightMapsShowsEach)
{
    RenderMaterial* white = SolidMaterial(255, 255, 255);
    RenderMaterial* redLight = SolidMaterial(200, 0, 0);
    RenderMaterial* blueLight = SolidMaterial(0, 0, 200);
    GameSurfaceGroup& group = OneSurfaceFillingTheView(white);
    group.numLayers = 1;
    LookNorth(0, 0, 0);
    funcDraw_SetVertexPool(viewPool, 4);
    // Every texture made first, so that nothing is uploaded (and the queue
    // drawn) between the two walls below.
    for (RenderMaterial* light : {redLight, blueLight}) {
        group.layers[0].pLightMap = light;
        funcMain_Clear(0, 0);
        ASSERT_EQ(funcDraw_SurfaceGroup(&group, 0), 1);
        funcDraw_FlushCache(1);
    }
    funcMain_Clear(0, 0);
    group.layers[0].pLightMap = redLight;
    ASSERT_EQ(funcDraw_SurfaceGroup(&group, 0), 1);
    // The same wall again, at the same depth, under the other light.
    group.layers[0].pLightMap = blueLight;
    ASSERT_EQ(funcDraw_SurfaceGroup(&group, 0), 1);
    gfxDeviceTest_ExpectRgb(At(W / 2, H / 2), 0, 0, 200, "the second light map");
    white->Release();
    redLight->Release();
    blueLight->Release();
}

}  // namespace
