/*
 * Loads bitmap fonts and draws strings with them into 16-bit and 32-bit bitmaps. stdFont_Load
 * reads a file's bytes, asks the cache for a font made from the same bytes, and otherwise has
 * stdFont_Read parse and check them. Drawing uses the selected font and turns its pixel values
 * into colours through a ramp from stdFont_GetRamp. The ramps are shared by all fonts and go when
 * the count of loaded fonts falls to zero, so each font handed out must end in stdFont_Free.
 */
#include "base/stdFont.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/stdBitmap.h"
#include "base/stdBytes.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdHashtable.h"
#include "base/stdPath.h"
#include "base/stdString.h"

// Borrowed, not owned: stdFont_Free sets it to null when the font it points to goes.
StdFont* stdFont_pCurFont = nullptr;
StdFont* stdFont_pDefaultFont = nullptr;
uint32_t stdFont_numFonts = 0;

namespace {
// One text colour at 256 strengths, indexed by the font's pixel value.
struct StdFontRamp {
    uint32_t key;
    uint32_t aEntries[256];
};
StdHashtable* stdFont_pRamps = nullptr;
// Owns the ramps, while the hash table only points to them. Each is allocated on its own, so its
// address holds when the vector grows.
std::vector<std::unique_ptr<StdFontRamp>> stdFont_aRampStore;
StdFontCache* stdFont_pCache = nullptr;
}  // namespace

// A font made: the colour ramps are kept while any is loaded.
static void stdFont_CountIn()
{
    if (stdFont_numFonts == 0 && !stdFont_pRamps) stdFont_pRamps = stdHashtable_Create(512, "stdFont");
    ++stdFont_numFonts;
}

// A copy of a font with a bitmap of its own; null when memory runs out.
static StdFont* stdFont_Copy(const StdFont* pFrom)
{
    StdFont* f = static_cast<StdFont*>(std::malloc(sizeof(StdFont)));
    if (!f) return nullptr;
    // This copies the bitmap pointer as well, which has to be replaced below; otherwise two fonts
    // would free the same bitmap.
    std::memcpy(f, pFrom, sizeof *f);
    const size_t bytes = static_cast<size_t>(pFrom->numRows) * pFrom->pitch;
    // One byte is asked for when the bitmap is empty, since malloc(0) may return null and would
    // look like a failure.
    f->pBitmap = static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
    if (!f->pBitmap) {
        std::free(f);
        return nullptr;
    }
    if (bytes) std::memcpy(f->pBitmap, pFrom->pBitmap, bytes);
    return f;
}

uint32_t stdFont_GetNumRamps()
{
    return static_cast<uint32_t>(stdFont_aRampStore.size());
}

// A glyph without a bitmap or without area has no bytes to check. The sum is made in 64 bits
// because the file's 32-bit values could wrap and seem to fit. With pitch 256 and 16 rows there
// are 4096 bytes: a glyph at 3840, 256 wide and 1 high, ends at 4096 and fits, while at height 2
// it ends at 4352 and is refused.
static bool stdFont_GlyphFits(const StdFontGlyph& g, uint32_t pitch, uint32_t rows)
{
    if (g.bitmapOffset == STDFONT_NO_BITMAP || g.width == 0 || g.height == 0) return true;
    // The glyph's last byte is at offset + (height - 1) x pitch + width - 1.
    uint64_t end = static_cast<uint64_t>(g.bitmapOffset) + static_cast<uint64_t>(g.height - 1) * pitch + g.width;
    return end <= static_cast<uint64_t>(rows) * pitch;
}

// Zeroed memory matters here: a refusal before the bitmap is allocated frees a null pointer, which
// does nothing. Only a font that passes is counted in, so the failure path frees directly and does
// not use stdFont_Free.
StdFont* stdFont_Read(StdByteReader& file, const char* pName)
{
    StdFont* f = static_cast<StdFont*>(std::calloc(1, sizeof(StdFont)));
    if (!f) return nullptr;
    file.Seek(0);
    f->lineHeight = file.U32();
    f->pitch = file.U32();
    for (StdFontGlyph& g : f->aGlyphs) {
        g.xOffset = file.I32();
        g.yOffset = file.I32();
        g.width = file.U32();
        g.height = file.U32();
        g.advance = file.U32();
        g.bitmapOffset = file.U32();
    }
    file.Skip(4 + 32 + 4);  // bitmap address, name and count: filled in here, not read
    f->numRows = file.U32();
    // The row count and pitch come straight from the file, so they and the glyphs are checked
    // before memory is taken for the bitmap. Drawing relies on this check and does not test glyph
    // offsets again.
    bool ok = file.Ok() && file.CanHold(f->numRows, f->pitch);
    for (uint32_t c = 0; ok && c < STDFONT_NUM_GLYPHS; ++c) ok = stdFont_GlyphFits(f->aGlyphs[c], f->pitch, f->numRows);
    if (ok) {
        size_t bytes = static_cast<size_t>(f->numRows) * f->pitch;
        f->pBitmap = static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
        ok = f->pBitmap && file.Bytes(f->pBitmap, bytes);
    }
    if (!ok) {
        stdDebug_Printf(pName ? pName : "a font", 0,
                        "font refused: its glyphs or bitmap of %u rows of %u bytes run past its %zu bytes\n", f->numRows,
                        f->pitch, file.Size());
        std::free(f->pBitmap);
        std::free(f);
        return nullptr;
    }
    stdFont_CountIn();
    return f;
}

StdFont* stdFont_Load(const char* name)
{
    if (!STD_ASSERT(name != nullptr)) return nullptr;
    char path[32];
    stdString_Copy(path, sizeof path, name);
    if (!stdPath_ChangeExtension(path, sizeof path, "kfd")) return nullptr;
    std::vector<uint8_t> bytes;
    if (!stdFile_LoadFile(path, FILE_CATEGORY_UI, bytes)) return nullptr;
    // A hit is a separate copy, counted in like a font that was read, so the caller frees both in
    // the same way. When no copy can be made, the bytes are parsed as on a miss.
    if (stdFont_pCache) {
        if (StdFont* f = stdFont_pCache->Find(bytes)) {
            stdFont_CountIn();
            return f;
        }
    }
    StdByteReader file(bytes);
    StdFont* f = stdFont_Read(file, path);
    if (f && stdFont_pCache) stdFont_pCache->Keep(bytes, f);
    return f;
}

// ---------------------------------------------------------------- cache

namespace {
// A run's fonts are a handful; names looked up at random must not grow it.
constexpr size_t STDFONT_CACHE_MAX = 16;
}  // namespace

// Frees its font directly, since stdFont_Free would lower a count this font was never part of.
struct StdFontCache::Entry {
    std::vector<uint8_t> bytes;
    StdFont* pFont;  // not counted among the loaded fonts
    ~Entry()
    {
        std::free(pFont->pBitmap);
        std::free(pFont);
    }
};

StdFontCache::StdFontCache() = default;

// Unhooks itself, so that a later load does not reach a cache that is gone.
StdFontCache::~StdFontCache()
{
    if (stdFont_pCache == this) stdFont_pCache = nullptr;
}

// Compares whole contents, not names, so two files with equal bytes share one entry.
StdFont* StdFontCache::Find(const std::vector<uint8_t>& bytes) const
{
    for (const auto& e : entries_)
        if (e->bytes == bytes) return stdFont_Copy(e->pFont);
    return nullptr;
}

// Stores a copy, so the caller's font can be freed on its own. Once 16 entries are held, new fonts
// are not kept and none is dropped to make room.
void StdFontCache::Keep(const std::vector<uint8_t>& bytes, const StdFont* pFont)
{
    if (!pFont || entries_.size() >= STDFONT_CACHE_MAX) return;
    for (const auto& e : entries_)
        if (e->bytes == bytes) return;
    StdFont* pCopy = stdFont_Copy(pFont);
    if (!pCopy) return;
    entries_.push_back(std::unique_ptr<Entry>(new Entry{bytes, pCopy}));
}

void stdFont_SetCache(StdFontCache* pCache) { stdFont_pCache = pCache; }
StdFontCache* stdFont_GetCache() { return stdFont_pCache; }

void stdFont_Free(StdFont* f)
{
    if (!f) return;
    if (stdFont_pCurFont == f) stdFont_pCurFont = nullptr;
    if (stdFont_pDefaultFont == f) stdFont_pDefaultFont = nullptr;
    std::free(f->pBitmap);
    std::free(f);
    if (STD_ASSERT(stdFont_numFonts > 0)) --stdFont_numFonts;
    // The table points into the store, so both go together. A font made later gets a new table
    // from stdFont_CountIn.
    if (stdFont_numFonts == 0) {
        stdHashtable_Destroy(stdFont_pRamps);
        stdFont_pRamps = nullptr;
        stdFont_aRampStore.clear();
    }
}

// Returns the former font so that the caller can put it back after drawing.
StdFont* stdFont_Select(StdFont* f)
{
    StdFont* prev = stdFont_pCurFont;
    stdFont_pCurFont = f;
    return prev;
}

void stdFont_SetDefaultFont(StdFont* f)
{
    stdFont_pDefaultFont = f;
}

int stdFont_GetStringWidth(const StdFont* f, const char* text)
{
    if (!STD_ASSERT(f != nullptr) || !text) return 0;
    int64_t w = 0;
    // Read as unsigned, so a character above 127 picks a glyph in the upper half and not a
    // negative index. The sum is 64-bit and held to INT32_MAX on return.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) w += f->aGlyphs[*p].advance;
    return w > INT32_MAX ? INT32_MAX : static_cast<int>(w);
}

int stdFont_GetCharAdvance(const StdFont* f, char c)
{
    if (!STD_ASSERT(f != nullptr)) return 0;
    return static_cast<int>(f->aGlyphs[static_cast<unsigned char>(c)].advance);
}

// ---------------------------------------------------------------- ramps

static const StdFontRamp* stdFont_GetRamp(int r, int g, int b, bool wide)
{
    uint32_t R = static_cast<uint32_t>(r) & 0xFF, G = static_cast<uint32_t>(g) & 0xFF, B = static_cast<uint32_t>(b) & 0xFF;
    // The two kinds of key cannot meet: 32-bit keys have 0xFF in the top byte, 16-bit keys stay
    // below 0x10000. The 16-bit key keeps 5 bits of each part, so red 255 and red 248 both give
    // 0xFC00 and share one ramp.
    uint32_t key = wide ? 0xFF000000u | (R << 16) | (G << 8) | B
                        : 0x8000u | ((R >> 3) << 10) | ((G >> 3) << 5) | (B >> 3);
    if (stdFont_pRamps) {
        if (void* found = stdHashtable_FindInt(stdFont_pRamps, key)) return static_cast<StdFontRamp*>(found);
    }
    auto ramp = std::make_unique<StdFontRamp>();
    ramp->key = key;
    // Zero marks a pixel that is not drawn. The other entries have their top bit set, so even
    // black text differs from it.
    ramp->aEntries[0] = 0;
    for (uint32_t k = 1; k < 256; ++k) {
        // Scales by k / 256, so full strength falls just short of the colour asked for: k 255 with
        // red 255 gives 65025 >> 8 = 254.
        uint32_t cr = (k * R) >> 8, cg = (k * G) >> 8, cb = (k * B) >> 8;
        ramp->aEntries[k] = wide ? 0xFF000000u | (cr << 16) | (cg << 8) | cb
                                 : 0x8000u | ((cr >> 3) << 10) | ((cg >> 3) << 5) | (cb >> 3);
    }
    StdFontRamp* p = ramp.get();
    if (stdFont_pRamps) stdHashtable_InsertInt(stdFont_pRamps, key, p);
    stdFont_aRampStore.push_back(std::move(ramp));
    return p;
}

// ---------------------------------------------------------------- drawing

static void stdFont_Draw(StdBitmap* bm, int x, int y, const char* text, int r, int g, int b, uint32_t bpp)
{
    const StdFont* f = stdFont_pCurFont;
    if (!STD_ASSERT(bm != nullptr && f != nullptr) || !text) return;
    // The pixel size sets both the ramp's format and the step through the row, so a bitmap of
    // another depth is refused before a byte is written.
    if (!STD_ASSERT(stdBitmap_BytesPerPixel(bm->pixelType) == bpp)) return;
    const StdFontRamp* ramp = stdFont_GetRamp(r, g, b, bpp == 4);
    const int64_t bw = bm->width, bh = bm->height;
    const size_t dstPitch = static_cast<size_t>(bm->width) * bpp;
    int64_t pen = x;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const StdFontGlyph& gl = f->aGlyphs[*p];
        if (*p == 255 || gl.bitmapOffset == STDFONT_NO_BITMAP) continue;
        int64_t x0 = pen + gl.xOffset, y0 = static_cast<int64_t>(y) + gl.yOffset;
        int64_t w = gl.width, skip = 0;
        // The pen moves before the tests at the edges, so a glyph that is cut off or out of sight
        // still moves those after it.
        pen += gl.advance;
        if (x0 >= bw) continue;
        // Cut at both edges, so a glyph wider than the bitmap stays inside it.
        if (x0 < 0) { skip = -x0; w -= skip; x0 = 0; }
        if (x0 + w > bw) w = bw - x0;
        if (w <= 0) continue;
        for (int64_t j = 0; j < gl.height; ++j) {
            int64_t row = y0 + j;
            if (row < 0) continue;
            if (row >= bh) break;
            const uint8_t* src = f->pBitmap + gl.bitmapOffset + static_cast<size_t>(j) * f->pitch + skip;
            uint8_t* dst = bm->pPixels + static_cast<size_t>(row) * dstPitch + static_cast<size_t>(x0) * bpp;
            for (int64_t i = 0; i < w; ++i, dst += bpp) {
                uint32_t v = ramp->aEntries[src[i]];
                if (!v) continue;
                dst[0] = v & 0xFF;
                dst[1] = (v >> 8) & 0xFF;
                if (bpp == 4) {
                    dst[2] = (v >> 16) & 0xFF;
                    dst[3] = (v >> 24) & 0xFF;
                }
            }
        }
    }
}

void stdFont_DrawString16(StdBitmap* bm, int x, int y, const char* text, uint32_t, int r, int g, int b)
{
    stdFont_Draw(bm, x, y, text, r, g, b, 2);
}

void stdFont_DrawString32(StdBitmap* bm, int x, int y, const char* text, uint32_t, int r, int g, int b)
{
    stdFont_Draw(bm, x, y, text, r, g, b, 4);
}
