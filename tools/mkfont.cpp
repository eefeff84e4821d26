// mkfont: renders a scalable font into a .kfd bitmap font.
//
//   mkfont FONTFILE PIXELHEIGHT OUT.kfd
//
// Characters 32-255 are taken as Latin-1 (equal to their Unicode code points)
// and rendered in 256 grey levels; characters the font lacks and 0-31 get no
// bitmap. Glyph rows are written bottom row first, and each glyph's y offset
// is its lowest row above the line's bottom (the descender), so text drawn
// at y sits on a line whose bottom is y.

#include <cstdio>
#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "support/kfdWriter.h"
#include "toolArgs.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: mkfont FONTFILE PIXELHEIGHT OUT.kfd\n");
        return 2;
    }
    int pixels = 0;
    if (!toolArgs_Int(argv[2], 4, 128, &pixels)) {
        std::fprintf(stderr, "mkfont: pixel height must be 4-128\n");
        return 2;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib)) {
        std::fprintf(stderr, "mkfont: FreeType does not start\n");
        return 1;
    }
    if (FT_New_Face(lib, argv[1], 0, &face)) {
        std::fprintf(stderr, "mkfont: cannot open %s\n", argv[1]);
        FT_Done_FreeType(lib);
        return 1;
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels))) {
        std::fprintf(stderr, "mkfont: cannot size %s\n", argv[1]);
        FT_Done_FreeType(lib);  // and the face with it
        return 1;
    }
    const long ascender = (face->size->metrics.ascender + 63) >> 6;
    const long descender = face->size->metrics.descender >> 6;  // negative: below the baseline
    static KfdFontSource font;
    font.lineHeight = static_cast<uint32_t>(ascender - descender);

    for (unsigned c = 32; c < 256; ++c) {
        if (FT_Get_Char_Index(face, c) == 0) continue;
        if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) continue;
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.rows && bm.width) continue;
        KfdGlyphImage& g = font.glyphs[c];
        g.hasBitmap = true;
        g.width = bm.width;
        g.height = bm.rows;
        g.advance = static_cast<uint32_t>((slot->advance.x + 32) >> 6);
        g.xOffset = slot->bitmap_left;
        g.yOffset = static_cast<int32_t>(slot->bitmap_top - static_cast<long>(bm.rows) - descender);
        g.pixels.assign(static_cast<size_t>(g.width) * g.height, 0);
        for (unsigned y = 0; y < bm.rows; ++y) {
            const unsigned char* row = bm.buffer + static_cast<long>(y) * bm.pitch;
            for (unsigned x = 0; x < bm.width; ++x) g.At(x, bm.rows - 1 - y) = row[x];
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    if (!kfdWriter_WriteFile(argv[3], font)) {
        std::fprintf(stderr, "mkfont: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
