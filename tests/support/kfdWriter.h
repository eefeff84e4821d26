#pragma once
// Writes .kfd bitmap fonts: 256 glyph records and one 8-bit glyph bitmap.
// Glyph images are packed side by side into a strip of glyph rows, bottom
// row first (row 0 of a glyph is its lowest row).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct KfdGlyphImage {
    bool hasBitmap = false;   // false writes the offset 0xFFFFFFFF
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    uint32_t advance = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;  // width x height intensities, row 0 the bottom

    uint8_t& At(uint32_t x, uint32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct KfdFontSource {
    uint32_t lineHeight = 0;
    std::array<KfdGlyphImage, 256> glyphs;  // by character code
};

// A glyph of the given size, every pixel at one intensity.
KfdGlyphImage kfdWriter_MakeGlyph(uint32_t width, uint32_t height, uint8_t intensity, uint32_t advance,
                                  int32_t xOffset = 0, int32_t yOffset = 0);
std::vector<uint8_t> kfdWriter_Write(const KfdFontSource& font);
bool kfdWriter_WriteFile(const std::string& path, const KfdFontSource& font);

// Byte offsets inside a written file, for tests that spoil one field.
constexpr size_t KFDWRITER_GLYPH_RECORD(unsigned c) { return 8 + 24 * static_cast<size_t>(c); }
constexpr size_t KFDWRITER_FIELD_XOFFSET = 0, KFDWRITER_FIELD_YOFFSET = 4, KFDWRITER_FIELD_WIDTH = 8,
                 KFDWRITER_FIELD_HEIGHT = 12, KFDWRITER_FIELD_ADVANCE = 16, KFDWRITER_FIELD_OFFSET = 20;
constexpr size_t KFDWRITER_ROWS = 6192;
constexpr size_t KFDWRITER_BITMAP = 6196;
