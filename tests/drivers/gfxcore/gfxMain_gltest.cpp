// The OpenGL raster driver drawn for real (under Xvfb with Mesa's software
// rasterizer) and read back through its frame-buffer lock.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "support/gfxDeviceTest.h"
#include "support/testXWindow.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Gamelib/gameSector.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "Render/renderOptions.h"
#include "Game/Sim/simControl.h"
#include "base/stdDebug.h"
#include "support/testTempDir.h"

namespace {

constexpr int W = 64, H = 48;

using Pixel = GfxRgb;

class GfxcoreTest : public GfxDeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDevice("gfxcore test", W, H));
    }
    void TearDown() override
    {
        StopDevice();
    }

    // Reads one pixel of the 32-bit frame (x right, y down).
    Pixel At(int x, int y) { return gfxDeviceTest_At(x, y); }

};

void ExpectPixel(Pixel p, uint8_t r, uint8_t g, uint8_t b, const char* where)
{
    EXPECT_NEAR(p.r, r, 2) << where;
    EXPECT_NEAR(p.g, g, 2) << where;
    EXPECT_NEAR(p.b, b, 2) << where;
}

class GfxcoreFullScreenTest : public GfxDeviceTest {
protected:
    void TearDown() override { StopDevice(); }
};

} // namespace

// Full screen where no window manager takes the window whole (the display
// here has none): the frame is fit to the size SDL reckons the window has, so
// the window must really have that size, the screen's, or the player sees the
// lower left of a frame too big for it, its top cut off.
TEST_F(GfxcoreFullScreenTest, TheWindowCoversTheScreenTheFrameIsFitTo)
{
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
    window = SDL_CreateWindow("gfxcore full screen", 0, 0, 800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    gfxDeviceTest_Options(options, 800, 600);
    options.renderFlags &= ~RENDER_FLAG_WINDOWED;
    device = funcMain_Startup(window);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(funcMain_Open(&options), 1);

    struct Step {
        int w, h;
        const char* what;
    };
    const Step steps[] = {{800, 600, "opened at a size the desktop is not"},
                          {640, 480, "set smaller"},
                          {desktop.w, desktop.h, "set to the desktop's size"},
                          {800, 600, "set back"}};
    for (const Step& s : steps) {
        if (&s != &steps[0]) {
            ASSERT_EQ(funcMain_SetResolution(s.w, s.h, 32), 1) << s.what;
        }
        SDL_PumpEvents();
        int dw = 0, dh = 0, xw = 0, xh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        ASSERT_TRUE(testX_WindowSize(window, &xw, &xh)) << s.what;
        EXPECT_EQ(xw, dw) << s.what;
        EXPECT_EQ(xh, dh) << s.what;
        SDL_DisplayMode shown{};
        ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &shown), 0) << SDL_GetError();
        EXPECT_EQ(xw, shown.w) << s.what;
        EXPECT_EQ(xh, shown.h) << s.what;
    }
}

TEST_F(GfxcoreTest, DeviceDescriptionAndClear)
{
    EXPECT_GE(device->numModes, 2u);
    EXPECT_EQ(device->numDevices, 1u);
    EXPECT_EQ(device->caps & RASTER_CAPS_32BIT_TEXTURES, RASTER_CAPS_32BIT_TEXTURES);
    EXPECT_EQ(device->caps & RASTER_CAPS_NO_GAMMA, 0u);
    EXPECT_GT(std::strlen(device->aDevices[0].name), 0u);
    EXPECT_EQ(device->aModes[0].width, 640);

    funcMain_Clear(0x00FF8000, 0);
    ExpectPixel(At(0, 0), 255, 128, 0, "cleared");
    ExpectPixel(At(W - 1, H - 1), 255, 128, 0, "cleared corner");

    // A clip rectangle limits the clear; given inside out it is put in order.
    funcMain_SetClipRect(W, H, W / 2, 0);
    funcMain_Clear(0x000000FF, 0);
    ExpectPixel(At(1, 1), 255, 128, 0, "outside the clip");
    ExpectPixel(At(W - 2, 1), 0, 0, 255, "inside the clip");
}

TEST_F(GfxcoreTest, ScreenFaceWithAKnownColourReadsBack)
{
    funcMain_Clear(0, 0);
    RasterVertex v[4] = {};
    const float xy[4][2] = {{16, 12}, {48, 12}, {48, 36}, {16, 36}};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xy[i][0];
        v[i].y = xy[i][1];
    }
    funcDraw_ScreenFaceImmediate(4, v, 11, 0, 0xFF20C040);
    ExpectPixel(At(32, 24), 0x20, 0xC0, 0x40, "inside the face");
    ExpectPixel(At(4, 4), 0, 0, 0, "outside the face");

    // Half alpha over black gives half the colour.
    funcDraw_ScreenFaceImmediate(4, v, 11, 0, 0x80FFFFFF);
    Pixel p = At(32, 24);
    EXPECT_NEAR(p.r, 0x20 + (255 - 0x20) * 128 / 255, 3);
    // Without a blend flag the face covers whatever its alpha.
    funcDraw_ScreenFaceImmediate(4, v, 8, 0, 0x20FF00FF);
    ExpectPixel(At(32, 24), 255, 0, 255, "covered");
}

TEST_F(GfxcoreTest, TexturedScreenFaceKeepsTheImageUpright)
{
    // 2 x 2, rows bottom first: bottom blue, white; top red, green.
    uint8_t pixels[16] = {255, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255};
    RenderBitmap bitmap = {};
    std::snprintf(bitmap.name, sizeof(bitmap.name), "quads");
    bitmap.pixelType = RENDER_BITMAP_ARGB8888;
    bitmap.width = bitmap.height = 2;
    bitmap.pPixels = pixels;

    funcMain_Clear(0, 0);
    const float points[] = {0, 0, 0, W, 0, 0, W, H, 0, 0, H, 0};
    const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
    renderMain_DrawScreenFace(points, uvs, 4, &bitmap, 0, 255.0f);
    EXPECT_NE(bitmap.hTexture, 0u);
    ExpectPixel(At(8, 8), 255, 0, 0, "top left");
    ExpectPixel(At(W - 8, 8), 0, 255, 0, "top right");
    ExpectPixel(At(8, H - 8), 0, 0, 255, "bottom left");
    ExpectPixel(At(W - 8, H - 8), 255, 255, 255, "bottom right");

    // New pixels under the same handle after a re-cache.
    std::memset(pixels, 0, sizeof(pixels));
    for (int i = 3; i < 16; i += 4) pixels[i] = 255;
    EXPECT_EQ(funcTexture_RecacheHandle(bitmap.hTexture), bitmap.hTexture);
    renderMain_DrawScreenFace(points, uvs, 4, &bitmap, 0, 255.0f);
    ExpectPixel(At(8, 8), 0, 0, 0, "re-cached");

    funcTexture_UncacheMipMap(&bitmap);
    EXPECT_EQ(bitmap.hTexture, 0u);

    // A bitmap the driver cannot read gets no handle.
    RenderBitmap empty = {};
    EXPECT_EQ(funcTexture_PreCacheMipMap(&empty), 0u);
    EXPECT_EQ(empty.hTexture, 0u);
}

TEST_F(GfxcoreTest, WorldFaceThroughTheCurrentCamera)
{
    RenderCanvas* canvas = renderMain_NewCanvas(0, 0, 0, W - 1, H - 1);
    RenderCamera* camera = RenderCamera::Create(90, 0, 1, 1000, 1);
    camera->SetCanvas(canvas);
    Matrix34 m = mathMatrix_identity;  // at the origin looking along +y
    camera->SetMatrix(m);
    funcCamera_SetCurrent(camera);

    funcMain_Clear(0, 0);
    // A square 100 ahead, 100 across: 32 of the 64 pixels in the middle.
    const float pos[] = {-50, 100, -50, 50, 100, -50, 50, 100, 50, -50, 100, 50};
    const float colors[] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    funcDraw_Face(4, pos, 0, 0, nullptr, colors, 0);
    ExpectPixel(At(W / 2, H / 2), 255, 0, 0, "centre");
    ExpectPixel(At(2, 2), 0, 0, 0, "edge");

    // A nearer face wins the depth test; a farther one drawn later does not.
    const float nearPos[] = {-10, 50, -10, 10, 50, -10, 10, 50, 10, -10, 50, 10};
    const float farPos[] = {-400, 200, -400, 400, 200, -400, 400, 200, 400, -400, 200, 400};
    const float blue[] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    const float green[] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    funcDraw_Face(4, nearPos, 0, 0, nullptr, blue, 0);
    funcDraw_Face(4, farPos, 0, 0, nullptr, green, 0);
    ExpectPixel(At(W / 2, H / 2), 0, 0, 255, "nearest");
    ExpectPixel(At(W / 2 + 10, H / 2), 255, 0, 0, "middle");
    ExpectPixel(At(2, 2), 0, 255, 0, "far one around it");

    funcCamera_SetCurrent(nullptr);
    RenderCamera::Destroy(camera);
    renderMain_FreeCanvas(canvas);
}

TEST_F(GfxcoreTest, MaterialsGiveScreenFacesAndSpritesTheirTexture)
{
    uint8_t pixels[4] = {0, 0, 255, 255};  // one red pixel (blue, green, red, alpha)
    RenderBitmap bitmap = {};
    bitmap.pixelType = RENDER_BITMAP_ARGB8888;
    bitmap.width = bitmap.height = 1;
    bitmap.pPixels = pixels;
    ASSERT_NE(funcTexture_PreCacheMipMap(&bitmap), 0u);
    RenderMaterial material;
    material.aLayers[0].pBitmap = &bitmap;

    funcMain_Clear(0, 0);
    const float rect[4] = {0, 0, W / 2.0f, H};
    funcDraw_ScreenFace(&material, rect, nullptr, 0xFFFFFFFF, nullptr);
    ExpectPixel(At(4, 4), 255, 0, 0, "textured half");
    ExpectPixel(At(W - 4, 4), 0, 0, 0, "other half");
    // Without a material the face is its colour; alpha blends it.
    funcDraw_ScreenFace(nullptr, rect, nullptr, 0x800000FF, nullptr);
    Pixel p = At(4, 4);
    EXPECT_NEAR(p.r, 127, 3);
    EXPECT_NEAR(p.b, 128, 3);

    RenderCanvas* canvas = renderMain_NewCanvas(0, 0, 0, W - 1, H - 1);
    RenderCamera* camera = RenderCamera::Create(90, 0, 1, 1000, 1);
    camera->SetCanvas(canvas);
    camera->SetMatrix(mathMatrix_identity);
    funcCamera_SetCurrent(camera);
    funcMain_Clear(0, 0);
    RasterSprite sprite = {0, 100, 0, 20, 0xFFFFFFFF, 0};
    funcDraw_SpriteList(&material, &sprite, 1, 0);
    ExpectPixel(At(W / 2, H / 2), 255, 0, 0, "sprite");
    ExpectPixel(At(1, 1), 0, 0, 0, "around the sprite");
    funcCamera_SetCurrent(nullptr);
    RenderCamera::Destroy(camera);
    renderMain_FreeCanvas(canvas);
    funcTexture_UncacheMipMap(&bitmap);
}

TEST_F(GfxcoreTest, SurfaceGroupDrawsItsSurfacesAndStampsThem)
{
    uint8_t pixels[4] = {255, 0, 0, 255};  // blue
    RenderBitmap bitmap = {};
    bitmap.pixelType = RENDER_BITMAP_ARGB8888;
    bitmap.width = bitmap.height = 1;
    bitmap.pPixels = pixels;
    ASSERT_NE(funcTexture_PreCacheMipMap(&bitmap), 0u);
    RenderMaterial material;
    material.aLayers[0].pBitmap = &bitmap;

    RenderCanvas* canvas = renderMain_NewCanvas(0, 0, 0, W - 1, H - 1);
    RenderCamera* camera = RenderCamera::Create(90, 0, 1, 1000, 1);
    camera->SetCanvas(canvas);
    camera->SetMatrix(mathMatrix_identity);
    funcCamera_SetCurrent(camera);

    const float pool[] = {-50, 100, -50, 50, 100, -50, 50, 100, 50, -50, 100, 50};
    GameSectorVert records[8] = {};
    for (uint16_t i = 0; i < 4; ++i) records[i].vertexIndex = i;
    for (uint16_t i = 4; i < 8; ++i) records[i].vertexIndex = static_cast<uint16_t>(i == 7 ? 9 : i - 4);
    GameSurface surfaces[2] = {};
    GameSurfaceGroup group = {};
    for (int i = 0; i < 2; ++i) {
        surfaces[i].pGroup = &group;
        surfaces[i].numVertices = 4;
        surfaces[i].pVertexRecords = records + i * 4;
    }
    group.pMaterial = &material;
    group.pSurfaces = surfaces;
    group.numSurfaces = 2;

    funcMain_Clear(0, 0);
    uint32_t frame = funcMain_Swap(0);
    funcDraw_SetVertexPool(pool, 4);
    // The second surface names vertex 9 of a pool of 4: refused, not drawn.
    EXPECT_EQ(funcDraw_SurfaceGroup(&group, 0), 1);
    EXPECT_EQ(surfaces[0].drawnFrame, frame);
    EXPECT_EQ(surfaces[1].drawnFrame, 0u);
    ExpectPixel(At(W / 2, H / 2), 0, 0, 255, "surface");
    ExpectPixel(At(1, 1), 0, 0, 0, "around it");

    funcCamera_SetCurrent(nullptr);
    EXPECT_EQ(funcDraw_SurfaceGroup(&group, 0), 0);  // no camera: nothing drawn
    RenderCamera::Destroy(camera);
    renderMain_FreeCanvas(canvas);
    funcTexture_UncacheMipMap(&bitmap);
}

TEST_F(GfxcoreTest, EachListKindCoversTheMiddleOfTheView)
{
    RenderCanvas* canvas = renderMain_NewCanvas(0, 0, 0, W - 1, H - 1);
    RenderCamera* camera = RenderCamera::Create(90, 0, 1, 1000, 1);
    camera->SetCanvas(canvas);
    camera->SetMatrix(mathMatrix_identity);
    funcCamera_SetCurrent(camera);

    // Everything is a 60-wide square 100 ahead (about 19 pixels across), in a
    // colour of its own.
    const float kRed[4] = {255, 0, 0, 255};
    RasterQuad quad = {};
    const float corners[4][3] = {{-30, 100, -30}, {30, 100, -30}, {30, 100, 30}, {-30, 100, 30}};
    for (int i = 0; i < 4; ++i) {
        quad.aCorners[i] = RasterListVertex{corners[i][0], corners[i][1], corners[i][2], 0, 0, 0xFF00FF00};
    }
    RasterFan fan = {};
    const float fanMatrix[12] = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 100, 0};  // disc facing the camera
    std::memcpy(fan.matrix, fanMatrix, sizeof(fanMatrix));
    fan.size = 30;
    std::memcpy(fan.color, kRed, sizeof(kRed));
    RasterStripPair pairs[3] = {};
    for (int i = 0; i < 3; ++i) {
        float x = -30 + 30.0f * i;
        RasterStripPair& p = pairs[i];
        p.bottom[0] = p.top[0] = x;
        p.bottom[1] = p.top[1] = 100;
        p.bottom[2] = -30;
        p.top[2] = 30;
        for (int k = 0; k < 4; ++k) p.colorBottom[k] = p.colorTop[k] = k == 2 || k == 3 ? 255.0f : 0.0f;
    }
    RasterHalo halo = {0, 100, 0, 0xFFFFFF00, 0, {}, 30};

    struct Case { const char* name; Pixel expected; };
    for (Case c : {Case{"quad", {0, 255, 0}}, Case{"fan", {255, 0, 0}}, Case{"strip", {0, 0, 255}},
                   Case{"halo", {255, 255, 0}}}) {
        SCOPED_TRACE(c.name);
        funcMain_Clear(0, 0);
        std::string n = c.name;
        if (n == "quad") {
            EXPECT_EQ(funcDraw_QuadList(&quad, 1, nullptr, 0), 1);
        } else if (n == "fan") {
            EXPECT_EQ(funcDraw_FanList(&fan, 1, nullptr, 0), 1);
        } else if (n == "strip") {
            EXPECT_EQ(funcDraw_QuadStrip(pairs, 3, nullptr, 0), 3);
        } else {
            funcDraw_HaloList(nullptr, &halo, 1, 0);
        }
        ExpectPixel(At(W / 2, H / 2), c.expected.r, c.expected.g, c.expected.b, "middle");
        ExpectPixel(At(W / 2 + 6, H / 2 - 5), c.expected.r, c.expected.g, c.expected.b, "off the middle");
        ExpectPixel(At(1, 1), 0, 0, 0, "corner");
    }

    funcCamera_SetCurrent(nullptr);
    RenderCamera::Destroy(camera);
    renderMain_FreeCanvas(canvas);
}

TEST_F(GfxcoreTest, SixteenBitModeLockAndUnlock)
{
    ASSERT_EQ(funcMain_SetResolution(32, 24, 16), 1);
    EXPECT_EQ(options.screenWidth, 32);
    EXPECT_EQ(options.screenDepth, 16);
    EXPECT_EQ(funcMain_SetResolution(0, 24, 16), 0);
    EXPECT_EQ(funcMain_SetResolution(32, 24, 12), 0);

    funcMain_Clear(0x00FF0000, 0);
    RasterLockInfo info = {};
    uint8_t* p = static_cast<uint8_t*>(funcMain_LockBuffer(&info));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(info.depth, 16u);
    EXPECT_EQ(info.width, 32u);
    EXPECT_EQ(info.pitch, 64u);
    uint16_t v;
    std::memcpy(&v, p, 2);
    EXPECT_EQ(v, 0xF800);
    // Written into the locked buffer: blue at the top-left pixel.
    v = 0x001F;
    std::memcpy(p, &v, 2);
    funcMain_UnlockBuffer();
    p = static_cast<uint8_t*>(funcMain_LockBuffer(&info));
    ASSERT_NE(p, nullptr);
    std::memcpy(&v, p, 2);
    EXPECT_EQ(v, 0x001F);
    std::memcpy(&v, p + 2, 2);
    EXPECT_EQ(v, 0xF800);
    funcMain_UnlockBuffer();
}

TEST_F(GfxcoreTest, SwapNumbersFramesAndKeepsTheFrameReadable)
{
    uint32_t first = funcMain_Swap(0);
    EXPECT_EQ(funcMain_Swap(0), first + 1);
    funcMain_Clear(0x0000FF00, 0);
    renderMain_Present(1);
    ExpectPixel(At(5, 5), 0, 255, 0, "after the present");
    RasterStats stats = {};
    funcMain_GetStats(&stats, 1);
    EXPECT_EQ(stats.frameNum, renderMain_frameNum);
}

TEST_F(GfxcoreTest, EveryEntrySurvivesTheDriversShutdown)
{
    funcMain_Close();
    funcMain_Shutdown();
    funcMain_Shutdown();

    uint32_t frame = funcMain_Swap(0);
    EXPECT_EQ(funcMain_Swap(0), frame + 1);
    funcMain_Clear(1, 0);
    EXPECT_EQ(funcMain_LockBuffer(nullptr), nullptr);
    funcMain_UnlockBuffer();
    EXPECT_EQ(funcMain_SetResolution(640, 480, 16), 0);
    funcMain_SetClipRect(0, 0, 10, 10);
    funcMain_SetGamma(1.2, 1.2, 1.2);
    funcMain_FlushFrames(0);
    float fog[3] = {1, 1, 1};
    funcMode_SetFog(1, 10, 100, fog);
    funcMode_SetFlags(6);
    RasterVertex v[3] = {};
    funcDraw_ScreenFaceImmediate(3, v, 11, 5, 0xFFFFFFFF);
    const float rect[4] = {0, 0, 10, 10};
    funcDraw_ScreenFace(nullptr, rect, nullptr, 0xFF000000, nullptr);
    const float pos[9] = {};
    funcDraw_Face(3, pos, 0, 0, nullptr, nullptr, 0);
    funcDraw_FlushCache(1);
    RasterSprite sprite = {};
    funcDraw_SpriteList(nullptr, &sprite, 1, 0);
    RasterHalo halo = {};
    funcDraw_HaloList(nullptr, &halo, 1, 0);
    RasterQuad quad = {};
    funcDraw_QuadList(&quad, 1, nullptr, 0);
    RasterFan fan = {};
    funcDraw_FanList(&fan, 1, nullptr, 0);
    RasterStripPair pairs[2] = {};
    funcDraw_QuadStrip(pairs, 2, nullptr, 0);
    RenderBitmap bitmap = {};
    EXPECT_EQ(funcTexture_PreCacheMipMap(&bitmap), 0u);
    funcTexture_UncacheMipMap(&bitmap);
    RenderLight light = {};
    funcLight_AddLight(nullptr, &light, 0);
    funcLight_ClearLights();
    EXPECT_EQ(funcMain_Open(&options), 0);
    EXPECT_EQ(stdDebug_nAssertions, 0u);

    // And it starts again on the same window, with nothing of what was set
    // while it was down: the white fog above would wash out this red face.
    ASSERT_NE(funcMain_Startup(window), nullptr);
    ASSERT_EQ(funcMain_Open(&options), 1);
    funcMain_Clear(0x00FFFFFF, 0);
    ExpectPixel(At(1, 1), 255, 255, 255, "after a new start");
    RenderCanvas* canvas = renderMain_NewCanvas(0, 0, 0, W - 1, H - 1);
    RenderCamera* camera = RenderCamera::Create(90, 0, 1, 1000, 1);
    camera->SetCanvas(canvas);
    camera->SetMatrix(mathMatrix_identity);
    funcCamera_SetCurrent(camera);
    const float facePos[] = {-500, 150, -500, 500, 150, -500, 500, 150, 500, -500, 150, 500};
    const float red[] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    funcDraw_Face(4, facePos, 0, 0, nullptr, red, 0);
    ExpectPixel(At(W / 2, H / 2), 255, 0, 0, "unfogged");
    funcCamera_SetCurrent(nullptr);
    RenderCamera::Destroy(camera);
    renderMain_FreeCanvas(canvas);
}

// A strip's texture runs across it by the u of each pair's two ends and along
// it by their v; a subtractive particle material takes its colour away from
// what is there.
TEST_F(GfxcoreTest, StripsTakeEachEndsTextureCoordinatesAndSubtractiveParticlesDarken)
{
    // Four texels: red, red, green, green from u 0 to 1.
    uint8_t pixels[16] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    RenderBitmap bitmap;
    gfxDeviceTest_Bitmap(bitmap, pixels, 4, 1);
    RenderMaterial material;
    material.aLayers[0].pBitmap = &bitmap;
    StartWorldCamera(W, H);

    // Two pairs side by side 100 ahead, each from z -30 (u 0) to z 30 (u 1).
    RasterStripPair pairs[2] = {};
    for (int i = 0; i < 2; ++i) {
        RasterStripPair& p = pairs[i];
        p.bottom[0] = p.top[0] = i ? 30.0f : -30.0f;
        p.bottom[1] = p.top[1] = 100;
        p.bottom[2] = -30;
        p.top[2] = 30;
        p.uBottom = 0.0f;
        p.uTop = 1.0f;
        p.vBottom = p.vTop = static_cast<float>(i);
        for (int k = 0; k < 4; ++k) p.colorBottom[k] = p.colorTop[k] = 255.0f;
    }
    funcMain_Clear(0, 0);
    EXPECT_EQ(funcDraw_QuadStrip(pairs, 2, &material, 0), 2);
    ExpectPixel(At(W / 2, H / 2 + 5), 255, 0, 0, "the bottom end's half");
    ExpectPixel(At(W / 2, H / 2 - 5), 0, 255, 0, "the top end's half");

    // A grey sprite of a subtractive material over a white screen.
    uint8_t grey[4] = {64, 64, 64, 255};
    RenderBitmap greyBitmap;
    gfxDeviceTest_Bitmap(greyBitmap, grey, 1, 1);
    RenderMaterial smoke;
    smoke.flags |= RENDERMATERIAL_SUBBLEND;
    smoke.aLayers[0].pBitmap = &greyBitmap;
    smoke.aLayers[0].type = smoke.aLayers[0].type2 = smoke.aLayers[0].type3 = RENDERPASS_SUBPARTICLE;
    const float screen[4] = {0, 0, W, H};
    funcDraw_ScreenFace(nullptr, screen, nullptr, 0xFFFFFFFF, nullptr);
    RasterSprite sprite = {0, 100, 0, 20, 0xFFFFFFFF, 0};
    funcDraw_SpriteList(&smoke, &sprite, 1, 0);
    ExpectPixel(At(W / 2, H / 2), 191, 191, 191, "white less the grey");
    ExpectPixel(At(1, 1), 255, 255, 255, "around the sprite");

    StopWorldCamera();
    funcTexture_UncacheMipMap(&greyBitmap);
    funcTexture_UncacheMipMap(&bitmap);
}

namespace {

// The level a channel shows at a gamma: min(255, trunc(255 x (c / 255)^(1 / gamma))).
int Shown(int c, float gamma)
{
    const float v = std::floor(255.0f * std::pow(static_cast<float>(c) / 255.0f, 1.0f / gamma));
    return v >= 255.0f ? 255 : static_cast<int>(v);
}

// A frame of every level: each pixel's own red, green and blue.
void DrawnLevels(int x, int y, int* r, int* g, int* b)
{
    *r = (x * 4 + y) & 255;
    *g = (y * 5 + x * 3 + 17) & 255;
    *b = 255 - *r;
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::vector<uint8_t> out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return out;
}

} // namespace

// The options' gamma is the display's: the frame keeps the levels drawn (a
// lock reads them back as drawn), the window the player looks at shows each
// level through the gamma curve, and a screenshot writes exactly what the
// window shows, at the default gamma and at either end of the options' range.
TEST_F(GfxcoreTest, TheWindowShowsTheFrameAtTheOptionsGammaAndTheScreenshotWritesIt)
{
    const float savedGamma = renderOptions.gamma;
    const uint32_t savedCounter = simControl_shotCounter;
    TestTempDir dir;
    TestScopedCwd cwd(dir.Path());
    for (const float gamma : {1.0f, 1.4f, 0.5f, 2.0f}) {
        SCOPED_TRACE(gamma);
        RasterLockInfo info = {};
        uint8_t* p = static_cast<uint8_t*>(funcMain_LockBuffer(&info));
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(info.depth, 32u);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                int r, g, b;
                DrawnLevels(x, y, &r, &g, &b);
                uint8_t* q = p + y * info.pitch + x * 4;
                q[0] = static_cast<uint8_t>(b), q[1] = static_cast<uint8_t>(g), q[2] = static_cast<uint8_t>(r);
            }
        funcMain_UnlockBuffer();
        // As the program sends it: the options' value widened, three times.
        renderOptions.gamma = gamma;
        funcMain_SetGamma(gamma, gamma, gamma);
        funcMain_Swap(0);

        std::vector<uint8_t> shown;
        int wrong = W * H;
        // Tests side by side on one display open their windows over this
        // one for a moment: it is raised and the frame shown again, a few
        // times at most, before what the window shows counts.
        for (int attempt = 0; attempt < 5 && wrong; ++attempt) {
            if (attempt) {
                testX_RaiseWindow(window);
                funcMain_Swap(0);
            }
            int ww = 0, wh = 0;
            ASSERT_TRUE(testX_WindowPixels(window, shown, &ww, &wh));
            ASSERT_EQ(ww, W);
            ASSERT_EQ(wh, H);
            wrong = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    int r, g, b;
                    DrawnLevels(x, y, &r, &g, &b);
                    const uint8_t* o = &shown[(static_cast<size_t>(y) * W + x) * 3];
                    wrong += o[0] != Shown(r, gamma) || o[1] != Shown(g, gamma) || o[2] != Shown(b, gamma);
                }
        }
        EXPECT_EQ(wrong, 0) << "pixels of the window off the curve";
        int r, g, b;
        DrawnLevels(10, 20, &r, &g, &b);
        const Pixel kept = At(10, 20);
        EXPECT_EQ(kept.r, r) << "the frame keeps the level drawn";
        EXPECT_EQ(kept.g, g);
        EXPECT_EQ(kept.b, b);

        ASSERT_EQ(simControl_TakeScreenshot(), 1);
        char name[32];
        std::snprintf(name, sizeof name, "SHOT%04u.BMP", simControl_shotCounter - 1);
        const std::vector<uint8_t> bmp = ReadAll(dir.File(name));
        ASSERT_EQ(bmp.size(), 54u + W * H * 4);
        int differ = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t* f = &bmp[54 + (static_cast<size_t>(H - 1 - y) * W + x) * 4];  // bottom-up, blue first
                const uint8_t* o = &shown[(static_cast<size_t>(y) * W + x) * 3];
                differ += f[2] != o[0] || f[1] != o[1] || f[0] != o[2];
            }
        EXPECT_EQ(differ, 0) << "pixels of the screenshot unlike the window";
    }
    // Mid grey is brighter at the default gamma than at 1.
    EXPECT_GT(Shown(128, 1.4f), 128 + 20);
    renderOptions.gamma = savedGamma;
    simControl_shotCounter = savedCounter;
}
