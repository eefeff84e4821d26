// mktga: writes a simple uncompressed TGA picture.
//
//   mktga checker WIDTH HEIGHT CELL ARGB1 ARGB2 OUT.tga
//   mktga radial WIDTH HEIGHT ARGB_CENTRE ARGB_EDGE OUT.tga
//   mktga pointer SIZE ARGB_FILL ARGB_OUTLINE OUT.tga
//   mktga reticle SIZE ARGB_FILL ARGB_OUTLINE OUT.tga
//
// A checkerboard of CELL-pixel squares in two 0xAARRGGBB colours (hex), or a
// round spot fading channel by channel from the centre's colour to the
// edge's at the inscribed circle (the edge's colour beyond it); or a mouse
// cursor on a clear ground, SIZE pixels square: a pointer is an arrow whose
// tip is the top-left pixel (a cursor that aims from its top-left corner), a
// reticle a ring around a dot in the middle (one that aims from its centre),
// each filled and outlined. 32 bits per pixel. Used for the sample tree's
// textures.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/tgaWriter.h"
#include "toolArgs.h"

namespace {

uint32_t Mix(uint32_t a, uint32_t b, float t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
        out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

int Usage()
{
    std::fprintf(stderr, "usage: mktga checker WIDTH HEIGHT CELL ARGB1 ARGB2 OUT.tga\n"
                         "       mktga radial WIDTH HEIGHT ARGB_CENTRE ARGB_EDGE OUT.tga\n"
                         "       mktga pointer SIZE ARGB_FILL ARGB_OUTLINE OUT.tga\n"
                         "       mktga reticle SIZE ARGB_FILL ARGB_OUTLINE OUT.tga\n");
    return 2;
}

// Reads the colour argument named what, or says why not.
bool Colour(const char* what, const char* pText, uint32_t* pOut)
{
    if (toolArgs_Colour(pText, pOut)) return true;
    std::fprintf(stderr, "mktga: %s \"%s\" is not a colour of eight hex digits, AARRGGBB\n", what, pText);
    return false;
}

// Whether pixel (x, y), y downward, belongs to the cursor's figure.
bool InPointer(int x, int y, int size)
{
    // The arrow's head: its left edge straight down from the tip, its right
    // edge at 45 degrees, its foot sloping back up; a tail leaves the
    // foot's middle down and to the right.
    const float fx = static_cast<float>(x), fy = static_cast<float>(y), s = static_cast<float>(size);
    if (fx <= fy && fy <= 0.8f * s - 0.43f * fx) return true;
    const float dx = fx - 0.28f * s, dy = fy - 0.62f * s;
    const float along = dx * 0.45f + dy * 0.89f, across = dx * 0.89f - dy * 0.45f;
    return along >= 0.0f && along <= 0.34f * s && across >= -0.08f * s && across <= 0.08f * s;
}

bool InReticle(int x, int y, int size)
{
    const float c = (size - 1) * 0.5f, d = std::hypot(x - c, y - c), r = size * 0.5f;
    return d <= 0.12f * r + 0.75f || (d >= 0.62f * r && d <= 0.85f * r);
}

int Cursor(bool bPointer, int argc, char** argv)
{
    if (argc != 6) return Usage();
    int size = 0;
    if (!toolArgs_Int(argv[2], 4, 256, &size)) {
        std::fprintf(stderr, "mktga: a cursor is 4-256 pixels square\n");
        return 2;
    }
    uint32_t fill = 0, outline = 0;
    if (!Colour("ARGB_FILL", argv[3], &fill) || !Colour("ARGB_OUTLINE", argv[4], &outline)) return 2;
    auto in = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= size || y >= size) return false;
        return bPointer ? InPointer(x, y, size) : InReticle(x, y, size);
    };
    TgaImage img = tgaWriter_MakeImage(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The image keeps its bottom row first; the figure is drawn with y downward.
            uint32_t& px = img.At(x, size - 1 - y);
            if (!in(x, y)) {
                px = 0;
                continue;
            }
            const bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
            px = edge ? outline : fill;
        }
    if (!tgaWriter_WriteFile(argv[5], img)) {
        std::fprintf(stderr, "mktga: cannot write %s\n", argv[5]);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "pointer") == 0 || std::strcmp(argv[1], "reticle") == 0))
        return Cursor(std::strcmp(argv[1], "pointer") == 0, argc, argv);
    const bool checker = argc == 8 && std::strcmp(argv[1], "checker") == 0;
    const bool radial = argc == 7 && std::strcmp(argv[1], "radial") == 0;
    if (!checker && !radial) return Usage();
    int w = 0, h = 0, cell = 1;
    if (!toolArgs_Int(argv[2], 1, 4096, &w) || !toolArgs_Int(argv[3], 1, 4096, &h) ||
        (checker && !toolArgs_Int(argv[4], 1, 4096, &cell))) {
        std::fprintf(stderr, "mktga: sizes must be 1-4096 and the cell at least 1\n");
        return 2;
    }
    const int at = checker ? 5 : 4;
    uint32_t c1 = 0, c2 = 0;
    if (!Colour(checker ? "ARGB1" : "ARGB_CENTRE", argv[at], &c1) ||
        !Colour(checker ? "ARGB2" : "ARGB_EDGE", argv[at + 1], &c2))
        return 2;
    const char* out = argv[at + 2];
    TgaImage img = tgaWriter_MakeImage(w, h);
    const float cx = w * 0.5f, cy = h * 0.5f, r = (w < h ? w : h) * 0.5f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (checker) {
                img.At(x, y) = ((x / cell + y / cell) & 1) ? c2 : c1;
                continue;
            }
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
            img.At(x, y) = Mix(c1, c2, d < 1.0f ? d : 1.0f);
        }
    if (!tgaWriter_WriteFile(out, img)) {
        std::fprintf(stderr, "mktga: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
