// mktga: writes a simple uncompressed TGA picture.
//
//   mktga checker WIDTH HEIGHT CELL ARGB1 ARGB2 OUT.tga
//   mktga radial WIDTH HEIGHT ARGB_CENTRE ARGB_EDGE OUT.tga
//
// A checkerboard of CELL-pixel squares in two 0xAARRGGBB colours (hex), or a
// round spot fading channel by channel from the centre's colour to the
// edge's at the inscribed circle (the edge's colour beyond it); 32 bits per
// pixel. Used for the sample tree's textures.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/tgaWriter.h"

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
                         "       mktga radial WIDTH HEIGHT ARGB_CENTRE ARGB_EDGE OUT.tga\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool checker = argc == 8 && std::strcmp(argv[1], "checker") == 0;
    const bool radial = argc == 7 && std::strcmp(argv[1], "radial") == 0;
    if (!checker && !radial) return Usage();
    int w = std::atoi(argv[2]), h = std::atoi(argv[3]), cell = checker ? std::atoi(argv[4]) : 1;
    if (w < 1 || h < 1 || w > 4096 || h > 4096 || cell < 1) {
        std::fprintf(stderr, "mktga: sizes must be 1-4096 and the cell at least 1\n");
        return 2;
    }
    const int at = checker ? 5 : 4;
    uint32_t c1 = static_cast<uint32_t>(std::strtoul(argv[at], nullptr, 16));
    uint32_t c2 = static_cast<uint32_t>(std::strtoul(argv[at + 1], nullptr, 16));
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
