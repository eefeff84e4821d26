/*
 * Tests how bitmaps are made from TGA files and from nothing: the pixel type chosen, sharing by
 * name, halving to the size limits, deferred loading, refusals and reference counts. The tests
 * write small images, set the global renderOptions, request a bitmap and read its pixels back
 * through Px. The options must be set before the request, because the load applies them. Tests
 * release what they get, so that a later request loads afresh and the bitmap count can return to
 * zero.
 */
#include "Render/renderBitmap.h"

#include "base/stdBitmap.h"
#include "renderTestSupport.h"

namespace {
// Assembles one pixel from its bytes, lowest first, so 16-bit and 32-bit types both come back as a
// plain number. Rows are taken as packed, width pixels each with no padding, and x and y are not
// checked.
uint32_t Px(const RenderBitmap* b, int x, int y)
{
    uint32_t bpp = stdBitmap_BytesPerPixel(b->pixelType);
    const uint8_t* p = b->pPixels + (static_cast<size_t>(y) * b->width + x) * bpp;
    uint32_t v = 0;
    for (uint32_t i = 0; i < bpp; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}
}  // namespace

using RenderBitmapTest = RenderDataTest;

TEST_F(RenderBitmapTest, PixelTypeFollowsTheImageDepthAndTheFlags)
{
    TgaWriteOptions o24;
    o24.bits = 24;
    Tga("rgb.tga", tgaWriter_MakeImage(2, 2, 0x80FF0000u), o24);
    Tga("argb.tga", tgaWriter_MakeImage(2, 2, 0x80FF0000u));
    // The source pixel is 0x80FF0000. In RGB565 full red is 31 << 11 = 0xF800; in ARGB1555 the
    // alpha bit joins 31 << 10, giving 0xFC00; in ARGB4444 alpha 0x80 becomes 8 and red 15, giving
    // 0x8F00. Without source alpha, XRGB8888 reads back with 0xFF on top.
    struct Case {
        const char* name;
        uint32_t option32, getFlags, type, pixel;
    } cases[] = {
        {"rgb", 0, 0, RENDER_BITMAP_RGB565, 0xF800},
        {"rgb", RENDER_OPTION_32BIT, 0, RENDER_BITMAP_XRGB8888, 0xFFFF0000u},
        {"argb", 0, 0, RENDER_BITMAP_ARGB1555, 0xFC00},
        {"argb", 0, RENDERBITMAP_GET_ALPHA4, RENDER_BITMAP_ARGB4444, 0x8F00},
        {"argb", RENDER_OPTION_32BIT, 0, RENDER_BITMAP_ARGB8888, 0x80FF0000u},
    };
    for (const Case& c : cases) {
        renderOptions.optionFlags = c.option32;
        RenderBitmap* b = renderBitmap_Get(c.name, c.getFlags);
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(b->pixelType, c.type) << c.name << " " << c.option32;
        EXPECT_EQ(Px(b, 1, 1), c.pixel) << c.name << " " << c.option32;
        EXPECT_NE(b->hTexture, 0u);
        EXPECT_EQ(b->apMips[0], b->pPixels);
        // The last reference must go here, or the next case with the same name would share this
        // bitmap and keep its old pixel type.
        EXPECT_EQ(b->Release(), 0);
    }
    EXPECT_EQ(renderBitmap_numBitmaps, 0u);
}

TEST_F(RenderBitmapTest, SharedByNameWithTheFlagsItWasMadeWith)
{
    Tga("stone.tga");
    RenderBitmap* a = renderBitmap_Get("stone", 0);
    // Lookup ignores case, and the flags of this second request change nothing: the bitmap keeps
    // one-bit alpha and stays reducible, as first made.
    RenderBitmap* b = renderBitmap_Get("STONE", RENDERBITMAP_GET_ALPHA4 | RENDERBITMAP_GET_NOREDUCE);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refCount, 2);
    EXPECT_EQ(a->flags & RENDERBITMAP_FLAG_NOREDUCE, 0u);
    EXPECT_EQ(a->flags & RENDERBITMAP_FLAG_ALPHA1, RENDERBITMAP_FLAG_ALPHA1);
    EXPECT_EQ(b->Release(), 1);
    EXPECT_EQ(a->Release(), 0);
    EXPECT_EQ(FakeTextures::calls.back(), "uncache stone");
    // Gone from the table: the next request loads it again.
    RenderBitmap* c = renderBitmap_Get("stone", 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->refCount, 1);
    c->Release();
}

TEST_F(RenderBitmapTest, ReducedToTheSizeLimits)
{
    // Each step halves both sides. 1024x256 with limit 256 goes to 512x128, then 256x64. 2x1 is
    // not halved at all despite three skips, since its height is already below 2. 512x4 goes to
    // 256x2 and 128x1 and stops there, still wider than its limit of 32.
    struct Case {
        int w, h;
        uint32_t maxSize, skip, getFlags;
        int wantW, wantH;
    } cases[] = {
        {1024, 256, 256, 0, 0, 256, 64},
        {128, 128, 256, 1, 0, 64, 64},
        {2, 1, 256, 3, 0, 2, 1},
        {512, 4, 32, 0, 0, 128, 0},  // stops once the height is below 2
        {1024, 256, 256, 0, RENDERBITMAP_GET_NOREDUCE, 1024, 256},
    };
    int i = 0;
    for (const Case& c : cases) {
        std::string name = "r" + std::to_string(i++);
        Tga(name + ".tga", c.w, c.h);
        renderOptions.maxMipSize = c.maxSize;
        renderOptions.skipMips = c.skip;
        RenderBitmap* b = renderBitmap_Get(name.c_str(), c.getFlags);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->width, c.wantW) << name;
        // A wanted height of 0 in the table stands for an expected height of 1.
        if (c.wantH) EXPECT_EQ(b->height, c.wantH) << name;
        else EXPECT_EQ(b->height, 1) << name;
        b->Release();
    }
}

TEST_F(RenderBitmapTest, ReductionAveragesWithRoundingAndKeepsOneBitAlphaOnlyWhenAllHaveIt)
{
    TgaImage img = tgaWriter_MakeImage(2, 2);
    img.At(0, 0) = 0xFF0A1400u;
    img.At(1, 0) = 0xFF0B1400u;
    img.At(0, 1) = 0xFF0B1400u;
    img.At(1, 1) = 0x000B1401u;  // one pixel without alpha
    Tga("avg.tga", img);
    // One skipped level turns the 2x2 image into the single pixel checked below.
    renderOptions.skipMips = 1;
    renderOptions.optionFlags = RENDER_OPTION_32BIT;
    RenderBitmap* b32 = renderBitmap_Get("avg", 0);
    ASSERT_NE(b32, nullptr);
    ASSERT_EQ(b32->width, 1);
    // alpha (3 x 255 + 0 + 2) / 4 = 191, red (10 + 3 x 11 + 2) / 4 = 11, blue (1 + 2) / 4 = 0
    EXPECT_EQ(Px(b32, 0, 0), 0xBF0B1400u);
    b32->Release();
    renderOptions.optionFlags = 0;
    Tga("avg16.tga", img);
    RenderBitmap* b16 = renderBitmap_Get("avg16", 0);
    ASSERT_NE(b16, nullptr);
    EXPECT_EQ(b16->pixelType, RENDER_BITMAP_ARGB1555);
    // Three of the four source pixels have the alpha bit, which is not enough: one without it
    // clears the result.
    EXPECT_EQ(Px(b16, 0, 0) & 0x8000u, 0u);
    EXPECT_EQ((Px(b16, 0, 0) >> 10) & 31u, 1u);  // red fields 1, 1, 1, 1
    b16->Release();
}

TEST_F(RenderBitmapTest, DeferredLoadAndRefusals)
{
    Tga("later.tga");
    // The record exists and is counted as a reference, but pixels and texture come only with the
    // explicit Load.
    RenderBitmap* b = renderBitmap_Get("later", RENDERBITMAP_GET_NOLOAD);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->pPixels, nullptr);
    EXPECT_EQ(b->hTexture, 0u);
    EXPECT_EQ(b->Load(), 1);
    EXPECT_NE(b->pPixels, nullptr);
    EXPECT_NE(b->hTexture, 0u);
    b->Release();

    EXPECT_EQ(renderBitmap_Get("missing", 0), nullptr);
    TgaWriteOptions rle;
    // Type 10 is run-length encoded true colour, which the loader refuses.
    rle.imageType = 10;
    Tga("packed.tga", tgaWriter_MakeImage(4, 4), rle);
    EXPECT_EQ(renderBitmap_Get("packed", 0), nullptr);
    TgaWriteOptions cut;
    // After the 18-byte TGA header, 40 bytes leave 22 for pixels, while a 4x4 image needs 48 even
    // at 24 bits.
    cut.truncateTo = 40;
    Tga("cut.tga", tgaWriter_MakeImage(4, 4), cut);
    EXPECT_EQ(renderBitmap_Get("cut", 0), nullptr);
    // The refused requests left no record behind in the count.
    EXPECT_EQ(renderBitmap_numBitmaps, 0u);
}

TEST_F(RenderBitmapTest, BlankBitmapsAndAnExtraRelease)
{
    RenderBitmap* b = renderBitmap_CreateBlank(3, 2, RENDER_BITMAP_ARGB8888);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->flags, RENDERBITMAP_FLAG_LOADED | RENDERBITMAP_FLAG_NOREDUCE);
    // The last pixel of the 3x2 bitmap, at byte offset (1 x 3 + 2) x 4 = 20, so the clearing
    // reaches the end of the buffer.
    EXPECT_EQ(Px(b, 2, 1), 0u);
    EXPECT_EQ(renderBitmap_numBitmaps, 1u);
    EXPECT_EQ(renderBitmap_CreateBlank(0, 2, RENDER_BITMAP_ARGB8888), nullptr);
    // Cleared so that the count below holds only what the extra Release raises.
    stdDebug_nAssertions = 0;

    // Releasing at zero raises one assertion, returns 0 and leaves the count at 0 without freeing,
    // so b can still be used. Setting the count back to 1 then lets the final Release free it.
    b->refCount = 0;  // as after one release too many
    EXPECT_EQ(b->Release(), 0);
    EXPECT_EQ(stdDebug_nAssertions, 1u);
    EXPECT_EQ(b->refCount, 0);
    b->refCount = 1;
    EXPECT_EQ(b->Release(), 0);
    EXPECT_EQ(renderBitmap_numBitmaps, 0u);
}
