#pragma once
// Writes TGA files for tests, tools and the sample data: uncompressed
// true-colour images of 24 or 32 bits in either row order, with an optional
// identification field, plus the malformed variants the reader must refuse.

#include <cstdint>
#include <string>
#include <vector>

struct TgaImage {
    uint16_t width = 0;
    uint16_t height = 0;
    // 0xAARRGGBB, row 0 the bottom row (the order bitmaps keep in memory).
    std::vector<uint32_t> argb;

    uint32_t& At(int x, int y) { return argb[static_cast<size_t>(y) * width + x]; }
    uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

struct TgaWriteOptions {
    int bits = 32;                 // 24 or 32 (other values are written as given, for refusal tests)
    bool topFirst = false;         // rows stored top row first (descriptor bit 0x20)
    std::string id;                // identification field (at most 255 bytes)
    uint8_t imageType = 2;         // 2 uncompressed true-colour; others only for refusal tests
    uint8_t colorMapType = 0;      // 1 writes a colour map of colorMapLength entries of filler bytes
    uint16_t colorMapLength = 0;
    uint8_t colorMapEntryBits = 24;
    size_t truncateTo = SIZE_MAX;  // cut the file to this many bytes
};

TgaImage tgaWriter_MakeImage(int width, int height, uint32_t argb = 0xFF000000u);
// A picture whose every pixel differs: a cheap fixture to catch swapped rows or channels.
TgaImage tgaWriter_MakePattern(int width, int height);
std::vector<uint8_t> tgaWriter_Write(const TgaImage& image, const TgaWriteOptions& options = {});
bool tgaWriter_WriteFile(const std::string& path, const TgaImage& image, const TgaWriteOptions& options = {});
