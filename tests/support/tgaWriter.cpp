/*
 * Builds small pictures in memory and turns them into TGA bytes: header, identification, optional
 * colour map, then pixels. The options go into the header largely as given, so a test can ask for
 * a file that contradicts itself. Writing to disk uses the same bytes.
 */
#include "support/tgaWriter.h"

#include <cstdio>

#include "base/stdBytes.h"

TgaImage tgaWriter_MakeImage(int width, int height, uint32_t argb)
{
    TgaImage img;
    img.width = static_cast<uint16_t>(width);
    img.height = static_cast<uint16_t>(height);
    img.argb.assign(static_cast<size_t>(width) * height, argb);
    return img;
}

TgaImage tgaWriter_MakePattern(int width, int height)
{
    TgaImage img = tgaWriter_MakeImage(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each channel has its own factors and offset, so swaps show: pixel (1,0) has red 42,
            // green 103, blue 45 and alpha 46.
            uint32_t r = (x * 37 + y * 11 + 5) & 0xFF, g = (x * 13 + y * 71 + 90) & 0xFF;
            uint32_t b = (x * 101 + y * 3 + 200) & 0xFF, a = (x * 29 + y * 53 + 17) & 0xFF;
            img.At(x, y) = (a << 24) | (r << 16) | (g << 8) | b;
        }
    return img;
}

std::vector<uint8_t> tgaWriter_Write(const TgaImage& img, const TgaWriteOptions& o)
{
    StdByteWriter w;
    // The header holds the length in one byte, so a longer text is cut to 255.
    std::string id = o.id.substr(0, 255);
    w.U8(static_cast<uint8_t>(id.size()));
    w.U8(o.colorMapType);
    w.U8(o.imageType);
    w.U16(0);
    w.U16(o.colorMapType ? o.colorMapLength : 0);
    w.U8(o.colorMapType ? o.colorMapEntryBits : 0);
    w.U16(0);
    w.U16(0);
    w.U16(img.width);
    w.U16(img.height);
    w.U8(static_cast<uint8_t>(o.bits));
    uint8_t descriptor = o.bits == 32 ? 8 : 0;  // attribute bits
    if (o.topFirst) descriptor |= 0x20;
    w.U8(descriptor);
    w.Bytes(id.data(), id.size());
    if (o.colorMapType) {
        // Entry sizes round up to whole bytes: 15 bits take 2, 24 bits take 3.
        size_t mapBytes = static_cast<size_t>(o.colorMapLength) * ((o.colorMapEntryBits + 7) / 8);
        for (size_t i = 0; i < mapBytes; ++i) w.U8(0xA5);
    }
    const int bytes = o.bits == 24 ? 3 : 4;
    for (int row = 0; row < img.height; ++row) {
        // Row 0 in memory is the bottom one, so top-first output counts down: with height 3 it
        // writes rows 2, 1, 0.
        int y = o.topFirst ? img.height - 1 - row : row;
        for (int x = 0; x < img.width; ++x) {
            uint32_t c = img.At(x, y);
            // TGA stores blue first, then green, red and alpha.
            w.U8(c & 0xFF);
            w.U8((c >> 8) & 0xFF);
            w.U8((c >> 16) & 0xFF);
            if (bytes == 4) w.U8((c >> 24) & 0xFF);
        }
    }
    std::vector<uint8_t> out = w.Data();
    if (o.truncateTo < out.size()) out.resize(o.truncateTo);
    return out;
}

bool tgaWriter_WriteFile(const std::string& path, const TgaImage& img, const TgaWriteOptions& o)
{
    std::vector<uint8_t> bytes = tgaWriter_Write(img, o);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the test so that it happens even after a short write; its own
    // failure counts too, since buffered bytes may be written only then.
    return std::fclose(f) == 0 && ok;
}
