/*
 * Checks a bitmap font module on small font files built in memory, and on one generated font when
 * it exists. Bytes pass through Read to become a font, the font is selected, and text drawn into a
 * bitmap is compared with pixels worked out by hand. The drawing calls take no font, so they
 * depend on the select before them. The font count, the ramps and the cache pointer belong to the
 * module, so a font left unfreed would upset counts checked by later tests. Row 0 is the bottom
 * row.
 */
#include "base/stdFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/stdBitmap.h"
#include "base/stdBytes.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kfdWriter.h"

namespace {

// 'A' a 3x2 block at full intensity one row up, 'B' four intensities,
// ' ' no bitmap, 255 a drawable glyph that must never be drawn.
KfdFontSource Fixture()
{
    KfdFontSource f;
    f.lineHeight = 6;
    f.glyphs['A'] = kfdWriter_MakeGlyph(3, 2, 255, 4, 0, 1);
    f.glyphs['B'] = kfdWriter_MakeGlyph(2, 2, 0, 3);
    f.glyphs['B'].At(0, 0) = 1;
    f.glyphs['B'].At(1, 0) = 128;
    f.glyphs['B'].At(1, 1) = 255;  // (0, 1) stays 0
    f.glyphs[' '].advance = 2;
    f.glyphs[255] = kfdWriter_MakeGlyph(1, 1, 255, 5);
    return f;
}

StdFont* Read(const std::vector<uint8_t>& bytes)
{
    StdByteReader r(bytes);
    return stdFont_Read(r);
}

// Puts the pixel together from its bytes, lowest first, so both pixel sizes compare with plain
// numbers: bytes 19 32 64 FF read as 0xFF643219. Rows are taken to lie exactly width pixels apart,
// and x and y must be inside the bitmap.
uint32_t Px(const StdBitmap* b, int x, int y)
{
    uint32_t bpp = stdBitmap_BytesPerPixel(b->pixelType);
    const uint8_t* p = b->pPixels + (static_cast<size_t>(y) * b->width + x) * bpp;
    uint32_t v = 0;
    for (uint32_t i = 0; i < bpp; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

class StdFontTest : public testing::Test {
protected:
    void SetUp() override
    {
        font = Read(kfdWriter_Write(Fixture()));
        ASSERT_NE(font, nullptr);
        stdFont_Select(font);
    }
    // Runs even when SetUp stops at its assertion, hence the test for null. A test on this fixture
    // must free whatever further fonts it reads, or the count stays above 0.
    void TearDown() override
    {
        if (font) stdFont_Free(font);
        EXPECT_EQ(stdFont_numFonts, 0u);
    }
    StdFont* font = nullptr;
};

}  // namespace

TEST_F(StdFontTest, WidthsAreTheSumOfAdvances)
{
    EXPECT_EQ(font->lineHeight, 6u);
    // "A B" is 4 + 2 + 3 = 9. Character 255 is measured with its advance of 5 although drawing
    // skips it. The last literal is split because A is a hexadecimal digit and would otherwise be
    // taken into the escape.
    struct Case {
        const char* text;
        int width;
    } cases[] = {{"", 0}, {"A", 4}, {"AB", 7}, {"A B", 9}, {"\xff", 5}, {"AAA", 12}, {"\xff" "A", 9}};
    for (const Case& c : cases) EXPECT_EQ(stdFont_GetStringWidth(font, c.text), c.width) << c.text;
    EXPECT_EQ(stdFont_GetCharAdvance(font, 'B'), 3);
    // Where char is signed, '\xff' is -1, so this holds only if the character is turned into the
    // unsigned index 255.
    EXPECT_EQ(stdFont_GetCharAdvance(font, '\xff'), 5);
}

TEST_F(StdFontTest, DrawsIntensitiesThroughTheSixteenBitRamp)
{
    StdBitmap* bm = stdBitmap_CreateFilled(10, 4, 0, 0, 0, 0, STDBITMAP_ARGB1555);
    // With the pen at 1, 'A' fills columns 1 to 3, and its advance puts 'B' at 1 + 4 = 5. Pixel
    // (5, 1) has intensity 0 and keeps the background.
    stdFont_DrawString16(bm, 1, 0, "AB", 0, 255, 255, 255);
    const uint32_t mid = 0x8000u | 15u << 10 | 15u << 5 | 15u;  // (128 x 255) >> 8 = 127, top five bits 15
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x) {
            uint32_t want = 0;
            if (x >= 1 && x <= 3 && (y == 1 || y == 2)) want = 0xFFFF;  // 'A', one row up
            if (x == 5 && y == 0) want = 0x8000;                       // intensity 1: the alpha bit alone
            if (x == 6 && y == 0) want = mid;
            if (x == 6 && y == 1) want = 0xFFFF;
            EXPECT_EQ(Px(bm, x, y), want) << x << "," << y;
        }
    stdBitmap_Release(bm);
}

TEST_F(StdFontTest, DrawsColouredTextIntoThirtyTwoBits)
{
    // The fill of 9 tells a pixel left alone from one painted in a colour that rounded down to 0.
    StdBitmap* bm = stdBitmap_CreateFilled(4, 2, 9, 9, 9, 9, STDBITMAP_ARGB8888);
    stdFont_DrawString32(bm, 0, 0, "B", 0, 200, 100, 50);
    EXPECT_EQ(Px(bm, 0, 0), 0xFF000000u);            // intensity 1: every channel rounds to 0
    EXPECT_EQ(Px(bm, 1, 0), 0xFF643219u);            // (128 x c) >> 8
    EXPECT_EQ(Px(bm, 1, 1), 0xFFC76331u);            // (255 x c) >> 8
    EXPECT_EQ(Px(bm, 0, 1), 0x09090909u);            // intensity 0 leaves the target
    stdBitmap_Release(bm);
}

TEST_F(StdFontTest, CharacterTwoFiftyFiveIsSkippedWithoutMovingThePen)
{
    StdBitmap* a = stdBitmap_CreateFilled(12, 4, 0, 0, 0, 0, STDBITMAP_ARGB8888);
    StdBitmap* b = stdBitmap_CreateFilled(12, 4, 0, 0, 0, 0, STDBITMAP_ARGB8888);
    // The 255s stand at the start and just before 'B'. If one moved the pen by its advance of 5,
    // the glyphs after it would land in other columns than those of the plain "A B".
    stdFont_DrawString32(a, 0, 0, "\xff\xff" "A \xff" "B", 0, 255, 255, 255);
    stdFont_DrawString32(b, 0, 0, "A B", 0, 255, 255, 255);
    EXPECT_EQ(0, std::memcmp(a->pPixels, b->pPixels, 12 * 4 * 4));
    stdBitmap_Release(a);
    stdBitmap_Release(b);
}

TEST_F(StdFontTest, GlyphsAreClippedAtEveryEdge)
{
    // 'A' covers columns x to x + 2 and rows y + 1 to y + 2. At x = -2 that is columns -2 to 0, so
    // only column 0 is lit; at y = -2 it is rows -1 and 0, so only row 0 is.
    struct Case {
        const char* what;
        int bw, bh, x, y;
        int x0, x1, y0, y1;  // the rectangle expected lit, inclusive; x0 > x1 for none
    } cases[] = {
        {"partly left of 0", 5, 4, -2, 0, 0, 0, 1, 2},
        {"partly right of the edge", 5, 4, 3, 0, 3, 4, 1, 2},
        {"across both edges", 1, 4, -1, 0, 0, 0, 1, 2},
        {"partly below 0", 5, 4, 0, -2, 0, 2, 0, 0},
        {"partly above the top", 5, 2, 0, 0, 0, 2, 1, 1},
        {"wholly left", 5, 4, -3, 0, 1, 0, 0, 0},
        {"wholly right", 5, 4, 5, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        StdBitmap* bm = stdBitmap_CreateFilled(c.bw, c.bh, 0, 0, 0, 0, STDBITMAP_RGB565);
        stdFont_DrawString16(bm, c.x, c.y, "A", 0, 255, 255, 255);
        for (int y = 0; y < c.bh; ++y)
            for (int x = 0; x < c.bw; ++x) {
                bool lit = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                EXPECT_EQ(Px(bm, x, y), lit ? 0xFFFFu : 0u) << c.what << " at " << x << "," << y;
            }
        stdBitmap_Release(bm);
    }
}

TEST(StdFont, RampsAreBuiltOncePerColourAndFreedWithTheLastFont)
{
    std::vector<uint8_t> bytes = kfdWriter_Write(Fixture());
    StdFont* f1 = Read(bytes);
    StdFont* f2 = Read(bytes);
    ASSERT_NE(f1, nullptr);
    ASSERT_NE(f2, nullptr);
    stdFont_Select(f1);
    StdBitmap* bm = stdBitmap_CreateFilled(8, 4, 0, 0, 0, 0, STDBITMAP_ARGB8888);
    stdFont_DrawString32(bm, 0, 0, "A", 0, 10, 20, 30);
    stdFont_DrawString32(bm, 0, 0, "B", 0, 10, 20, 30);
    EXPECT_EQ(stdFont_GetNumRamps(), 1u);
    stdFont_DrawString32(bm, 0, 0, "A", 0, 10, 20, 31);
    EXPECT_EQ(stdFont_GetNumRamps(), 2u);
    stdFont_Free(f1);
    // Both ramps were made while drawing with f1, yet they stay while f2 lives: they belong to the
    // module and not to a font.
    EXPECT_EQ(stdFont_GetNumRamps(), 2u);
    stdFont_Free(f2);
    EXPECT_EQ(stdFont_GetNumRamps(), 0u);

    StdFont* f3 = Read(bytes);
    stdFont_Select(f3);
    stdFont_DrawString32(bm, 0, 0, "A", 0, 10, 20, 30);
    EXPECT_EQ(stdFont_GetNumRamps(), 1u);
    // The draw in 10, 20, 31 left 0xFF09131E here, so the value also proves the new ramp was used:
    // 2550, 5100 and 7650 shifted right by 8 give 9, 19 and 29.
    EXPECT_EQ(Px(bm, 0, 1), 0xFF09131Du);  // (255 x c) >> 8
    stdFont_Free(f3);
    stdBitmap_Release(bm);
}

TEST(StdFont, GlyphsOutsideTheirBitmapAndShortFilesAreRefused)
{
    const std::vector<uint8_t> good = kfdWriter_Write(Fixture());
    // Returns a copy of the good file with four bytes from the given position replaced by v,
    // lowest first, so a patched case differs from a readable file in one field only.
    auto patch = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    const size_t a = KFDWRITER_GLYPH_RECORD('A');
    // The huge values test the reader's arithmetic as well as its limits: 0x40000000 rows at a
    // pitch of 4 make 2^32 bytes, which 32 bits hold as 0, and a check on that product would pass.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"offset past the bitmap", patch(a + KFDWRITER_FIELD_OFFSET, 1000)},
        {"offset near 2^32", patch(a + KFDWRITER_FIELD_OFFSET, 0xFFFFFFF0u)},
        {"taller than the bitmap", patch(a + KFDWRITER_FIELD_HEIGHT, 3)},
        {"wider than the rest of the bitmap", patch(a + KFDWRITER_FIELD_WIDTH, 0x7FFFFFFF)},
        {"more rows than the file holds", patch(KFDWRITER_ROWS, 0x40000000)},
        {"bitmap cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 6000)},
    };
    for (const Case& c : cases) {
        StdFont* f = Read(c.bytes);
        EXPECT_EQ(f, nullptr) << c.what;
        if (f) stdFont_Free(f);
    }
    EXPECT_EQ(stdFont_numFonts, 0u);
    // A glyph without a bitmap may carry any size.
    StdFont* f = Read(patch(KFDWRITER_GLYPH_RECORD(' ') + KFDWRITER_FIELD_WIDTH, 999));
    EXPECT_NE(f, nullptr);
    stdFont_Free(f);
}

// The sample tree's DefaultFont, rendered from DejaVu Sans at 12 pixels by the build.
TEST(StdFont, GeneratedDefaultFontMeasuresAndSitsOnItsBaseline)
{
    FILE* fp = std::fopen(CORVANE_BINARY_DIR "/gamedata/Ui/DefaultFont.kfd", "rb");
    if (!fp) GTEST_SKIP() << "the sample fonts were not built";
    std::vector<uint8_t> bytes(1 << 20);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), fp));
    std::fclose(fp);
    StdFont* font = Read(bytes);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->lineHeight, 15u);
    struct Case {
        const char* text;
        int width;
    } cases[] = {{" ", 4}, {"Corvane", 49}, {"0123456789", 80}, {"The Lirenne", 71}};
    for (const Case& c : cases) EXPECT_EQ(stdFont_GetStringWidth(font, c.text), c.width) << c.text;

    // "Hg" in white: H stands on the baseline, three rows above the line's
    // bottom; g's tail reaches row 0; a space draws nothing but moves the pen.
    stdFont_Select(font);
    StdBitmap* bm = stdBitmap_CreateFilled(40, 16, 0, 0, 0, 0, STDBITMAP_ARGB8888);
    stdFont_DrawString32(bm, 1, 0, "H g", 0, 255, 255, 255);
    // Finds the lowest and highest lit rows in columns x0 up to but not including x1. With nothing
    // lit, hi stays -1, which is how the space is recognised below.
    auto rowsLit = [&](int x0, int x1, int* lo, int* hi) {
        *lo = 99;
        *hi = -1;
        for (int y = 0; y < 16; ++y)
            for (int x = x0; x < x1; ++x)
                if (Px(bm, x, y)) {
                    *lo = std::min(*lo, y);
                    *hi = std::max(*hi, y);
                }
    };
    int lo, hi;
    rowsLit(1, 10, &lo, &hi);  // H: pen 1, advance 9
    EXPECT_EQ(lo, 3);
    EXPECT_EQ(hi, 11);
    for (int y = 3; y <= 11; ++y) EXPECT_TRUE(Px(bm, 2, y) || Px(bm, 3, y)) << "left stem, row " << y;
    rowsLit(10, 14, &lo, &hi);              // the space
    EXPECT_EQ(hi, -1);
    rowsLit(14, 22, &lo, &hi);              // g after H (9) and the space (4)
    EXPECT_EQ(lo, 0);
    EXPECT_LT(hi, 15);
    stdBitmap_Release(bm);
    stdFont_Free(font);
}

TEST(StdFont, LoadsByNameWithTheExtensionReplacedFromTheInterfaceFolders)
{
    stdFile_Startup();
    std::vector<uint8_t> bytes = kfdWriter_Write(Fixture());
    platFile_AddMemoryFile("Ui/Icons/Title.kfd", bytes.data(), bytes.size());
    StdFont* f = stdFont_Load("title.fnt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(stdFont_GetStringWidth(f, "AB"), 7);
    EXPECT_EQ(stdFont_numFonts, 1u);
    stdFont_Free(f);
    EXPECT_EQ(stdFont_Load("missing.kfd"), nullptr);
    // A font refused is told under the name it was asked by, as the modder knows it.
    bytes.resize(6000);
    platFile_AddMemoryFile("Ui/Icons/Short.kfd", bytes.data(), bytes.size());
    testing::internal::CaptureStderr();
    EXPECT_EQ(stdFont_Load("short.fnt"), nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    // A search that may start no later than 0 matches only a prefix. The message carries the
    // requested name after its extension was replaced, in the case asked for and without the
    // folder.
    EXPECT_EQ(log.rfind("short.kfd(0): font refused: ", 0), 0u) << log;
    platFile_ClearMemoryFiles();
    stdFile_Shutdown();
}

// A cache the caller holds: a load of the same bytes under another name gets
// a copy of the font read first, counted like a font read, and a file that
// does not read is refused each time and never kept.
TEST(StdFont, ACacheHandsOutCopiesOfFontsReadFromTheSameBytes)
{
    stdFile_Startup();
    const std::vector<uint8_t> bytes = kfdWriter_Write(Fixture());
    platFile_AddMemoryFile("Ui/One.kfd", bytes.data(), bytes.size());
    platFile_AddMemoryFile("Ui/Two.kfd", bytes.data(), bytes.size());
    const std::vector<uint8_t> shortBytes(bytes.begin(), bytes.begin() + 6000);
    platFile_AddMemoryFile("Ui/Short.kfd", shortBytes.data(), shortBytes.size());
    {
        // The cache dies at the end of this block and the test makes no call to withdraw it, so
        // its destruction must clear the module's pointer, as checked afterwards.
        StdFontCache cache;
        stdFont_SetCache(&cache);
        StdFont* first = stdFont_Load("one.kfd");
        StdFont* second = stdFont_Load("two.kfd");
        ASSERT_TRUE(first && second);
        EXPECT_EQ(cache.Size(), 1u);
        EXPECT_NE(first, second);
        // Each font needs its own bitmap because the two are freed separately below.
        EXPECT_NE(first->pBitmap, second->pBitmap);
        EXPECT_EQ(std::memcmp(first->aGlyphs, second->aGlyphs, sizeof first->aGlyphs), 0);
        EXPECT_EQ(std::memcmp(first->pBitmap, second->pBitmap, size_t{first->numRows} * first->pitch), 0);
        EXPECT_EQ(stdFont_GetStringWidth(second, "AB"), 7);
        EXPECT_EQ(stdFont_numFonts, 2u);
        stdFont_Free(first);
        stdFont_Free(second);
        for (int i = 0; i < 2; ++i) {
            testing::internal::CaptureStderr();
            EXPECT_EQ(stdFont_Load("short.kfd"), nullptr);
            const std::string log = testing::internal::GetCapturedStderr();
            EXPECT_EQ(log.rfind("short.kfd(0): font refused: ", 0), 0u) << log;
        }
        // The entry outlives both fonts it served, and the two refused loads added none.
        EXPECT_EQ(cache.Size(), 1u);
    }
    // The cache gone, loads read their files again.
    EXPECT_EQ(stdFont_GetCache(), nullptr);
    StdFont* f = stdFont_Load("one.kfd");
    ASSERT_NE(f, nullptr);
    stdFont_Free(f);
    EXPECT_EQ(stdFont_numFonts, 0u);
    platFile_ClearMemoryFiles();
    stdFile_Shutdown();
}
