// Decals and light blobs on a surface group, drawn by the OpenGL driver and
// read back.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "support/gfxDeviceTest.h"

#include <cstring>
#include <functional>

#include "Game/Gamelib/gameWorld.h"
#include "Game/World/worldEffects.h"
#include "Render/renderBitmap.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "Render/renderOptions.h"
#include "base/stdDebug.h"
#include "support/kilWriter.h"

namespace {

constexpr int W = 64, H = 48;

using Rgb = GfxRgb;

class GfxWorldTest : public GfxDeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDevice("gfxcore world", W, H));
        const float black[3] = {0, 0, 0};
        funcMode_SetFog(0, 0, 0, black);

        KilLevel level;
        KilRooms rooms;
        rooms.AddRoom(KilBoxRoom{});
        ASSERT_TRUE(rooms.Build(level));
        KilFile f = kilWriter_Write(level);
        world = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "room.kil", 1, 0);
        ASSERT_NE(world, nullptr);

        canvas = renderMain_NewCanvas(0, 0, 0, W - 1, H - 1);
        camera = RenderCamera::Create(60, 0, 1, 2000, 1);
        camera->SetCanvas(canvas);
        // Looking straight down at the middle of the floor.
        Matrix34 m;
        mathMatrix_FromDirection(&m, Vector3{0, 0, -1});
        m.pos = {50, 50, 90};
        camera->SetMatrix(m);
        funcCamera_SetCurrent(camera);
    }
    void TearDown() override
    {
        funcCamera_SetCurrent(nullptr);
        RenderCamera::Destroy(camera);
        renderMain_FreeCanvas(canvas);
        if (world) world->Destroy();
        StopDevice();
    }

    Rgb At(int x, int y) { return gfxDeviceTest_At(x, y); }

    void DrawRoom()
    {
        funcMain_Clear(0, 1);
        GameSector& room = world->aSectors[0];
        funcDraw_SetVertexPool(reinterpret_cast<const float*>(room.aVertices), room.numVertices);
        funcDraw_SurfaceGroup(&room.aGroups[0], 0);
        funcDraw_FlushCache(1);
    }

    GameSurface* Floor()
    {
        GameSector& room = world->aSectors[0];
        for (uint32_t i = 0; i < room.numSurfaces; ++i)
            if (room.aSurfacePlanes[room.aSurfaces[i].planeIndex].nz > 0.5f) return &room.aSurfaces[i];
        return nullptr;
    }

    GameWorld* world = nullptr;
    RenderCanvas* canvas = nullptr;
    RenderCamera* camera = nullptr;
};

}  // namespace

TEST_F(GfxWorldTest, DecalsShowInTheirColourOverTheirSurface)
{
    GameSector& room = world->aSectors[0];
    GameSurface* floor = nullptr;
    for (uint32_t i = 0; i < room.numSurfaces; ++i)
        if (room.aSurfacePlanes[room.aSurfaces[i].planeIndex].nz > 0.5f) floor = &room.aSurfaces[i];
    ASSERT_NE(floor, nullptr);
    DrawRoom();
    const Rgb bare = At(W / 2, H / 2);

    static WorldDecal decal;
    std::memset(&decal, 0, sizeof decal);
    decal.link.word0 = 1;
    decal.numVertices = 4;
    const float square[12] = {40, 40, 0.2f, 60, 40, 0.2f, 60, 60, 0.2f, 40, 60, 0.2f};
    std::memcpy(decal.aVertices, square, sizeof square);
    decal.color[0] = 255;
    decal.color[3] = 255;
    floor->AddDecal(&decal.link);
    DrawRoom();
    const Rgb middle = At(W / 2, H / 2);
    EXPECT_GT(middle.r, 200);
    EXPECT_LT(middle.g, 40);
    // Away from the decal the floor is as before.
    const Rgb edge = At(2, 2);
    EXPECT_NEAR(edge.g, bare.g, 8);
    floor->RemoveDecal(&decal.link);
}

namespace {

// One texel of a colour.
RenderBitmap* Solid(uint8_t r, uint8_t g, uint8_t b)
{
    RenderBitmap* p = renderBitmap_CreateBlank(1, 1, RENDER_BITMAP_ARGB8888);
    if (p) {
        const uint8_t texel[4] = {b, g, r, 255};
        std::memcpy(p->pPixels, texel, sizeof texel);
    }
    return p;
}

// A material of two layers and a glow: its first layer a colour, its second
// adding blue 100 by its pass type, its glow bitmap adding green 150.
RenderMaterial* TwoLayersAndAGlow(uint8_t r, uint8_t g, uint8_t b)
{
    RenderMaterial* m = new RenderMaterial();
    m->numLayers = 2;
    m->aLayers[0].pBitmap = Solid(r, g, b);
    m->aLayers[0].bOwnsBitmap = 1;
    RenderMaterialLayer& second = m->aLayers[1];
    second.pBitmap = Solid(0, 0, 100);
    second.bOwnsBitmap = 1;
    second.source = RENDERMATERIAL_SOURCE_BITMAP;
    second.type = second.type2 = second.type3 = RENDERPASS_RGB_ADD;
    m->flags |= RENDERMATERIAL_PASSES | RENDERMATERIAL_GLOW;
    m->pGlow = Solid(0, 150, 0);
    return m;
}

struct LayerCase {
    const char* what;
    std::function<void(RenderMaterial*)> set;
    int r, g, b;  // added to what the first layer alone gives
};

// The cases both overlays are read under: every layer and the glow, the glow
// left out, a second layer that names a light map (none here: nothing drawn
// for it), and a single layer.
const LayerCase kLayerCases[] = {
    {"every layer and the glow", [](RenderMaterial*) {}, 0, 150, 100},
    {"no glow", [](RenderMaterial* m) { m->flags &= ~RENDERMATERIAL_GLOW; }, 0, 0, 100},
    {"a second layer naming a light map", [](RenderMaterial* m) { m->aLayers[1].source = RENDERMATERIAL_SOURCE_LIGHTMAP; },
     0, 150, 0},
    {"one layer", [](RenderMaterial* m) { m->numLayers = 1; }, 0, 150, 0},
    {"one layer, no glow", [](RenderMaterial* m) {
         m->numLayers = 1;
         m->flags &= ~RENDERMATERIAL_GLOW;
     },
     0, 0, 0},
};

}  // namespace

// A decal draws every layer its material names, each by its pass type, and
// the material's glow bitmap, all of it in the decal's place only.
TEST_F(GfxWorldTest, ADecalDrawsEveryLayerOfItsMaterialAndItsGlow)
{
    GameSurface* floor = Floor();
    ASSERT_NE(floor, nullptr);
    static WorldDecal decal;
    std::memset(&decal, 0, sizeof decal);
    decal.link.word0 = 1;
    decal.numVertices = 4;
    const float square[12] = {40, 40, 0.2f, 60, 40, 0.2f, 60, 60, 0.2f, 40, 60, 0.2f};
    std::memcpy(decal.aVertices, square, sizeof square);
    for (float& c : decal.color) c = 255;
    floor->AddDecal(&decal.link);
    DrawRoom();
    const Rgb edgeBefore = At(2, 2);
    for (const LayerCase& c : kLayerCases) {
        SCOPED_TRACE(c.what);
        RenderMaterial* m = TwoLayersAndAGlow(80, 0, 0);
        decal.pMaterial = m;
        c.set(m);
        DrawRoom();
        gfxDeviceTest_ExpectRgb(At(W / 2, H / 2), 80 + c.r, c.g, c.b, "on the decal");
        const Rgb edge = At(2, 2);
        EXPECT_EQ(edge.r, edgeBefore.r);
        EXPECT_EQ(edge.g, edgeBefore.g);
        EXPECT_EQ(edge.b, edgeBefore.b);
        decal.pMaterial = nullptr;
        m->Release();
    }
    floor->RemoveDecal(&decal.link);
}

// A light blob adds its first layer in the light's colour and then the
// material's other layers and glow bitmap over the pool, all of them in the
// light's colour.
TEST_F(GfxWorldTest, ALightBlobDrawsEveryLayerOfItsMaterialAndItsGlow)
{
    GameSurface* floor = Floor();
    ASSERT_NE(floor, nullptr);
    const uint32_t savedFrame = renderMain_frameNum;
    // A dark floor, so that what the pool adds shows unclipped.
    GameSurfaceGroup* group = floor->pGroup;
    RenderMaterial* const floorMaterial = group->pMaterial;
    RenderMaterial* dark = new RenderMaterial();
    dark->aLayers[0].pBitmap = Solid(20, 20, 20);
    dark->aLayers[0].bOwnsBitmap = 1;
    group->pMaterial = dark;
    DrawRoom();
    const Rgb bare = At(W / 2, H / 2);
    // Room left above the floor for what the pool adds.
    ASSERT_LT(bare.g + 40 + 150, 255);
    ASSERT_LT(bare.b + 40 + 100, 255);
    static WorldLightBlob blob;
    for (const LayerCase& c : kLayerCases) {
        SCOPED_TRACE(c.what);
        RenderMaterial* m = TwoLayersAndAGlow(40, 40, 40);
        c.set(m);
        std::memset(&blob, 0, sizeof blob);
        blob.pMaterial = m;
        blob.point = {50, 50, 0};
        blob.distance = 0;
        blob.light.intensity = 250;  // a reach of 200 covers the view
        for (float& ch : blob.light.color) ch = 255;
        // The blob belongs to the frame about to be drawn.
        renderMain_frameNum = funcMain_Swap(0);
        floor->AddToFrameList(&blob.node);
        DrawRoom();
        // The first layer in the light's colour (white) added.
        gfxDeviceTest_ExpectRgb(At(W / 2, H / 2), std::min(255, bare.r + 40 + c.r), std::min(255, bare.g + 40 + c.g),
                                std::min(255, bare.b + 40 + c.b), "in the pool");
        group->pFrameList = nullptr;
        m->Release();
    }
    group->pMaterial = floorMaterial;
    dark->Release();
    renderMain_frameNum = savedFrame;
}
