/*
 * Lays the glyph images out in one wide bitmap and writes the font file around it. A first pass
 * over the glyphs finds the bitmap's width and height; a second writes the records and copies the
 * pixels. Both skip the same glyphs, so a record's offset matches the place its pixels land.
 */
#include "support/kfdWriter.h"

#include <cstdio>

#include "base/stdBytes.h"

KfdGlyphImage kfdWriter_MakeGlyph(uint32_t width, uint32_t height, uint8_t intensity, uint32_t advance,
                                  int32_t xOffset, int32_t yOffset)
{
    KfdGlyphImage g;
    g.hasBitmap = true;
    g.width = width;
    g.height = height;
    g.advance = advance;
    g.xOffset = xOffset;
    g.yOffset = yOffset;
    g.pixels.assign(static_cast<size_t>(width) * height, intensity);
    return g;
}

std::vector<uint8_t> kfdWriter_Write(const KfdFontSource& font)
{
    uint32_t pitch = 0, rows = 0;
    for (const KfdGlyphImage& g : font.glyphs) {
        if (!g.hasBitmap) continue;
        pitch += g.width;
        if (g.height > rows) rows = g.height;
    }
    // A font without a single bitmap still gets a pitch of 1, with zero rows and so no pixel
    // bytes.
    if (pitch == 0) pitch = 1;

    StdByteWriter w;
    w.U32(font.lineHeight);
    w.U32(pitch);
    std::vector<uint8_t> bitmap(static_cast<size_t>(pitch) * rows, 0);
    uint32_t column = 0;
    for (const KfdGlyphImage& g : font.glyphs) {
        w.I32(g.xOffset);
        w.I32(g.yOffset);
        w.U32(g.width);
        w.U32(g.height);
        w.U32(g.advance);
        w.U32(g.hasBitmap ? column : 0xFFFFFFFFu);
        if (!g.hasBitmap) continue;
        for (uint32_t y = 0; y < g.height; ++y)
            for (uint32_t x = 0; x < g.width; ++x)
                bitmap[static_cast<size_t>(y) * pitch + column + x] = g.pixels[static_cast<size_t>(y) * g.width + x];
        // Widths 3 and 5 give a pitch of 8 and offsets 0 and 3, so the second glyph's pixel (1, 2)
        // lands at 2 * 8 + 3 + 1 = 20.
        column += g.width;
    }
    w.U32(0);           // bitmap address, filled in by the reader
    w.Zeros(32);        // name, written by whoever registers the font
    w.U32(0);           // reference count, likewise
    w.U32(rows);
    w.Bytes(bitmap.data(), bitmap.size());
    return w.Data();
}

bool kfdWriter_WriteFile(const std::string& path, const KfdFontSource& font)
{
    std::vector<uint8_t> bytes = kfdWriter_Write(font);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
