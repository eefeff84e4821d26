// mklabel: writes a labelled picture (a button, a title) as a TGA.
//
//   mklabel FONTFILE PIXELHEIGHT WIDTH HEIGHT ARGB_BACK ARGB_TEXT ARGB_FRAME TEXT OUT.tga [left]
//
// A WIDTH by HEIGHT field of the back colour with a one-pixel frame in the
// frame colour and TEXT (Latin-1) rendered through FreeType, centred, in the
// text colour blended over the back by the glyphs' grey levels. A back whose
// alpha is 0 leaves the ground clear: the ink is whole, its edges blended
// toward the back's colour (a label laid on panels of about that colour,
// skipping its clear pixels). With "left"
// the text starts at the field's left edge instead, as a label beside the
// control it names starts by the control whatever its length. An empty
// TEXT gives the framed field alone.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "support/tgaWriter.h"
#include "toolArgs.h"

namespace {

uint32_t Blend(uint32_t back, uint32_t text, unsigned level)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned b = (back >> shift) & 0xFF, t = (text >> shift) & 0xFF;
        out |= ((b * (255 - level) + t * level) / 255) << shift;
    }
    return out;
}

// What the text's glyphs ink, from the pen's start on the baseline: the
// columns (left, right one past the last) and the rows above the baseline
// (top) and below it (bottom, negative under the baseline).
struct Extent {
    long left = 0, right = 0, top = 0, bottom = 0;
    long Width() const { return right - left; }
    long Height() const { return top - bottom; }
};

Extent Measure(FT_Face face, const unsigned char* label)
{
    Extent e;
    bool bInk = false;
    long penX = 0;
    for (const unsigned char* p = label; *p; ++p) {
        if (FT_Load_Char(face, *p, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) continue;
        const FT_GlyphSlot slot = face->glyph;
        if (slot->bitmap.rows && slot->bitmap.width) {
            const long left = penX + slot->bitmap_left, right = left + static_cast<long>(slot->bitmap.width);
            const long top = slot->bitmap_top, bottom = top - static_cast<long>(slot->bitmap.rows);
            e.left = bInk ? std::min(e.left, left) : left;
            e.right = bInk ? std::max(e.right, right) : right;
            e.top = bInk ? std::max(e.top, top) : top;
            e.bottom = bInk ? std::min(e.bottom, bottom) : bottom;
            bInk = true;
        }
        penX += (slot->advance.x + 32) >> 6;
    }
    return e;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool bLeft = argc == 11 && !std::strcmp(argv[10], "left");
    if (argc != 10 && !bLeft) {
        std::fprintf(stderr,
                     "usage: mklabel FONTFILE PIXELHEIGHT WIDTH HEIGHT ARGB_BACK ARGB_TEXT ARGB_FRAME TEXT OUT.tga [left]\n");
        return 2;
    }
    int pixels = 0, w = 0, h = 0;
    if (!toolArgs_Int(argv[2], 4, 128, &pixels) || !toolArgs_Int(argv[3], 2, 4096, &w) ||
        !toolArgs_Int(argv[4], 2, 4096, &h)) {
        std::fprintf(stderr, "mklabel: pixel height must be 4-128 and sizes 2-4096\n");
        return 2;
    }
    uint32_t back = 0, text = 0, frame = 0;
    static const char* const kColourNames[3] = {"ARGB_BACK", "ARGB_TEXT", "ARGB_FRAME"};
    uint32_t* const colours[3] = {&back, &text, &frame};
    for (int i = 0; i < 3; ++i)
        if (!toolArgs_Colour(argv[5 + i], colours[i])) {
            std::fprintf(stderr, "mklabel: %s \"%s\" is not a colour of eight hex digits, AARRGGBB\n", kColourNames[i],
                         argv[5 + i]);
            return 2;
        }
    TgaImage img = tgaWriter_MakeImage(w, h, back);
    for (int x = 0; x < w; ++x) img.At(x, 0) = img.At(x, h - 1) = frame;
    for (int y = 0; y < h; ++y) img.At(0, y) = img.At(w - 1, y) = frame;

    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib)) {
        std::fprintf(stderr, "mklabel: FreeType does not start\n");
        return 1;
    }
    if (FT_New_Face(lib, argv[1], 0, &face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels))) {
        std::fprintf(stderr, "mklabel: cannot open %s\n", argv[1]);
        FT_Done_FreeType(lib);  // and the face with it, when there is one
        return 1;
    }
    const unsigned char* label = reinterpret_cast<const unsigned char*>(argv[8]);
    // The text stands whole inside the frame: the type is made smaller until
    // a line of it (an ascender's top to a descender's foot, as the glyphs
    // ink them, whatever letters this text has) fits the rows within the
    // frame and the text leaves a clear column at either side; that line is
    // centred there, so labels of one size share a baseline. Placed by the
    // font's line box instead, which reserves room for accents above the
    // capitals, a low button lost its descenders to the frame.
    static const unsigned char kLine[] = "dg";
    auto measure = [&]() {
        Extent e = Measure(face, label);
        const Extent line = Measure(face, kLine);
        e.top = std::max(e.top, line.top);
        e.bottom = std::min(e.bottom, line.bottom);
        return e;
    };
    Extent ink = measure();
    for (int px = pixels; px > 4 && (ink.Height() > h - 2 || ink.Width() > w - 4);) {
        --px;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px))) break;
        ink = measure();
    }
    // The pen's baseline in rows from the top, and its start.
    const long baseline = (h - ink.Height()) / 2 + ink.top;
    long penX = (bLeft ? 2 : (w - ink.Width()) / 2) - ink.left;
    for (const unsigned char* p = label; *p; ++p) {
        if (FT_Load_Char(face, *p, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        for (unsigned gy = 0; gy < bm.rows && bm.pixel_mode == FT_PIXEL_MODE_GRAY; ++gy) {
            const long top = baseline - slot->bitmap_top + static_cast<long>(gy);
            for (unsigned gx = 0; gx < bm.width; ++gx) {
                const long x = penX + slot->bitmap_left + static_cast<long>(gx);
                if (x < 1 || x >= w - 1 || top < 1 || top >= h - 1) continue;
                const unsigned level = bm.buffer[static_cast<long>(gy) * bm.pitch + gx];
                uint32_t& px = img.At(static_cast<int>(x), static_cast<int>(h - 1 - top));
                // A pixel no glyph touches keeps the back, clear or not; an
                // inked one is whole, its colour blended from the back's.
                if (level) px = Blend(px, text, level);
            }
        }
        penX += (slot->advance.x + 32) >> 6;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    if (!tgaWriter_WriteFile(argv[9], img)) {
        std::fprintf(stderr, "mklabel: cannot write %s\n", argv[9]);
        return 1;
    }
    return 0;
}
