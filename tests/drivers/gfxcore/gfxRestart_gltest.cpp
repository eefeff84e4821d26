// Restarts of the renderer and of the driver under it, drawn for real and
// read back: nothing kept from the earlier run (texture handles, the current
// camera, the state word) may stand for something of the new one; and bad
// data refused on the way leaves the display up.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "support/gfxDeviceTest.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Render/renderBitmap.h"
#include "Render/renderCamera.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "Render/renderOptions.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdPlatform.h"
#include "platform/platFile.h"
#include "support/kadWriter.h"

namespace {

constexpr int W = 64, H = 48;

using Rgb = GfxRgb;
constexpr auto At = gfxDeviceTest_At;
constexpr auto ExpectRgb = gfxDeviceTest_ExpectRgb;

// A blank 2 x 2 bitmap of one colour (bytes blue, green, red, alpha).
RenderBitmap* Solid(uint8_t r, uint8_t g, uint8_t b)
{
    RenderBitmap* bm = renderBitmap_CreateBlank(2, 2, RENDER_BITMAP_ARGB8888);
    for (int i = 0; bm && i < 4; ++i) {
        uint8_t* p = bm->pPixels + 4 * i;
        p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
    }
    return bm;
}

void DrawLeftHalf(RenderBitmap* bm)
{
    const float points[] = {0, 0, 0, W / 2.0f, 0, 0, W / 2.0f, H, 0, 0, H, 0};
    const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
    renderMain_DrawScreenFace(points, uvs, 4, bm, 0, 255.0f);
}

// A face 100 ahead of a camera at the origin looking along +y, filling the view.
void DrawWorldFace(uint8_t r, uint8_t g, uint8_t b)
{
    const float pos[] = {-200, 100, -200, 200, 100, -200, 200, 100, 200, -200, 100, 200};
    float colors[16];
    for (int i = 0; i < 4; ++i) colors[i * 4] = r, colors[i * 4 + 1] = g, colors[i * 4 + 2] = b, colors[i * 4 + 3] = 255;
    funcDraw_Face(4, pos, 0, 0, nullptr, colors, 0);
}

class GfxRestartTest : public GfxDeviceTest {
protected:
    void SetUp() override
    {
        // The renderer starts its resource modules itself.
        if (renderBitmap_bStartup) renderBitmap_Shutdown();
        stdDebug_nAssertions = 0;
        window = SDL_CreateWindow("gfxcore restarts", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        stdPlatform_SetMainWindow(window);
        saved = renderOptions;
        gfxDeviceTest_Options(renderOptions, W, H);
        renderOptions.gamma = 1.0f;
        std::snprintf(renderOptions.driver, sizeof renderOptions.driver, "gfxcore.dll");
    }
    void TearDown() override
    {
        if (renderMain_bStartup) renderMain_Shutdown();
        stdPlatform_SetMainWindow(nullptr);
        renderOptions = saved;
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
    }

    RenderOptions saved;
};

}  // namespace

TEST_F(GfxRestartTest, ARestartedRendererDrawsEachBitmapItsOwnTextureWithTheCameraSetAgain)
{
    ASSERT_EQ(renderMain_Startup(), 1);
    RenderBitmap* red = Solid(255, 0, 0);
    ASSERT_NE(red, nullptr);
    RenderCanvas* canvas = renderMain_NewCanvas(0, 0, 0, W - 1, H - 1);
    RenderCamera* camera = RenderCamera::Create(90, 0, 1, 1000, 1);
    camera->SetCanvas(canvas);
    camera->SetMatrix(mathMatrix_identity);
    camera->SetCurrent();
    renderMain_SetStateFlags(8);
    funcMain_Clear(0, 0);
    DrawLeftHalf(red);
    ExpectRgb(At(8, 24), 255, 0, 0, "first run");
    const RasterTextureHandle before = red->hTexture;
    EXPECT_NE(before, 0u);

    ASSERT_EQ(renderMain_Shutdown(), 1);
    ASSERT_EQ(renderMain_Startup(), 1);
    EXPECT_EQ(renderMain_stateFlags, 0u);  // the new driver's word
    EXPECT_EQ(renderMain_pCurrentCamera, nullptr);

    // The new driver's first texture takes the first slot of its empty table.
    RenderBitmap* green = Solid(0, 255, 0);
    ASSERT_NE(green, nullptr);
    green->Precache();
    ASSERT_NE(green->hTexture, 0u);
    funcMain_Clear(0, 0);
    DrawLeftHalf(red);
    ExpectRgb(At(8, 24), 255, 0, 0, "the earlier bitmap after the restart");
    EXPECT_NE(red->hTexture, green->hTexture);
    DrawLeftHalf(green);
    ExpectRgb(At(8, 24), 0, 255, 0, "the new bitmap");

    // Setting the same camera again reaches the new driver, so the world is drawn.
    camera->SetCurrent();
    funcMain_Clear(0, 0);
    DrawWorldFace(0, 0, 255);
    ExpectRgb(At(W / 2, H / 2), 0, 0, 255, "world face through the camera set again");
    EXPECT_EQ(stdDebug_nAssertions, 0u);

    RenderCamera::Destroy(camera);
    renderMain_FreeCanvas(canvas);
    red->Release();
    green->Release();
}

TEST_F(GfxRestartTest, HandlesFromAnEarlierDriverStartNameNothingAndMaterialsRemakeTheirTextures)
{
    ASSERT_NO_FATAL_FAILURE(StartDevice("gfxcore driver restart", W, H));
    uint8_t redPixels[4] = {0, 0, 255, 255}, greenPixels[4] = {0, 255, 0, 255};
    RenderBitmap red = {}, green = {};
    red.pixelType = green.pixelType = RENDER_BITMAP_ARGB8888;
    red.width = red.height = green.width = green.height = 1;
    red.pPixels = redPixels;
    green.pPixels = greenPixels;
    ASSERT_NE(funcTexture_PreCacheMipMap(&red), 0u);
    StopDevice();

    ASSERT_NO_FATAL_FAILURE(StartDevice("gfxcore driver restart", W, H));
    ASSERT_NE(funcTexture_PreCacheMipMap(&green), 0u);
    RasterVertex v[4] = {};
    const float xy[4][2] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
    for (int i = 0; i < 4; ++i) v[i].x = xy[i][0], v[i].y = xy[i][1], v[i].u = xy[i][0] / W, v[i].v = xy[i][1] / H;
    funcMain_Clear(0, 0);
    funcDraw_ScreenFaceImmediate(4, v, 0, red.hTexture, 0xFFFFFFFF);
    ExpectRgb(At(W / 2, H / 2), 255, 255, 255, "a stale handle draws untextured, never the new texture");

    // A material shows its bitmap again: the texture is made anew.
    RenderMaterial material;
    material.aLayers[0].pBitmap = &red;
    const float rect[4] = {0, 0, W, H};
    funcDraw_ScreenFace(&material, rect, nullptr, 0xFFFFFFFF, nullptr);
    ExpectRgb(At(W / 2, H / 2), 255, 0, 0, "the material's bitmap");
    EXPECT_NE(red.hTexture, green.hTexture);
    funcTexture_UncacheMipMap(&red);
    funcTexture_UncacheMipMap(&green);
    material.aLayers[0].pBitmap = nullptr;
    StopDevice();
}

TEST_F(GfxRestartTest, AnAnimationWithTooManyKeyTagsIsRefusedAndTheDisplayStaysUp)
{
    ASSERT_EQ(renderMain_Startup(), 1);
    stdFile_Startup();
    KadAnimation bad;
    KadCurve curve;
    const float from[3] = {0, 0, 0}, change[3] = {90, 0, 0};
    curve.keys.push_back(kadWriter_LinearKey(0, 10, from, change));
    bad.curves.push_back(curve);
    bad.tags.assign(200, KadTag{1, 1});
    std::vector<uint8_t> bytes = kadWriter_Write(bad);
    platFile_AddMemoryFile("3D/Anims/tags200.kad", bytes.data(), bytes.size());
    RenderKeyframe* k = renderKeyframe_Get("tags200", 0);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->Load(), 0);
    EXPECT_NE(k->flags & RENDERKEYFRAME_FAILED, 0u);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    k->Release();
    platFile_ClearMemoryFiles();
    stdFile_Shutdown();

    funcMain_Clear(0x00FF8000, 0);
    ExpectRgb(At(4, 4), 255, 128, 0, "the display after the refusal");
}
