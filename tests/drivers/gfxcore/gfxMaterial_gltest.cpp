// Material layers of screen faces drawn by the OpenGL driver (under Xvfb with
// Mesa's software rasterizer) and read back through the frame-buffer lock.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "support/gfxDeviceTest.h"

#include <cstring>

#include "Render/renderBitmap.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "Render/renderOptions.h"
#include "base/stdDebug.h"

namespace {

constexpr int W = 64, H = 48;

using Pixel = GfxRgb;

// Fixture for one material per test. Layers added with Layer() stay for the rest of the test, so
// later draws show them all stacked from layer 0 up. The fixture owns the material and each bitmap
// made by Texture().
class GfxMaterialTest : public GfxDeviceTest {
protected:
    void SetUp() override
    {
        // A fatal failure in StartDevice returns from here, so nothing is cleared without a
        // device. TearDown still runs then, with an empty bitmap list and a null material.
        ASSERT_NO_FATAL_FAILURE(StartDevice("gfxcore material test", W, H));
        funcMain_Clear(0, 0);
    }
    void TearDown() override
    {
        // Bitmaps and material go while the device that holds their textures is still up.
        for (RenderBitmap* b : bitmaps) b->Release();
        delete material;
        StopDevice();
    }

    // An 8x8 texture in four quarters: bottom (left, right), top (left, right), ARGB.
    RenderBitmap* Texture(uint32_t bl, uint32_t br, uint32_t tl, uint32_t tr)
    {
        RenderBitmap* b = renderBitmap_CreateBlank(8, 8, RENDER_BITMAP_ARGB8888);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Row 0 is the texture's bottom: x = 5, y = 2 takes br, and y = 6 takes tr.
                uint32_t c = y < 4 ? (x < 4 ? bl : br) : (x < 4 ? tl : tr);
                // Lowest byte first, so 0xFFFF0000 is stored as 00 00 FF FF: blue, green, red,
                // alpha.
                for (int k = 0; k < 4; ++k) b->pPixels[(y * 8 + x) * 4 + k] = static_cast<uint8_t>(c >> (8 * k));
            }
        b->Precache();
        // A fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_NE(b->hTexture, 0u);
        bitmaps.push_back(b);
        return b;
    }
    RenderMaterialLayer& Layer(int i, RenderBitmap* b, uint32_t type)
    {
        if (!material) material = new RenderMaterial();
        RenderMaterialLayer& l = material->aLayers[i];
        l.pBitmap = b;
        // All three types are set alike, so the result does not hinge on which one a draw reads.
        l.type = l.type2 = l.type3 = type;
        // The count only grows: setting layer 2 makes it 3, and setting layer 0 again leaves it
        // there.
        if (i + 1 > material->numLayers) material->numLayers = static_cast<uint8_t>(i + 1);
        return l;
    }
    // Nothing is cleared first; a repeated draw relies on layer 0 covering the frame before it.
    // Layer() must have run, or the material is still null.
    void Draw(float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1)
    {
        const float rect[4] = {0, 0, W, H};
        const float uvs[4] = {u0, v0, u1, v1};
        funcDraw_ScreenFace(material, rect, uvs, 0xFFFFFFFFu, nullptr);
    }
    Pixel At(int x, int y) { return gfxDeviceTest_At(x, y); }
    void Expect(Pixel p, uint8_t r, uint8_t g, uint8_t b, const char* where)
    {
        // The tolerance of 3 leaves room for rounding in blending.
        EXPECT_NEAR(p.r, r, 3) << where;
        EXPECT_NEAR(p.g, g, 3) << where;
        EXPECT_NEAR(p.b, b, 3) << where;
    }

    RenderMaterial* material = nullptr;
    std::vector<RenderBitmap*> bitmaps;
};

}  // namespace

TEST_F(GfxMaterialTest, TheTextureIsUprightOnTheScreen)
{
    const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u;
    Layer(0, Texture(red, red, green, green), RENDERPASS_RGB);
    Draw();
    Expect(At(W / 2, H / 4), 0, 255, 0, "top: the texture's top half");
    Expect(At(W / 2, H * 3 / 4), 255, 0, 0, "bottom: the texture's bottom half");
}

TEST_F(GfxMaterialTest, LayersAddAndModulateByTheirPassTypes)
{
    const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu, half = 0xFF808080u;
    Layer(0, Texture(red, red, red, red), RENDERPASS_RGB);
    Layer(1, Texture(blue, blue, blue, blue), RENDERPASS_RGB_ADD);
    Draw();
    Expect(At(W / 2, H / 2), 255, 0, 255, "red plus blue");
    // Modulating scales the sum beneath it: 255 x 128 / 255 = 128, and green stays 0.
    Layer(2, Texture(half, half, half, half), RENDERPASS_FULLMODULATE);
    Draw();
    Expect(At(W / 2, H / 2), 128, 0, 128, "then halved");
    // A light-map layer has nothing to show on the screen.
    Layer(3, nullptr, RENDERPASS_LIGHTMAP).source = RENDERMATERIAL_SOURCE_LIGHTMAP;
    Draw();
    Expect(At(W / 2, H / 2), 128, 0, 128, "the light map left out");
}

TEST_F(GfxMaterialTest, SlidingOffsetsMoveTheTexture)
{
    const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u;
    RenderMaterialLayer& l = Layer(0, Texture(red, green, red, green), RENDERPASS_RGB);
    // The middle of the screen samples u = 0.125, in the red half.
    Draw(0.0f, 0.0f, 0.25f, 1.0f);  // the left quarter only
    Expect(At(W / 2, H / 2), 255, 0, 0, "left quarter");
    // The offset adds to the face's own coordinates: 0.125 + 0.5 = 0.625, in the green half.
    l.u = 0.5f;
    Draw(0.0f, 0.0f, 0.25f, 1.0f);
    Expect(At(W / 2, H / 2), 0, 255, 0, "slid half a texture to the right");
}

TEST_F(GfxMaterialTest, SubtractivePassesTakeTheirColourAway)
{
    const uint32_t white = 0xFFFFFFFFu, quarter = 0xFF404040u, red = 0xFFFF0000u, blue = 0xFF0000FFu;
    Layer(0, Texture(white, white, white, white), RENDERPASS_RGB);
    // 0x40 is 64, and 255 - 64 = 191 in each channel.
    Layer(1, Texture(quarter, quarter, quarter, quarter), RENDERPASS_SUBPARTICLE);
    Draw();
    Expect(At(W / 2, H / 2), 191, 191, 191, "white less a quarter");
    // Red falls to 191 - 255, held at 0; green and blue lose nothing.
    Layer(2, Texture(red, red, red, red), RENDERPASS_FULL_SUB);
    Draw();
    Expect(At(W / 2, H / 2), 0, 191, 191, "then less red");
    // The next layer that blends covers again.
    Layer(3, Texture(blue, blue, blue, blue), RENDERPASS_RGB);
    Draw();
    Expect(At(W / 2, H / 2), 0, 0, 255, "covered by blue");
}

TEST_F(GfxMaterialTest, AGlowRampDimsTheGlowLayerWhereverTheMaterialIsDrawn)
{
    const uint32_t white = 0xFFFFFFFFu;
    Layer(0, Texture(white, white, white, white), RENDERPASS_GLOW);
    material->flags |= RENDERMATERIAL_GLOWRAMP;
    material->glowColor = 0xFF808080u;  // the light style at half
    Draw();
    Expect(At(W / 2, H / 2), 128, 128, 128, "screen face");
    // The same material over a sprite in the world.
    StartWorldCamera(W, H);
    // Without this clear, the grey left by the screen face would pass the sprite check by itself.
    funcMain_Clear(0, 0);
    RasterSprite sprite = {0, 100, 0, 20, 0xFFFFFFFF, 0};
    funcDraw_SpriteList(material, &sprite, 1, 0);
    Expect(At(W / 2, H / 2), 128, 128, 128, "sprite");
    // Only the glow colour changes, so the rise from 128 to 255 comes from the ramp alone.
    material->glowColor = 0xFFFFFFFFu;
    funcMain_Clear(0, 0);
    funcDraw_SpriteList(material, &sprite, 1, 0);
    Expect(At(W / 2, H / 2), 255, 255, 255, "sprite at full glow");
    StopWorldCamera();
}
