// Surface groups of the sample level drawn by the OpenGL driver and read
// back: the light map's texels show, modulated over the group's material.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "support/gfxDeviceTest.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Game/Gamelib/gameWorld.h"
#include "Render/renderBitmap.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "Render/renderOptions.h"
#include "base/stdDebug.h"

namespace {

constexpr int W = 64, H = 48;

struct Rgb {
    int r, g, b;
};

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
        std::string path = std::string(CORVANE_BINARY_DIR) + "/gamedata/Levels/level01.kil";
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr) << path;
        std::vector<uint8_t> bytes;
        uint8_t buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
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

    Rgb At(int x, int y)
    {
        RasterLockInfo info = {};
        const uint8_t* p = static_cast<const uint8_t*>(funcMain_LockBuffer(&info));
        EXPECT_NE(p, nullptr);
        Rgb c{0, 0, 0};
        if (p && info.depth == 32) {
            const uint8_t* q = p + y * info.pitch + x * 4;
            c = Rgb{q[2], q[1], q[0]};
        }
        funcMain_UnlockBuffer();
        return c;
    }

    // A light-map texel as 8-bit channels.
    Rgb Texel(const RenderMaterial* lightMap, int x, int y)
    {
        const RenderBitmap* b = lightMap->aLayers[0].pBitmap;
        const uint8_t* p = b->pPixels + 2 * (y * b->width + x);
        uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
        return Rgb{((v >> 11) & 31) * 255 / 31, ((v >> 5) & 63) * 255 / 63, (v & 31) * 255 / 31};
    }

    GameWorld* world = nullptr;
    RenderCanvas* canvas = nullptr;
    RenderCamera* camera = nullptr;
};

TEST_F(GfxSurfaceTest, TheHallsWallShowsItsLightMap)
{
    GameSector& hall = world->aSectors[0];
    ASSERT_EQ(hall.numGroups, 1);
    GameSurfaceGroup& g = hall.aGroups[0];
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
    GameSurfaceGroup& g = hall.aGroups[0];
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
    GameSurfaceGroup& g = hall.aGroups[0];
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

}  // namespace
