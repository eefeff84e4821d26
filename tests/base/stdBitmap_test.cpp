/*
 * Checks the bitmap module from TGA bytes to the cache. The TGA tests build files in memory, or
 * have ImageMagick write them, and pass them through Decode, which reads the header and then the
 * pixels. The blit tests give each source pixel a value that can be recognised in the destination,
 * so both the copied area and its origin are proved. Row 0 is the bottom row of a picture
 * throughout. The last test goes through the file layer and follows the reference count of a named
 * bitmap.
 */
#include "base/stdBitmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/stdBytes.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/tgaWriter.h"

namespace {

// The outcome of one decode. After a refused header ok is false and pixels is empty, so check ok
// before calling Pixel.
struct Decoded {
    bool ok = false;
    StdTgaHeader h;
    std::vector<uint8_t> pixels;
};

// The header must be read first: it gives the size of the pixel buffer and leaves the reader where
// ReadTgaPixels goes on. The buffer starts as zeros, and a failure in the pixels shows in ok
// alone.
Decoded Decode(const std::vector<uint8_t>& file, uint32_t type)
{
    Decoded d;
    StdByteReader r(file);
    if (!stdBitmap_ReadTgaHeader(&d.h, r)) return d;
    d.pixels.assign(stdBitmap_PixelBytes(d.h.width, d.h.height, type), 0);
    d.ok = stdBitmap_ReadTgaPixels(r, d.pixels.data(), d.h, type);
    return d;
}

// Joins the pixel's bytes with the lowest first, so one function serves two-byte and four-byte
// types. The type must be the one given to Decode, or the offset is wrong.
uint32_t Pixel(const Decoded& d, uint32_t type, int x, int y)
{
    uint32_t bpp = stdBitmap_BytesPerPixel(type);
    const uint8_t* p = &d.pixels[(static_cast<size_t>(y) * d.h.width + x) * bpp];
    uint32_t v = 0;
    for (uint32_t i = 0; i < bpp; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

uint32_t Px32(const StdBitmap* b, int x, int y)
{
    const uint8_t* p = b->pPixels + (static_cast<size_t>(y) * b->width + x) * 4;
    // The top byte is widened before the shift, since 0xFF << 24 does not fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t Px16(const StdBitmap* b, int x, int y)
{
    const uint8_t* p = b->pPixels + (static_cast<size_t>(y) * b->width + x) * 2;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void SetPx32(StdBitmap* b, int x, int y, uint32_t v)
{
    uint8_t* p = b->pPixels + (static_cast<size_t>(y) * b->width + x) * 4;
    for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF;
}

void SetPx16(StdBitmap* b, int x, int y, uint16_t v)
{
    uint8_t* p = b->pPixels + (static_cast<size_t>(y) * b->width + x) * 2;
    p[0] = v & 0xFF;
    p[1] = v >> 8;
}

}  // namespace

TEST(StdBitmapTga, BothRowOrdersAndIdFieldGiveTheSamePicture)
{
    TgaImage img = tgaWriter_MakePattern(5, 3);
    TgaWriteOptions bottom;
    TgaWriteOptions top;
    top.topFirst = true;
    // The field lies between header and pixels, so a reader that did not skip it would shift the
    // whole picture.
    top.id = "an identification field";
    Decoded a = Decode(tgaWriter_Write(img, bottom), STDBITMAP_ARGB8888);
    Decoded b = Decode(tgaWriter_Write(img, top), STDBITMAP_ARGB8888);
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(a.pixels, b.pixels);
    // Comparing with the source as well catches a fault that both files would share.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(Pixel(a, STDBITMAP_ARGB8888, x, y), img.At(x, y)) << x << "," << y;
}

TEST(StdBitmapTga, ConvertsEachPixelType)
{
    // R=0xC8 G=0x64 B=0x32 A=0x7F (a partial alpha to tell the types apart).
    TgaImage img = tgaWriter_MakeImage(1, 1, 0x7FC86432u);
    // Low bits are dropped, not rounded: green 0x64 = 100 becomes 100 >> 3 = 12 in five bits.
    // Alpha 0x7F gives 7 in four bits and 0 in one bit, while a 24-bit file, which has no alpha,
    // gives full alpha. So ARGB4444 is 0x7C63 from 32 bits and 0xFC63 from 24.
    struct Case {
        int bits;
        uint32_t type;
        uint32_t want;
    } cases[] = {
        {24, STDBITMAP_RGB565, (0xC8u >> 3) << 11 | (0x64u >> 2) << 5 | (0x32u >> 3)},
        {32, STDBITMAP_RGB565, (0xC8u >> 3) << 11 | (0x64u >> 2) << 5 | (0x32u >> 3)},
        {24, STDBITMAP_ARGB4444, 0xF000u | 0xC00u | 0x60u | 0x3u},
        {32, STDBITMAP_ARGB4444, 0x7000u | 0xC00u | 0x60u | 0x3u},
        {24, STDBITMAP_ARGB1555, 0x8000u | (0xC8u >> 3) << 10 | (0x64u >> 3) << 5 | (0x32u >> 3)},
        {32, STDBITMAP_ARGB1555, (0xC8u >> 3) << 10 | (0x64u >> 3) << 5 | (0x32u >> 3)},
        {24, STDBITMAP_ARGB8888, 0xFFC86432u},
        {32, STDBITMAP_ARGB8888, 0x7FC86432u},
        {24, STDBITMAP_XRGB8888, 0xFFC86432u},
        {32, STDBITMAP_XRGB8888, 0u},  // only a 24-bit image is made into type 6
    };
    for (const Case& c : cases) {
        TgaWriteOptions o;
        o.bits = c.bits;
        Decoded d = Decode(tgaWriter_Write(img, o), c.type);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(Pixel(d, c.type, 0, 0), c.want) << "bits " << c.bits << " type " << c.type;
    }
}

TEST(StdBitmapTga, TwentyFourBitsGiveFullAlphaInSixteenBitTypes)
{
    TgaImage img = tgaWriter_MakePattern(4, 4);
    TgaWriteOptions o;
    o.bits = 24;
    Decoded d2 = Decode(tgaWriter_Write(img, o), STDBITMAP_ARGB1555);
    Decoded d1 = Decode(tgaWriter_Write(img, o), STDBITMAP_ARGB4444);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(Pixel(d2, STDBITMAP_ARGB1555, x, y) & 0x8000u, 0x8000u);
            EXPECT_EQ(Pixel(d1, STDBITMAP_ARGB4444, x, y) & 0xF000u, 0xF000u);
        }
}

TEST(StdBitmapTga, ColourMapInFrontOfTrueColourPixelsIsSkipped)
{
    TgaImage img = tgaWriter_MakePattern(3, 2);
    TgaWriteOptions o;
    // Seven entries of 3 bytes make 21, and the id adds 2, so the pixels start 23 bytes after the
    // header. A reader that missed either part would get both corner pixels below wrong.
    o.colorMapType = 1;
    o.colorMapLength = 7;
    o.colorMapEntryBits = 24;
    o.id = "id";
    Decoded d = Decode(tgaWriter_Write(img, o), STDBITMAP_ARGB8888);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(Pixel(d, STDBITMAP_ARGB8888, 0, 0), img.At(0, 0));
    EXPECT_EQ(Pixel(d, STDBITMAP_ARGB8888, 2, 1), img.At(2, 1));
}

TEST(StdBitmapTga, RefusesWhatItCannotReadCorrectly)
{
    TgaImage img = tgaWriter_MakePattern(4, 4);
    struct Case {
        const char* what;
        TgaWriteOptions o;
    };
    std::vector<Case> cases;
    TgaWriteOptions o;
    o.imageType = 10;
    cases.push_back({"run-length compressed", o});
    // Options are reset before each case, so that a refusal comes from that case's own settings.
    o = {};
    o.imageType = 1;
    o.colorMapType = 1;
    o.colorMapLength = 4;
    cases.push_back({"colour-mapped", o});
    o = {};
    o.bits = 16;
    cases.push_back({"16-bit", o});
    o = {};
    o.bits = 8;
    cases.push_back({"8-bit", o});
    o = {};
    // 18 header bytes and 4 * 4 pixels of 4 bytes make 82; the file is cut at 81.
    o.truncateTo = 18 + 4 * 4 * 4 - 1;
    cases.push_back({"one byte short", o});
    for (const Case& c : cases) {
        Decoded d = Decode(tgaWriter_Write(img, c.o), STDBITMAP_ARGB8888);
        EXPECT_FALSE(d.ok) << c.what;
    }
    // A header alone, or less, and an empty image.
    std::vector<uint8_t> shortHeader = tgaWriter_Write(img);
    // Ten bytes are fewer than the 18 of a TGA header.
    shortHeader.resize(10);
    StdTgaHeader h;
    StdByteReader r(shortHeader);
    EXPECT_FALSE(stdBitmap_ReadTgaHeader(&h, r));
    Decoded empty = Decode(tgaWriter_Write(tgaWriter_MakeImage(0, 5)), STDBITMAP_ARGB8888);
    EXPECT_FALSE(empty.ok);
}

TEST(StdBitmapTga, PartialAlphaIsReportedOnlyForThirtyTwoBits)
{
    TgaImage solid = tgaWriter_MakeImage(2, 2, 0xFF102030u);
    // Alpha 0 beside alpha 0xFF does not count as partial; it takes a value between them, such as
    // the 0x80 below.
    solid.At(1, 1) = 0x00102030u;
    TgaImage partial = solid;
    partial.At(0, 1) = 0x80102030u;
    TgaWriteOptions o24;
    o24.bits = 24;
    auto check = [](const std::vector<uint8_t>& f) {
        StdByteReader r(f);
        return stdBitmap_HasPartialAlpha(r);
    };
    EXPECT_EQ(check(tgaWriter_Write(solid)), 0);
    EXPECT_EQ(check(tgaWriter_Write(partial)), 8);
    // The same picture saved with 24 bits loses its alpha, so nothing partial is left to report.
    EXPECT_EQ(check(tgaWriter_Write(partial, o24)), 0);
}

// A file made by ImageMagick, in both row orders: the bitmap's top row is
// the picture's top row either way.
TEST(StdBitmapTga, ReadsFilesWrittenByImageMagick)
{
    const char* tool = nullptr;
    // The loop does not stop at a match, so magick is taken when both are installed.
    for (const char* c : {"/usr/bin/convert", "/usr/bin/magick"})
        if (access(c, X_OK) == 0) tool = c;
    if (!tool) GTEST_SKIP() << "ImageMagick is not installed";

    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/corvane-tga-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string d = dir;
    // A 3x2 picture with alpha, top row first as PAM stores it.
    const uint8_t rgba[2][3][4] = {{{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}},
                                   {{10, 20, 30, 40}, {50, 60, 70, 80}, {90, 100, 110, 120}}};
    {
        FILE* f = std::fopen((d + "/in.pam").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "P7\nWIDTH 3\nHEIGHT 2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n");
        std::fwrite(rgba, 1, sizeof rgba, f);
        std::fclose(f);
    }
    // ImageMagick writes its rows in memory order and records the order in
    // the descriptor: "-flip" with the default bottom-left origin, and
    // "-orient TopLeft" as it is, both describe the picture above.
    struct Variant {
        const char* args;
        const char* file;
        bool topFirst;
    } variants[] = {{"-flip", "bottom.tga", false}, {"-orient TopLeft", "top.tga", true}};
    for (const Variant& v : variants) {
        // Compression is turned off because the reader refuses run-length files.
        std::string cmd = std::string(tool) + " " + d + "/in.pam " + v.args + " -compress none " + d + "/" +
                          v.file + " 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        FILE* f = std::fopen((d + "/" + v.file).c_str(), "rb");
        ASSERT_NE(f, nullptr);
        std::vector<uint8_t> bytes(4096);
        // Cuts the buffer to the bytes really read, so that the reader meets the true end of the
        // file.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
        std::remove((d + "/" + v.file).c_str());

        Decoded dec = Decode(bytes, STDBITMAP_ARGB8888);
        ASSERT_TRUE(dec.ok) << v.file;
        EXPECT_EQ(dec.h.bitsPerPixel, 32);
        // Proves that the tool wrote the row order this variant is meant to test; otherwise both
        // files could have the same one.
        EXPECT_EQ((dec.h.descriptor & 0x20) != 0, v.topFirst) << v.file;
        for (int row = 0; row < 2; ++row)
            for (int x = 0; x < 3; ++x) {
                const uint8_t* c = rgba[row][x];
                // PAM stores R, G, B, A, so {10, 20, 30, 40} becomes 0x280A141E.
                uint32_t want = (uint32_t(c[3]) << 24) | (c[0] << 16) | (c[1] << 8) | c[2];
                // The array has its top row first and the bitmap its bottom row, hence 1 - row.
                EXPECT_EQ(Pixel(dec, STDBITMAP_ARGB8888, x, 1 - row), want) << v.file << " " << x << "," << row;
            }
    }
    // rmdir removes only an empty directory, so the input file has to go first.
    std::remove((d + "/in.pam").c_str());
    rmdir(dir);
}

TEST(StdBitmap, FilledBitmapsHoldTheConvertedColour)
{
    // The colour is R 0xF8, G 0x80, B 0x08, A 0x9A. ARGB4444 keeps the high half of each, 9 F 8 0,
    // and ARGB1555 keeps the top alpha bit, which is set in 0x9A.
    struct Case {
        uint32_t type;
        uint32_t want;
    } cases[] = {
        {STDBITMAP_RGB565, (0xF8u >> 3) << 11 | (0x80u >> 2) << 5 | (0x08u >> 3)},
        {STDBITMAP_ARGB4444, 0x9F80u},
        {STDBITMAP_ARGB1555, 0x8000u | 31u << 10 | 16u << 5 | 1u},
        {STDBITMAP_ARGB8888, 0x9AF88008u},
    };
    for (const Case& c : cases) {
        StdBitmap* b = stdBitmap_CreateFilled(3, 3, 0xF8, 0x80, 0x08, 0x9A, c.type);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->flags & STDBITMAP_FLAG_NOTCACHED, STDBITMAP_FLAG_NOTCACHED);
        // The last pixel is read, so a fill that stopped early would show.
        uint32_t got = c.type == STDBITMAP_ARGB8888 ? Px32(b, 2, 2) : Px16(b, 2, 2);
        EXPECT_EQ(got, c.want) << "type " << c.type;
        StdBitmap* copy = stdBitmap_Copy(b);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(0, memcmp(copy->pPixels, b->pPixels, stdBitmap_PixelBytes(3, 3, c.type)));
        // A copy starts with a count of its own, and Release returns the references left, so each
        // of the two goes at its first release.
        EXPECT_EQ(copy->refCount, 1);
        EXPECT_EQ(stdBitmap_Release(copy), 0);
        EXPECT_EQ(stdBitmap_Release(b), 0);
    }
}

TEST(StdBitmapBlit, ClipsNegativeStartsOnBothSides)
{
    // A negative start on one side shortens the copy and moves the start on the other side by the
    // same amount. With x = -3 and a width of 10, 7 columns are copied from source column 3. With
    // sx = -2 and a width of 5, 3 columns land at destination column 2.
    struct Case {
        const char* what;
        int x, y, w, h, sx, sy;
        // expected copied region in destination coordinates and its source origin
        int dx0, dy0, cw, ch, sx0, sy0;
    } cases[] = {
        {"inside", 2, 3, 4, 2, 1, 1, 2, 3, 4, 2, 1, 1},
        {"destination left of 0", -3, 0, 10, 10, 0, 0, 0, 0, 7, 10, 3, 0},
        {"destination below 0", 0, -4, 2, 10, 0, 0, 0, 0, 2, 6, 0, 4},
        {"source left of 0", 0, 0, 5, 2, -2, 0, 2, 0, 3, 2, 0, 0},
        {"source below 0", 1, 1, 3, 3, 0, -1, 1, 2, 3, 2, 0, 0},
        {"cut at the source's right edge", 0, 0, 20, 1, 8, 0, 0, 0, 4, 1, 8, 0},
        {"cut at the destination's top edge", 0, 8, 3, 5, 0, 0, 0, 8, 3, 2, 0, 0},
    };
    for (const Case& c : cases) {
        StdBitmap* src = stdBitmap_CreateFilled(12, 12, 0, 0, 0, 0, STDBITMAP_ARGB8888);
        StdBitmap* dst = stdBitmap_CreateFilled(10, 10, 0, 0, 0, 0, STDBITMAP_ARGB8888);
        // Each source pixel holds its own x and y, so a copy from the wrong origin is seen. The
        // full alpha tells source pixel 0,0 from an untouched destination pixel, which is 0.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) SetPx32(src, x, y, 0xFF000000u | (x << 8) | y);
        stdBitmap_Blit32(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy);
        EXPECT_EQ(dst->width, 10);
        EXPECT_EQ(dst->height, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                bool in = x >= c.dx0 && x < c.dx0 + c.cw && y >= c.dy0 && y < c.dy0 + c.ch;
                uint32_t want = in ? 0xFF000000u | ((c.sx0 + x - c.dx0) << 8) | (c.sy0 + y - c.dy0) : 0;
                ASSERT_EQ(Px32(dst, x, y), want) << c.what << " at " << x << "," << y;
            }
        stdBitmap_Release(src);
        stdBitmap_Release(dst);
    }
}

TEST(StdBitmapBlit, NothingIsCopiedFromOutsideEitherBitmap)
{
    StdBitmap* src = stdBitmap_CreateFilled(4, 4, 255, 255, 255, 255, STDBITMAP_ARGB1555);
    StdBitmap* dst = stdBitmap_CreateFilled(4, 4, 0, 0, 0, 0, STDBITMAP_ARGB1555);
    // Each row is destination x, y and source x, y. Starting at 4 is just past a 4 x 4 bitmap, and
    // -9 or -5 lies further out than the 4 pixels copied.
    const int starts[][4] = {{4, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 4}, {-9, 0, 0, 0}, {0, 0, -5, 0}};
    for (const auto& s : starts) stdBitmap_Blit16(dst, s[0], s[1], 4, 4, src, s[2], s[3]);
    // The negative start uses up the whole width, -0x7FFFFFFF + 0x7FFFFFFF = 0, so no column is
    // left. The sizes are near the int limit to show that clipping bears them.
    stdBitmap_Blit16(dst, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF, src, -0x7FFFFFFF, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Px16(dst, x, y), 0) << x << "," << y;
    stdBitmap_Release(src);
    stdBitmap_Release(dst);
}

TEST(StdBitmapBlit, TransparentBlitsKeepTheDestinationUnderClearPixels)
{
    StdBitmap* s16 = stdBitmap_CreateFilled(2, 1, 0, 0, 0, 0, STDBITMAP_ARGB1555);
    StdBitmap* d16 = stdBitmap_CreateFilled(2, 1, 0, 0, 0, 0, STDBITMAP_ARGB1555);
    // Every colour bit is set here, so only a test of the alpha bit, not of the whole pixel, can
    // skip it.
    SetPx16(s16, 0, 0, 0x7FFF);  // colour without the alpha bit
    SetPx16(s16, 1, 0, 0x8421);
    SetPx16(d16, 0, 0, 0x1234);
    SetPx16(d16, 1, 0, 0x1234);
    stdBitmap_BlitTransparent16(d16, 0, 0, 2, 1, s16, 0, 0);
    EXPECT_EQ(Px16(d16, 0, 0), 0x1234);
    EXPECT_EQ(Px16(d16, 1, 0), 0x8421);

    StdBitmap* s32 = stdBitmap_CreateFilled(2, 1, 0, 0, 0, 0, STDBITMAP_ARGB8888);
    StdBitmap* d32 = stdBitmap_CreateFilled(2, 1, 1, 2, 3, 4, STDBITMAP_ARGB8888);
    SetPx32(s32, 0, 0, 0x00FFFFFFu);
    // An alpha of 1 is enough to be copied, and the pixel arrives unchanged: nothing is blended.
    SetPx32(s32, 1, 0, 0x01FFFFFFu);
    stdBitmap_BlitTransparent32(d32, 0, 0, 2, 1, s32, 0, 0);
    EXPECT_EQ(Px32(d32, 0, 0), 0x04010203u);
    EXPECT_EQ(Px32(d32, 1, 0), 0x01FFFFFFu);
    for (StdBitmap* b : {s16, d16, s32, d32}) stdBitmap_Release(b);
}

TEST(StdBitmapBlit, MismatchedPixelSizesAreRefused)
{
    StdBitmap* s16 = stdBitmap_CreateFilled(2, 2, 255, 255, 255, 255, STDBITMAP_RGB565);
    StdBitmap* d32 = stdBitmap_CreateFilled(2, 2, 0, 0, 0, 0, STDBITMAP_ARGB8888);
    // The count is compared with its value before the call, since earlier tests may have raised
    // it.
    uint32_t before = stdDebug_nAssertions;
    stdBitmap_Blit32(d32, 0, 0, 2, 2, s16, 0, 0);
    EXPECT_EQ(stdDebug_nAssertions, before + 1);
    // The refusal comes before any pixel is written, so the destination is still 0.
    EXPECT_EQ(Px32(d32, 1, 1), 0u);
    stdBitmap_Release(s16);
    stdBitmap_Release(d32);
}

TEST(StdBitmapLoad, CachedByNameUntilTheLastRelease)
{
    ASSERT_EQ(stdBitmap_Startup(), 1);
    stdFile_Startup();
    TgaImage img = tgaWriter_MakePattern(3, 2);
    std::vector<uint8_t> good = tgaWriter_Write(img);
    TgaWriteOptions rle;
    rle.imageType = 10;
    std::vector<uint8_t> packed = tgaWriter_Write(img, rle);
    // The files are stored under Materials/, while the loads below give the bare name and the
    // category.
    platFile_AddMemoryFile("Materials/pattern.tga", good.data(), good.size());
    platFile_AddMemoryFile("Materials/packed.tga", packed.data(), packed.size());

    StdBitmap* a = stdBitmap_Load("pattern.tga", STDBITMAP_ARGB8888, FILE_CATEGORY_MATERIALS);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 3);
    EXPECT_EQ(Px32(a, 2, 1), img.At(2, 1));
    // Neither the case of the name nor another pixel type makes a second bitmap. The caller gets
    // the ARGB8888 one already loaded, so the type asked for holds only for the first load.
    StdBitmap* b = stdBitmap_Load("PATTERN.TGA", STDBITMAP_RGB565, FILE_CATEGORY_MATERIALS);
    EXPECT_EQ(a, b);
    EXPECT_EQ(stdBitmap_Find("pattern.tga"), a);
    // Two loads took two references: the first release leaves 1, and the second leaves 0 and takes
    // the name out of the cache.
    EXPECT_EQ(stdBitmap_Release(b), 1);
    EXPECT_EQ(stdBitmap_Release(a), 0);
    EXPECT_EQ(stdBitmap_Find("pattern.tga"), nullptr);

    EXPECT_EQ(stdBitmap_Load("packed.tga", STDBITMAP_ARGB8888, FILE_CATEGORY_MATERIALS), nullptr);
    EXPECT_EQ(stdBitmap_Load("pattern", STDBITMAP_ARGB8888, FILE_CATEGORY_MATERIALS), nullptr);  // no extension added
    // The two failed loads must leave no entry behind either.
    EXPECT_EQ(stdBitmap_numBitmaps, 0u);
    platFile_ClearMemoryFiles();
    stdFile_Shutdown();
    stdBitmap_Shutdown();
}
