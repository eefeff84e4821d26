/*
 * Keeps reference-counted bitmaps in a cache keyed by name, decodes uncompressed TGA images into
 * them, and fills, copies and blits them. A bitmap is one heap block, header then tightly packed
 * pixels, and stdBitmap_Alloc makes every such block. Loading looks in the cache first, then
 * checks the TGA header and the pixel data before allocating and converting. Filled and copied
 * bitmaps stay out of the cache and are freed by their first release. The cache table exists only
 * between Startup and Shutdown; loads still work without it but are not shared. Blits clip first
 * and move raw pixels without converting colours.
 */
#include "base/stdBitmap.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/stdBytes.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdHashtable.h"

int stdBitmap_bStartup = 0;
// Counts live blocks, cached or not: stdBitmap_Alloc raises it and stdBitmap_FreeBlock lowers it.
uint32_t stdBitmap_numBitmaps = 0;
static StdHashtable* stdBitmap_pHashtable = nullptr;

// Repeated calls succeed without making a second table. If the table cannot be created the flag
// stays 0, so a later call tries again.
int stdBitmap_Startup()
{
    if (stdBitmap_bStartup) return 1;
    stdBitmap_pHashtable = stdHashtable_Create(557, "stdBitmap");
    if (!stdBitmap_pHashtable) return 0;
    stdBitmap_bStartup = 1;
    return 1;
}

void stdBitmap_Shutdown()
{
    if (!stdBitmap_bStartup) return;
    stdHashtable_Destroy(stdBitmap_pHashtable);
    // With the pointer null, stdBitmap_Find misses and stdBitmap_Release skips the table removal,
    // so neither touches the destroyed table.
    stdBitmap_pHashtable = nullptr;
    stdBitmap_bStartup = 0;
}

uint32_t stdBitmap_BytesPerPixel(uint32_t pixelType)
{
    switch (pixelType) {
    case STDBITMAP_BYTE3:
    case STDBITMAP_BYTE4:
        return 1;
    case STDBITMAP_ARGB8888:
    case STDBITMAP_XRGB8888:
        return 4;
    // The 16-bit types land here, and so does any value the switch does not know.
    default:
        return 2;
    }
}

size_t stdBitmap_PixelBytes(uint32_t width, uint32_t height, uint32_t pixelType)
{
    // Sizes come from 16-bit fields, so the product fits in size_t; the
    // arithmetic is done there and never in int.
    return static_cast<size_t>(width) * static_cast<size_t>(height) * stdBitmap_BytesPerPixel(pixelType);
}

// One block: the header, then the pixels (zeroed).
static StdBitmap* stdBitmap_Alloc(const char* name, uint32_t width, uint32_t height, uint32_t pixelType)
{
    // The header keeps the sizes in 16 bits, so a larger value would be cut there and no longer
    // match the pixels allocated.
    if (width > 0xFFFF || height > 0xFFFF) return nullptr;
    size_t bytes = stdBitmap_PixelBytes(width, height, pixelType);
    void* block = std::calloc(1, sizeof(StdBitmap) + bytes);
    if (!block) return nullptr;
    StdBitmap* bm = static_cast<StdBitmap*>(block);
    if (name) {
        // strncpy adds no terminator when the name fills the field, hence the explicit zero after
        // it. Without a name the cleared block already holds an empty one.
        std::strncpy(bm->name, name, sizeof bm->name - 1);
        bm->name[sizeof bm->name - 1] = 0;
    }
    bm->refCount = 1;
    bm->pixelType = pixelType;
    bm->width = static_cast<uint16_t>(width);
    bm->height = static_cast<uint16_t>(height);
    // The pixels start right after the header in the same block, so one free releases both and
    // pPixels must never be freed by itself.
    bm->pPixels = reinterpret_cast<uint8_t*>(bm + 1);
    ++stdBitmap_numBitmaps;
    return bm;
}

static void stdBitmap_FreeBlock(StdBitmap* bm)
{
    if (!bm) return;
    // The test keeps the unsigned count from wrapping below zero.
    if (stdBitmap_numBitmaps) --stdBitmap_numBitmaps;
    std::free(bm);
}

StdBitmap* stdBitmap_Find(const char* name)
{
    if (!stdBitmap_pHashtable || !name) return nullptr;
    return static_cast<StdBitmap*>(stdHashtable_Find(stdBitmap_pHashtable, name));
}

// Each successful call gives the caller one reference, to be returned through stdBitmap_Release.
// The cache is keyed by name alone, so a hit comes back in the pixel type of its first load,
// whatever type is asked for now.
StdBitmap* stdBitmap_Load(const char* name, uint32_t pixelType, int category)
{
    if (!STD_ASSERT(name != nullptr && pixelType < STDBITMAP_NUM_TYPES)) return nullptr;
    if (StdBitmap* cached = stdBitmap_Find(name)) {
        // At this limit the load fails instead of handing out a reference that is not counted.
        if (!STD_ASSERT(cached->refCount < 0xFFFF)) return nullptr;
        ++cached->refCount;
        return cached;
    }
    std::vector<uint8_t> bytes;
    if (!stdFile_LoadFile(name, category, bytes)) return nullptr;
    StdByteReader file(bytes);
    StdTgaHeader h;
    // Both checks come before the allocation, so a truncated file cannot cause a large block to be
    // reserved for pixels it does not hold.
    if (!stdBitmap_ReadTgaHeader(&h, file) || !stdBitmap_HasTgaPixels(file, h)) {
        stdDebug_Printf(name, 0, "bitmap refused: not an uncompressed TGA with all its pixels\n");
        return nullptr;
    }
    StdBitmap* bm = stdBitmap_Alloc(name, h.width, h.height, pixelType);
    if (!bm) return nullptr;
    if (!stdBitmap_ReadTgaPixels(file, bm->pPixels, h, pixelType)) {
        stdDebug_Printf(name, 0, "bitmap refused: its pixels do not read\n");
        stdBitmap_FreeBlock(bm);
        return nullptr;
    }
    // Inserted only once the pixels have been read, so a failed load leaves no entry behind.
    if (stdBitmap_pHashtable) stdHashtable_Insert(stdBitmap_pHashtable, bm->name, bm);
    return bm;
}

// Returns the references still held, or 0 when the bitmap was freed or the call was refused. After
// a 0 the caller must not use the pointer again.
int stdBitmap_Release(StdBitmap* bm)
{
    if (!STD_ASSERT(bm != nullptr)) return 0;
    // An uncached bitmap goes at once, whatever its count. It also skips the table removal: a copy
    // carries its source's name, and removing by that name would drop the source's entry.
    if (bm->flags & STDBITMAP_FLAG_NOTCACHED) {
        stdBitmap_FreeBlock(bm);
        return 0;
    }
    // A release without a reference would wrap the count and keep a dead
    // bitmap in the cache for good.
    if (!STD_ASSERT(bm->refCount > 0)) return 0;
    if (--bm->refCount) return bm->refCount;
    // The entry goes before the block, because the name used for the removal lies inside that
    // block.
    if (stdBitmap_pHashtable) stdHashtable_Remove(stdBitmap_pHashtable, bm->name);
    stdBitmap_FreeBlock(bm);
    return 0;
}

// ---------------------------------------------------------------- colours

uint32_t stdBitmap_ConvertColor(int r, int g, int b, int a, uint32_t pixelType)
{
    // Components are masked, not clamped, so 256 becomes 0. Packing then keeps the high bits of
    // each: red 255, green 128, blue 0, alpha 255 gives 0xFC00 in RGB565 and 0xFE00 in ARGB1555.
    uint32_t R = static_cast<uint32_t>(r) & 0xFF, G = static_cast<uint32_t>(g) & 0xFF;
    uint32_t B = static_cast<uint32_t>(b) & 0xFF, A = static_cast<uint32_t>(a) & 0xFF;
    switch (pixelType) {
    case STDBITMAP_RGB565:
        return ((R >> 3) << 11) | ((G >> 2) << 5) | (B >> 3);
    case STDBITMAP_ARGB4444:
        return ((A >> 4) << 12) | ((R >> 4) << 8) | ((G >> 4) << 4) | (B >> 4);
    case STDBITMAP_ARGB1555:
        // The single alpha bit is the top bit of A, so alpha 128 and above sets it and 127 clears
        // it.
        return ((A & 0x80) << 8) | ((R >> 3) << 10) | ((G >> 3) << 5) | (B >> 3);
    case STDBITMAP_ARGB8888:
        return (A << 24) | (R << 16) | (G << 8) | B;
    case STDBITMAP_XRGB8888:
        return 0xFF000000u | (R << 16) | (G << 8) | B;
    // The byte types have no packing and give 0, which stdBitmap_CreateFilled treats as an already
    // finished fill.
    default:
        return 0;
    }
}

// Writes the lowest byte first whatever the machine's byte order. The blits rely on this layout
// when they look for alpha in the last byte of a pixel.
static void stdBitmap_StorePixel(uint8_t* p, uint32_t value, uint32_t bpp)
{
    if (bpp == 4) {
        p[0] = value & 0xFF;
        p[1] = (value >> 8) & 0xFF;
        p[2] = (value >> 16) & 0xFF;
        p[3] = (value >> 24) & 0xFF;
    } else if (bpp == 2) {
        p[0] = value & 0xFF;
        p[1] = (value >> 8) & 0xFF;
    } else {
        p[0] = value & 0xFF;
    }
}

// ---------------------------------------------------------------- TGA

bool stdBitmap_ReadTgaHeader(StdTgaHeader* h, StdByteReader& file)
{
    if (!STD_ASSERT(h != nullptr)) return false;
    *h = StdTgaHeader{};
    // Always reads from the start of the file, wherever the reader stood. The fields must be read
    // in this order, 18 bytes in all; a short file shows up only in the final Ok.
    file.Seek(0);
    h->idLength = file.U8();
    h->colorMapType = file.U8();
    h->imageType = file.U8();
    h->colorMapFirst = file.U16();
    h->colorMapLength = file.U16();
    h->colorMapEntryBits = file.U8();
    h->xOrigin = file.U16();
    h->yOrigin = file.U16();
    h->width = file.U16();
    h->height = file.U16();
    h->bitsPerPixel = file.U8();
    h->descriptor = file.U8();
    return file.Ok();
}

bool stdBitmap_IsReadableTga(const StdTgaHeader& h)
{
    // Type 2 is the uncompressed true-colour image; run-length coded, palette and grey images are
    // refused.
    if (h.imageType != 2) return false;
    if (h.colorMapType > 1) return false;
    if (h.bitsPerPixel != 24 && h.bitsPerPixel != 32) return false;
    return h.width != 0 && h.height != 0;
}

// Moves the reader to the first pixel: past the header, the identification
// field and a colour map (a true-colour image may still carry one).
static bool stdBitmap_SeekTgaPixels(StdByteReader& file, const StdTgaHeader& h)
{
    size_t at = STDBITMAP_TGA_HEADER_SIZE + h.idLength;
    if (h.colorMapType == 1) {
        // Entry bits round up to whole bytes: 15 bits take 2. With a 10-byte identification field
        // and 256 entries of 24 bits, the pixels start 10 + 768 = 778 bytes past the header.
        size_t entryBytes = (static_cast<size_t>(h.colorMapEntryBits) + 7) / 8;
        at += entryBytes * h.colorMapLength;
    }
    return file.Seek(at);
}

bool stdBitmap_HasTgaPixels(const StdByteReader& file, const StdTgaHeader& h)
{
    if (!stdBitmap_IsReadableTga(h)) return false;
    // The seek is done on a copy, so the caller's reader stays where it was.
    StdByteReader probe = file;
    if (!stdBitmap_SeekTgaPixels(probe, h)) return false;
    // One factor is widened before multiplying, since two 16-bit sizes would otherwise be
    // multiplied as int and could overflow.
    return probe.CanHold(static_cast<uint64_t>(h.width) * h.height, h.bitsPerPixel / 8);
}

// The buffer must hold stdBitmap_PixelBytes for the header's size and the given type. Rows are
// written without padding, and the image's bottom row comes first in memory.
bool stdBitmap_ReadTgaPixels(StdByteReader& file, uint8_t* pixels, const StdTgaHeader& h, uint32_t pixelType)
{
    if (!STD_ASSERT(pixels != nullptr)) return false;
    if (!stdBitmap_IsReadableTga(h)) return false;
    if (!stdBitmap_SeekTgaPixels(file, h)) return false;
    const uint32_t srcBpp = h.bitsPerPixel / 8;
    const uint32_t w = h.width, hgt = h.height;
    // The loop below reads through raw pointers with no check of its own, so the whole image must
    // be known to be present here.
    if (!file.CanHold(static_cast<uint64_t>(w) * hgt, srcBpp)) return false;
    const uint32_t dstBpp = stdBitmap_BytesPerPixel(pixelType);
    const size_t dstPitch = static_cast<size_t>(w) * dstBpp;
    const bool topFirst = (h.descriptor & STDBITMAP_TGA_TOPFIRST) != 0;
    const bool is24 = srcBpp == 3;

    for (uint32_t row = 0; row < hgt; ++row) {
        const uint8_t* src = file.Here();
        file.Skip(static_cast<size_t>(w) * srcBpp);
        // A file stored top row first is turned over: with 4 rows, file row 0 goes to row 3 and
        // file row 3 to row 0. Other files keep their order.
        uint32_t dstRow = topFirst ? hgt - 1 - row : row;
        uint8_t* dst = pixels + dstRow * dstPitch;
        for (uint32_t x = 0; x < w; ++x, src += srcBpp, dst += dstBpp) {
            // TGA stores a pixel as blue, green, red and then, at 32 bits, alpha. A 24-bit pixel
            // counts as opaque.
            uint32_t B = src[0], G = src[1], R = src[2];
            uint32_t A = is24 ? 255 : src[3];
            switch (pixelType) {
            case STDBITMAP_RGB565:
            case STDBITMAP_ARGB4444:
            case STDBITMAP_ARGB1555:
            case STDBITMAP_ARGB8888:
                stdBitmap_StorePixel(dst, stdBitmap_ConvertColor(R, G, B, A, pixelType), dstBpp);
                break;
            case STDBITMAP_XRGB8888:
                // Only a 24-bit image becomes this type; 32-bit pixels are left as they are.
                if (is24) stdBitmap_StorePixel(dst, stdBitmap_ConvertColor(R, G, B, 255, pixelType), dstBpp);
                break;
            default:
                break;  // the byte types have no converter
            }
        }
    }
    return file.Ok();
}

// Writes the fields in the order stdBitmap_ReadTgaHeader reads them, so the two must change
// together. The identification field, colour map and pixels are left to the caller.
void stdBitmap_WriteTgaHeader(const StdTgaHeader& h, StdByteWriter& file)
{
    file.U8(h.idLength);
    file.U8(h.colorMapType);
    file.U8(h.imageType);
    file.U16(h.colorMapFirst);
    file.U16(h.colorMapLength);
    file.U8(h.colorMapEntryBits);
    file.U16(h.xOrigin);
    file.U16(h.yOrigin);
    file.U16(h.width);
    file.U16(h.height);
    file.U8(h.bitsPerPixel);
    file.U8(h.descriptor);
}

// Returns 8 at the first pixel whose alpha is neither 0 nor 255. It returns 0 when there is none,
// and also when the file is not a readable 32-bit TGA, so 0 does not tell these apart. The reader
// is moved.
int stdBitmap_HasPartialAlpha(StdByteReader& file)
{
    StdTgaHeader h;
    if (!stdBitmap_ReadTgaHeader(&h, file) || !stdBitmap_IsReadableTga(h) || h.bitsPerPixel != 32) return 0;
    if (!stdBitmap_SeekTgaPixels(file, h)) return 0;
    uint64_t count = static_cast<uint64_t>(h.width) * h.height;
    if (!file.CanHold(count, 4)) return 0;
    const uint8_t* p = file.Here();
    for (uint64_t i = 0; i < count; ++i, p += 4) {
        if (p[3] != 0 && p[3] != 255) return 8;
    }
    return 0;
}

// ---------------------------------------------------------------- bitmaps

StdBitmap* stdBitmap_CreateFilled(int width, int height, int r, int g, int b, int a, uint32_t pixelType)
{
    if (!STD_ASSERT(width >= 0 && height >= 0 && pixelType < STDBITMAP_NUM_TYPES)) return nullptr;
    StdBitmap* bm = stdBitmap_Alloc(nullptr, static_cast<uint32_t>(width), static_cast<uint32_t>(height), pixelType);
    if (!bm) return nullptr;
    // Nameless and never in the table, so it is marked for stdBitmap_Release to free directly.
    bm->flags = STDBITMAP_FLAG_NOTCACHED;
    uint32_t bpp = stdBitmap_BytesPerPixel(pixelType);
    uint32_t value = stdBitmap_ConvertColor(r, g, b, a, pixelType);
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * bpp;
    // The block comes cleared: a fill of zero is done. Any other value is
    // stored once and the filled part copied onto the rest, doubling, so
    // that a screen-sized surface takes a score of copies, not a store for
    // each of its pixels.
    if (value == 0 || bytes == 0) return bm;
    uint8_t* p = bm->pPixels;
    stdBitmap_StorePixel(p, value, bpp);
    // The first done bytes are already filled, and n never exceeds them, so source and target do
    // not overlap. For 100 pixels of 4 bytes the filled part grows 4, 8, 16, 32, 64, 128, 256, and
    // a last copy of 144 reaches 400.
    for (size_t done = bpp; done < bytes;) {
        const size_t n = done < bytes - done ? done : bytes - done;
        std::memcpy(p + done, p, n);
        done += n;
    }
    return bm;
}

// The copy has its own pixels and a count of 1, whatever the source's count, so either can be
// released first.
StdBitmap* stdBitmap_Copy(const StdBitmap* src)
{
    if (!STD_ASSERT(src != nullptr)) return nullptr;
    StdBitmap* bm = stdBitmap_Alloc(src->name, src->width, src->height, src->pixelType);
    if (!bm) return nullptr;
    bm->flags = STDBITMAP_FLAG_NOTCACHED;
    std::memcpy(bm->pPixels, src->pPixels, stdBitmap_PixelBytes(src->width, src->height, src->pixelType));
    return bm;
}

// ---------------------------------------------------------------- blits

bool stdBitmap_ClipBlit(StdBlitRect* r, int dstWidth, int dstHeight, int srcWidth, int srcHeight)
{
    // Worked in 64 bits so that extreme starts and sizes cannot overflow.
    int64_t x = r->x, y = r->y, w = r->width, h = r->height, sx = r->sx, sy = r->sy;
    // Returning false leaves the caller's rectangle as it was; it is rewritten only on success.
    // For example, x -10, width 50, sx 0 with a 100-wide target and a 30-wide source first becomes
    // x 0, width 40, sx 10, and the source edge then cuts the width to 20.
    if (w <= 0 || h <= 0) return false;
    // A negative start on either side shortens the rectangle and moves the
    // other side's start by the same amount.
    if (x < 0) { w += x; sx -= x; x = 0; }
    if (y < 0) { h += y; sy -= y; y = 0; }
    // Runs after the target's correction, which may already have raised sx above 0. Moving x up
    // here can push it past the target's right edge, which the start test below catches.
    if (sx < 0) { w += sx; x -= sx; sx = 0; }
    if (sy < 0) { h += sy; y -= sy; sy = 0; }
    if (w <= 0 || h <= 0) return false;
    // With all starts inside both bitmaps, the subtractions that follow leave at least one pixel.
    if (x >= dstWidth || y >= dstHeight || sx >= srcWidth || sy >= srcHeight) return false;
    if (sx + w > srcWidth) w = srcWidth - sx;
    if (sy + h > srcHeight) h = srcHeight - sy;
    if (x + w > dstWidth) w = dstWidth - x;
    if (y + h > dstHeight) h = dstHeight - y;
    if (w <= 0 || h <= 0) return false;
    *r = StdBlitRect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h),
                     static_cast<int>(sx), static_cast<int>(sy)};
    return true;
}

enum BlitMode { BLIT_COPY, BLIT_SKIP_ALPHA0, BLIT_SKIP_TOPBIT };

// Shared body of the four public blits. Both bitmaps must have pixels of bpp bytes, but only the
// size is compared, not the type. BLIT_SKIP_ALPHA0 needs 4-byte pixels and BLIT_SKIP_TOPBIT 2-byte
// ones, as the skip test reads fixed byte positions.
static void stdBitmap_BlitBpp(StdBitmap* dst, int x, int y, int width, int height, const StdBitmap* src, int sx,
                              int sy, uint32_t bpp, BlitMode mode)
{
    if (!STD_ASSERT(dst != nullptr && src != nullptr)) return;
    if (!STD_ASSERT(stdBitmap_BytesPerPixel(dst->pixelType) == bpp && stdBitmap_BytesPerPixel(src->pixelType) == bpp))
        return;
    StdBlitRect r{x, y, width, height, sx, sy};
    if (!stdBitmap_ClipBlit(&r, dst->width, dst->height, src->width, src->height)) return;
    const size_t dstPitch = static_cast<size_t>(dst->width) * bpp;
    const size_t srcPitch = static_cast<size_t>(src->width) * bpp;
    // Equal widths mean equal pitches, so the rows lie back to back in both bitmaps. memmove
    // allows both to be the same bitmap, as when its content is shifted by whole rows.
    if (mode == BLIT_COPY && r.x == 0 && r.sx == 0 && r.width == static_cast<int>(dst->width) &&
        dst->width == src->width) {
        // Whole rows of the same width: one copy of the block.
        std::memmove(dst->pPixels + static_cast<size_t>(r.y) * dstPitch, src->pPixels + static_cast<size_t>(r.sy) * srcPitch,
                     static_cast<size_t>(r.height) * dstPitch);
        return;
    }
    for (int j = 0; j < r.height; ++j) {
        uint8_t* d = dst->pPixels + static_cast<size_t>(r.y + j) * dstPitch + static_cast<size_t>(r.x) * bpp;
        const uint8_t* s = src->pPixels + static_cast<size_t>(r.sy + j) * srcPitch + static_cast<size_t>(r.sx) * bpp;
        if (mode == BLIT_COPY) {
            std::memmove(d, s, static_cast<size_t>(r.width) * bpp);
            continue;
        }
        for (int i = 0; i < r.width; ++i, d += bpp, s += bpp) {
            // s[3] is the alpha byte of a 32-bit pixel, and s[1] the high byte of a 16-bit one.
            // Pixels are kept or dropped whole, never blended: alpha 1 copies just as alpha 255
            // does.
            bool skip = mode == BLIT_SKIP_ALPHA0 ? s[3] == 0 : (s[1] & 0x80) == 0;
            if (!skip) std::memcpy(d, s, bpp);
        }
    }
}

void stdBitmap_Blit32(StdBitmap* dst, int x, int y, int w, int h, const StdBitmap* src, int sx, int sy)
{
    stdBitmap_BlitBpp(dst, x, y, w, h, src, sx, sy, 4, BLIT_COPY);
}

void stdBitmap_Blit16(StdBitmap* dst, int x, int y, int w, int h, const StdBitmap* src, int sx, int sy)
{
    stdBitmap_BlitBpp(dst, x, y, w, h, src, sx, sy, 2, BLIT_COPY);
}

void stdBitmap_BlitTransparent32(StdBitmap* dst, int x, int y, int w, int h, const StdBitmap* src, int sx, int sy)
{
    stdBitmap_BlitBpp(dst, x, y, w, h, src, sx, sy, 4, BLIT_SKIP_ALPHA0);
}

// The bit tested is the alpha bit in ARGB1555 and the highest of the four alpha bits in ARGB4444,
// where alpha 7 is skipped and 8 is copied.
void stdBitmap_BlitTransparent16(StdBitmap* dst, int x, int y, int w, int h, const StdBitmap* src, int sx, int sy)
{
    stdBitmap_BlitBpp(dst, x, y, w, h, src, sx, sy, 2, BLIT_SKIP_TOPBIT);
}
