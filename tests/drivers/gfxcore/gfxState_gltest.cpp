// The driver's state and batching layer and its texture uploads, drawn for
// real and read back: every pixel type reaches the screen in its colours,
// queued faces keep their order across changes of state, and what reads or
// clears the frame sees everything queued before it.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "support/gfxDeviceTest.h"

#include <cstring>
#include <vector>

#include "Render/renderMain.h"

namespace {

constexpr int W = 64, H = 48;

using Rgb = GfxRgb;
constexpr auto ExpectRgb = gfxDeviceTest_ExpectRgb;

class GfxStateTest : public GfxDeviceTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartDevice("gfxcore state", W, H)); }
    void TearDown() override { StopDevice(); }

    Rgb At(int x, int y) { return gfxDeviceTest_At(x, y); }

    // A textured screen rectangle, white, blended by alpha.
    void Rect(RasterTextureHandle h, float x0, float y0, float x1, float y1, uint32_t color = 0xFFFFFFFF)
    {
        RasterVertex v[4] = {};
        const float xy[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) v[i].x = xy[i][0], v[i].y = xy[i][1], v[i].u = uv[i][0], v[i].v = uv[i][1];
        funcDraw_ScreenFaceImmediate(4, v, RASTER_FACE_BLEND, h, color);
    }

    uint32_t StateChanges()
    {
        RasterStats s = {};
        funcMain_GetStats(&s, 1);
        return s.numStateChanges;
    }
};

}  // namespace

TEST_F(GfxStateTest, EveryPixelTypeDrawsInItsOwnColoursAndAlpha)
{
    struct Case {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> pixel;  // one pixel as stored
        int r, g, b;                 // over black, blended by the texel's alpha
    } cases[] = {
        {"5-6-5 red", RENDER_BITMAP_RGB565, {0x00, 0xF8}, 255, 0, 0},
        {"5-6-5 green", RENDER_BITMAP_RGB565, {0xE0, 0x07}, 0, 255, 0},
        {"4-4-4-4 green, half alpha", RENDER_BITMAP_ARGB4444, {0xF0, 0x80}, 0, 136, 0},
        {"4-4-4-4 red, opaque", RENDER_BITMAP_ARGB4444, {0x00, 0xFF}, 255, 0, 0},
        {"1-5-5-5 blue", RENDER_BITMAP_ARGB1555, {0x1F, 0x80}, 0, 0, 255},
        {"1-5-5-5 blue, clear", RENDER_BITMAP_ARGB1555, {0x1F, 0x00}, 0, 0, 0},
        {"grey", RENDER_BITMAP_INDEX8, {0x80}, 128, 128, 128},
        {"coverage", RENDER_BITMAP_ALPHA8, {0x80}, 128, 128, 128},
        {"BGRA", RENDER_BITMAP_ARGB8888, {0x10, 0x20, 0x30, 0xFF}, 0x30, 0x20, 0x10},
        {"BGRX ignores its fourth byte", RENDER_BITMAP_XRGB8888, {0x10, 0x20, 0x30, 0x00}, 0x30, 0x20, 0x10},
    };
    for (Case& c : cases) {
        RenderBitmap b = {};
        b.pixelType = c.type;
        b.width = b.height = 1;
        b.pPixels = c.pixel.data();
        ASSERT_NE(funcTexture_PreCacheMipMap(&b), 0u) << c.name;
        funcMain_Clear(0, 0);
        Rect(b.hTexture, 0, 0, W, H);
        ExpectRgb(At(W / 2, H / 2), c.r, c.g, c.b, c.name);
        funcTexture_UncacheMipMap(&b);
    }
}

TEST_F(GfxStateTest, ReCachesKeepTheHandleWhetherTheSizeStaysOrChanges)
{
    uint8_t pixels[16] = {};
    RenderBitmap b = {};
    b.pixelType = RENDER_BITMAP_ARGB8888;
    b.width = b.height = 2;
    b.pPixels = pixels;
    for (int i = 0; i < 4; ++i) pixels[i * 4 + 2] = 255, pixels[i * 4 + 3] = 255;  // red
    const RasterTextureHandle h = funcTexture_PreCacheMipMap(&b);
    ASSERT_NE(h, 0u);
    funcMain_Clear(0, 0);
    Rect(h, 0, 0, W, H);
    ExpectRgb(At(W / 2, H / 2), 255, 0, 0, "made");

    // Same size: the texels are replaced in place, queued faces keep the old ones.
    Rect(h, 0, 0, W / 2.0f, H);
    for (int i = 0; i < 4; ++i) pixels[i * 4 + 2] = 0, pixels[i * 4 + 1] = 255;  // green
    EXPECT_EQ(funcTexture_RecacheHandle(h), h);
    Rect(h, W / 2.0f, 0, W, H);
    ExpectRgb(At(8, H / 2), 255, 0, 0, "queued before the re-cache");
    ExpectRgb(At(W - 8, H / 2), 0, 255, 0, "drawn after it");

    // Another size (and type): made again under the same handle.
    uint8_t blue[2] = {0x1F, 0x80};
    b.pixelType = RENDER_BITMAP_ARGB1555;
    b.width = b.height = 1;
    b.pPixels = blue;
    EXPECT_EQ(funcTexture_RecacheHandle(h), h);
    Rect(h, 0, 0, W, H);
    ExpectRgb(At(W / 2, H / 2), 0, 0, 255, "another size");
    funcTexture_UncacheMipMap(&b);
}

TEST_F(GfxStateTest, AFilteredScreenFaceKeepsItsEdgeTexelsToThemselvesAndTilesPastItsBitmap)
{
    // Two texels, red on the left, blue on the right, stretched over the
    // whole frame with filtering.
    uint8_t pixels[8] = {0, 0, 255, 255, 255, 0, 0, 255};
    RenderBitmap b = {};
    b.pixelType = RENDER_BITMAP_ARGB8888;
    b.width = 2;
    b.height = 1;
    b.pPixels = pixels;
    const RasterTextureHandle h = funcTexture_PreCacheMipMap(&b);
    ASSERT_NE(h, 0u);
    auto draw = [&](float uRight) {
        funcMain_Clear(0, 0);
        RasterVertex v[4] = {};
        const float xy[4][2] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
        const float uv[4][2] = {{0, 0}, {uRight, 0}, {uRight, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) v[i].x = xy[i][0], v[i].y = xy[i][1], v[i].u = uv[i][0], v[i].v = uv[i][1];
        funcDraw_ScreenFaceImmediate(4, v, RASTER_FACE_FILTER, h, 0xFFFFFFFF);
    };
    // Shown once: the outermost columns show their own texel alone, not a
    // blend with the far edge's.
    draw(1.0f);
    ExpectRgb(At(0, H / 2), 255, 0, 0, "left edge");
    ExpectRgb(At(W - 1, H / 2), 0, 0, 255, "right edge");
    // Coordinates past the bitmap repeat it (filtering mixes in a little of
    // the neighbouring texel between the texel centres).
    draw(2.0f);
    const Rgb red = At(W / 2 + W / 8, H / 2), blue = At(W - W / 8, H / 2);
    EXPECT_GT(red.r, 230);
    EXPECT_LT(red.b, 25);
    EXPECT_GT(blue.b, 230);
    EXPECT_LT(blue.r, 25);
    funcTexture_UncacheMipMap(&b);
}

TEST_F(GfxStateTest, FacesUnderOneStateShareABatchAndKeepTheirOrderAcrossChanges)
{
    uint8_t redPixel[4] = {0, 0, 255, 255}, greenPixel[4] = {0, 255, 0, 255};
    RenderBitmap red = {}, green = {};
    red.pixelType = green.pixelType = RENDER_BITMAP_ARGB8888;
    red.width = red.height = green.width = green.height = 1;
    red.pPixels = redPixel;
    green.pPixels = greenPixel;
    ASSERT_NE(funcTexture_PreCacheMipMap(&red), 0u);
    ASSERT_NE(funcTexture_PreCacheMipMap(&green), 0u);

    funcMain_Swap(0);  // the frame's counters start at 0
    funcMain_Clear(0, 0);
    for (int i = 0; i < 50; ++i) Rect(0, static_cast<float>(i % 8) * 8, 0, static_cast<float>(i % 8) * 8 + 4, 4, 0xFF808080);
    EXPECT_EQ(StateChanges(), 0u);
    // Ten faces over one spot, red and green in turn: the last one drawn shows.
    for (int i = 0; i < 10; ++i) Rect(i % 2 ? green.hTexture : red.hTexture, 16, 16, 48, 40);
    EXPECT_EQ(StateChanges(), 10u);
    ExpectRgb(At(32, 28), 0, 255, 0, "the last face");
    ExpectRgb(At(2, 2), 128, 128, 128, "the first batch");

    // A clear comes after what was queued before it.
    Rect(red.hTexture, 0, 0, W, H);
    funcMain_Clear(0x000000FF, 0);
    ExpectRgb(At(32, 28), 0, 0, 255, "cleared over the queued face");
    funcDraw_FlushCache(1);
    ExpectRgb(At(32, 28), 0, 0, 255, "nothing left to draw at the flush");
    funcTexture_UncacheMipMap(&red);
    funcTexture_UncacheMipMap(&green);
}

// Faces that mask their texels and faces that mask nothing are drawn by two
// programs, the second without the alpha test; drawn in turn, each keeps its
// own: a masked face lets what is behind it show through its clear texels
// (at every change back to it), a face that masks nothing covers with them.
TEST_F(GfxStateTest, MaskedAndUnmaskedFacesInTurnEachKeepTheirOwnAlphaTest)
{
    // Two texels side by side: opaque green on the left, clear blue on the right.
    uint8_t pixels[8] = {0, 255, 0, 255, 255, 0, 0, 0};
    RenderBitmap b = {};
    b.pixelType = RENDER_BITMAP_ARGB8888;
    b.width = 2;
    b.height = 1;
    b.pPixels = pixels;
    ASSERT_NE(funcTexture_PreCacheMipMap(&b), 0u);
    auto face = [&](float x0, float x1, uint32_t flags) {
        RasterVertex v[4] = {};
        const float xy[4][2] = {{x0, 0}, {x1, 0}, {x1, H}, {x0, H}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) v[i].x = xy[i][0], v[i].y = xy[i][1], v[i].u = uv[i][0], v[i].v = uv[i][1];
        funcDraw_ScreenFaceImmediate(4, v, flags, b.hTexture, 0xFFFFFFFF);
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "the second time round" : "the first time round");
        funcMain_Clear(0xFFFF0000, 0);  // red behind
        face(0, 32, RASTER_FACE_TEXALPHA);
        face(32, 64, 0);
        face(0, 32, RASTER_FACE_TEXALPHA);  // the masked program again, over what it drew
        funcDraw_FlushCache(1);
        ExpectRgb(At(8, H / 2), 0, 255, 0, "masked, its opaque texel");
        ExpectRgb(At(24, H / 2), 255, 0, 0, "masked, the red through its clear texel");
        ExpectRgb(At(40, H / 2), 0, 255, 0, "unmasked, its opaque texel");
        ExpectRgb(At(56, H / 2), 0, 0, 255, "unmasked, its clear texel covering");
    }
    funcTexture_UncacheMipMap(&b);
}
