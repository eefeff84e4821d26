// mktga: writes a simple uncompressed TGA picture.
//
//   mktga checker WIDTH HEIGHT CELL ARGB1 ARGB2 OUT.tga
//
// A checkerboard of CELL-pixel squares in two 0xAARRGGBB colours (hex),
// 32 bits per pixel. Used for the sample tree's fallback texture.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/tgaWriter.h"

int main(int argc, char** argv)
{
    if (argc != 8 || std::strcmp(argv[1], "checker") != 0) {
        std::fprintf(stderr, "usage: mktga checker WIDTH HEIGHT CELL ARGB1 ARGB2 OUT.tga\n");
        return 2;
    }
    int w = std::atoi(argv[2]), h = std::atoi(argv[3]), cell = std::atoi(argv[4]);
    if (w < 1 || h < 1 || w > 4096 || h > 4096 || cell < 1) {
        std::fprintf(stderr, "mktga: sizes must be 1-4096 and the cell at least 1\n");
        return 2;
    }
    uint32_t c1 = static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 16));
    uint32_t c2 = static_cast<uint32_t>(std::strtoul(argv[6], nullptr, 16));
    TgaImage img = tgaWriter_MakeImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.At(x, y) = ((x / cell + y / cell) & 1) ? c2 : c1;
    if (!tgaWriter_WriteFile(argv[7], img)) {
        std::fprintf(stderr, "mktga: cannot write %s\n", argv[7]);
        return 1;
    }
    return 0;
}
