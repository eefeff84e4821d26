#pragma once
// Bitmap fonts (.kfd) drawn into 16- and 32-bit bitmaps.
//
// A glyph's pixels are intensities (0 transparent, 1-255 brighter); a colour
// ramp of 256 entries per colour turns them into pixels, built on first use
// and kept while any font is loaded. Glyph rows are stored bottom row first,
// like bitmap rows: row j of a glyph lands on target row y + y offset + j.

#include <cstdint>
#include <memory>
#include <vector>

class StdByteReader;
struct StdBitmap;

constexpr uint32_t STDFONT_NUM_GLYPHS = 256;
constexpr uint32_t STDFONT_NO_BITMAP = 0xFFFFFFFFu;
constexpr uint32_t STDFONT_HEADER_SIZE = 6196;
constexpr uint32_t STDFONT_GLYPHS_OFFSET = 8;
constexpr uint32_t STDFONT_GLYPH_SIZE = 24;
constexpr uint32_t STDFONT_ROWS_OFFSET = 6192;

struct StdFontGlyph {
    int32_t xOffset;
    int32_t yOffset;
    uint32_t width;
    uint32_t height;
    uint32_t advance;
    uint32_t bitmapOffset;  // STDFONT_NO_BITMAP: nothing to draw
};

struct StdFont {
    uint32_t lineHeight;
    uint32_t pitch;       // bytes per row of the glyph bitmap
    StdFontGlyph aGlyphs[STDFONT_NUM_GLYPHS];
    uint8_t* pBitmap;     // numRows x pitch bytes
    char name[32];        // written by the interface's resource table
    uint32_t refCount;    // the same
    uint32_t numRows;
};

extern StdFont* stdFont_pCurFont;
extern StdFont* stdFont_pDefaultFont;
extern uint32_t stdFont_numFonts;

// Fonts already read, kept by the bytes of their files, for a caller that
// starts and stops the interface many times over the same files (a fuzz run
// over layouts): its fonts are read once, not at every start. The caller
// owns the cache and hands it to stdFont_SetCache; a load then compares the
// file's bytes with the fonts kept and copies a match instead of reading it.
// A file that does not read is never kept, so its refusal is told each time.
class StdFontCache {
public:
    StdFontCache();
    StdFontCache(const StdFontCache&) = delete;
    StdFontCache& operator=(const StdFontCache&) = delete;
    ~StdFontCache();  // no longer used by loads, if it was

    // The font read from these bytes, a copy the caller owns; null when none is kept.
    StdFont* Find(const std::vector<uint8_t>& bytes) const;
    // Keeps a copy of a font read from these bytes (up to a few).
    void Keep(const std::vector<uint8_t>& bytes, const StdFont* pFont);
    size_t Size() const { return entries_.size(); }

private:
    struct Entry;
    std::vector<std::unique_ptr<Entry>> entries_;
};

// The cache stdFont_Load looks in; null (the default): every load reads its file.
void stdFont_SetCache(StdFontCache* pCache);
StdFontCache* stdFont_GetCache();

// The name (31 characters) with its extension replaced by "kfd", in the
// interface category. Null when it does not open or does not read.
StdFont* stdFont_Load(const char* name);
// The parser behind stdFont_Load: a whole .kfd file. Null for a short file or
// a glyph whose rectangle does not lie inside the glyph bitmap; a refusal is
// told under pName, the file's name.
StdFont* stdFont_Read(StdByteReader& file, const char* pName = nullptr);
void stdFont_Free(StdFont* font);
StdFont* stdFont_Select(StdFont* font);
void stdFont_SetDefaultFont(StdFont* font);
int stdFont_GetStringWidth(const StdFont* font, const char* text);
int stdFont_GetCharAdvance(const StdFont* font, char c);
void stdFont_DrawString16(StdBitmap* bitmap, int x, int y, const char* text, uint32_t unused, int r, int g, int b);
void stdFont_DrawString32(StdBitmap* bitmap, int x, int y, const char* text, uint32_t unused, int r, int g, int b);

// Ramps built so far (the ramp cache is keyed by colour).
uint32_t stdFont_GetNumRamps();
