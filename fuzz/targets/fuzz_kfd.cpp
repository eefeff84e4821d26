// .kfd fonts: the file is read, every character is drawn into 16- and 32-bit
// bitmaps at edges and corners, and the glyphs are written again by the
// writer (in its own packing), which must read back to the same glyphs.

#include <cstring>
#include <string>
#include <vector>

#include "base/stdBitmap.h"
#include "base/stdBytes.h"
#include "base/stdFont.h"
#include "fuzzTarget.h"
#include "support/kfdWriter.h"

namespace {

// Glyph pixel (x, y) as the reader lays glyphs out in the font's bitmap.
uint8_t Pixel(const StdFont* f, const StdFontGlyph& g, uint32_t x, uint32_t y)
{
    return f->pBitmap[size_t(g.bitmapOffset) + size_t(y) * f->pitch + x];
}

bool HasPixels(const StdFontGlyph& g)
{
    return g.bitmapOffset != STDFONT_NO_BITMAP && g.width && g.height;
}

void Draw(StdFont* f)
{
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    stdFont_Select(f);
    StdBitmap* b16 = stdBitmap_CreateFilled(24, 9, 0, 0, 0, 255, STDBITMAP_RGB565);
    StdBitmap* b32 = stdBitmap_CreateFilled(9, 24, 0, 0, 0, 255, STDBITMAP_ARGB8888);
    const int at[][2] = {{0, 0}, {-5, -7}, {20, 7}, {-100000, 3}, {3, 100000}, {-2147483647, -2147483647}};
    for (const auto& p : at) {
        if (b16) stdFont_DrawString16(b16, p[0], p[1], all.c_str(), 0, 255, 128, 7);
        if (b32) stdFont_DrawString32(b32, p[1], p[0], all.c_str(), 0, 9, 200, 255);
    }
    stdFont_GetStringWidth(f, all.c_str());
    stdFont_Select(nullptr);
    if (b16) stdBitmap_Release(b16);
    if (b32) stdBitmap_Release(b32);
}

}  // namespace

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    StdByteReader r(data, size);
    StdFont* f = stdFont_Read(r);
    if (!f) return 0;
    Draw(f);

    // The writer packs glyphs side by side: only rewrite fonts that stay small.
    uint64_t pitch = 0, rows = 0;
    for (const StdFontGlyph& g : f->aGlyphs) {
        if (g.bitmapOffset == STDFONT_NO_BITMAP) continue;
        pitch += HasPixels(g) ? g.width : 0;
        if (HasPixels(g) && g.height > rows) rows = g.height;
    }
    if (pitch * rows <= (1u << 20)) {
        KfdFontSource src;
        src.lineHeight = f->lineHeight;
        for (uint32_t c = 0; c < STDFONT_NUM_GLYPHS; ++c) {
            const StdFontGlyph& g = f->aGlyphs[c];
            KfdGlyphImage& out = src.glyphs[c];
            out.xOffset = g.xOffset;
            out.yOffset = g.yOffset;
            out.advance = g.advance;
            out.hasBitmap = HasPixels(g);
            out.width = out.hasBitmap ? g.width : 0;
            out.height = out.hasBitmap ? g.height : 0;
            out.pixels.resize(size_t(out.width) * out.height);
            for (uint32_t y = 0; y < out.height; ++y)
                for (uint32_t x = 0; x < out.width; ++x) out.At(x, y) = Pixel(f, g, x, y);
        }
        std::vector<uint8_t> bytes = kfdWriter_Write(src);
        StdByteReader r2(bytes);
        StdFont* back = stdFont_Read(r2);
        FUZZ_CHECK(back != nullptr);
        FUZZ_CHECK(back->lineHeight == f->lineHeight);
        for (uint32_t c = 0; c < STDFONT_NUM_GLYPHS; ++c) {
            const StdFontGlyph& a = f->aGlyphs[c];
            const StdFontGlyph& b = back->aGlyphs[c];
            FUZZ_CHECK(a.xOffset == b.xOffset && a.yOffset == b.yOffset && a.advance == b.advance);
            FUZZ_CHECK(HasPixels(a) == HasPixels(b));
            if (!HasPixels(a)) continue;
            FUZZ_CHECK(a.width == b.width && a.height == b.height);
            for (uint32_t y = 0; y < a.height; ++y)
                for (uint32_t x = 0; x < a.width; ++x) FUZZ_CHECK(Pixel(f, a, x, y) == Pixel(back, b, x, y));
        }
        stdFont_Free(back);
    }
    stdFont_Free(f);
    return 0;
}
