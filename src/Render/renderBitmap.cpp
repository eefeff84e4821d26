#include "Render/renderBitmap.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "base/stdBitmap.h"
#include "base/stdBytes.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdHashtable.h"

uint32_t renderBitmap_bStartup = 0;
uint32_t renderBitmap_numBitmaps = 0;
uint32_t renderBitmap_numBytes = 0;
uint32_t renderBitmap_peakBytes = 0;
static StdHashtable* renderBitmap_pHashtable = nullptr;
// Every bitmap with pixels, named or blank, linked through the bitmaps
// themselves (a level's light maps come and go by the thousand); they
// outlive the module's shutdown until their owners release them, like the
// counters above.
static RenderBitmap* renderBitmap_pLive = nullptr;

static bool renderBitmap_IsLive(const RenderBitmap* bm)
{
    return bm->pPrevLive || renderBitmap_pLive == bm;
}

int renderBitmap_Startup()
{
    if (!STD_ASSERT(!renderBitmap_bStartup)) return 1;
    renderBitmap_pHashtable = stdHashtable_Create(1024, "renderBitmap");
    if (!renderBitmap_pHashtable) return 0;
    renderBitmap_bStartup = 1;
    return 1;
}

// Bitmaps still referenced stay allocated: their owners release them later,
// and a release after shutdown finds no table to leave.
int renderBitmap_Shutdown()
{
    if (!STD_ASSERT(renderBitmap_bStartup)) return 0;
    stdHashtable_Destroy(renderBitmap_pHashtable);
    renderBitmap_pHashtable = nullptr;
    // The next start's peak counts from what outlives this one.
    renderBitmap_peakBytes = renderBitmap_numBytes;
    renderBitmap_bStartup = 0;
    return 1;
}

static void renderBitmap_CountIn(RenderBitmap* bm)
{
    bm->ComputeSize();
    ++renderBitmap_numBitmaps;
    if (!renderBitmap_IsLive(bm)) {
        bm->pPrevLive = nullptr;
        bm->pNextLive = renderBitmap_pLive;
        if (renderBitmap_pLive) renderBitmap_pLive->pPrevLive = bm;
        renderBitmap_pLive = bm;
    }
    renderBitmap_numBytes += bm->nBytes;
    if (renderBitmap_numBytes > renderBitmap_peakBytes) renderBitmap_peakBytes = renderBitmap_numBytes;
}

void renderBitmap_ForgetTextures()
{
    for (RenderBitmap* bm = renderBitmap_pLive; bm; bm = bm->pNextLive) bm->hTexture = 0;
}

static void renderBitmap_CountOut(RenderBitmap* bm)
{
    if (renderBitmap_numBitmaps) --renderBitmap_numBitmaps;
    if (renderBitmap_IsLive(bm)) {
        if (bm->pPrevLive) bm->pPrevLive->pNextLive = bm->pNextLive;
        else renderBitmap_pLive = bm->pNextLive;
        if (bm->pNextLive) bm->pNextLive->pPrevLive = bm->pPrevLive;
        bm->pNextLive = bm->pPrevLive = nullptr;
    }
    renderBitmap_numBytes = renderBitmap_numBytes >= bm->nBytes ? renderBitmap_numBytes - bm->nBytes : 0;
}

RenderBitmap* renderBitmap_Get(const char* name, uint32_t f)
{
    if (!STD_ASSERT(name != nullptr)) return nullptr;
    if (renderBitmap_pHashtable) {
        if (RenderBitmap* found = static_cast<RenderBitmap*>(stdHashtable_Find(renderBitmap_pHashtable, name))) {
            if (!STD_ASSERT(found->refCount < 0xFFFF)) return nullptr;
            ++found->refCount;
            return found;
        }
    }
    RenderBitmap* bm = static_cast<RenderBitmap*>(std::calloc(1, sizeof(RenderBitmap)));
    if (!bm) return nullptr;
    std::strncpy(bm->name, name, sizeof bm->name - 1);
    bm->refCount = 1;
    if (renderOptions.optionFlags & RENDER_OPTION_32BIT) bm->flags |= RENDERBITMAP_FLAG_32BIT;
    if (!(f & RENDERBITMAP_GET_ALPHA4)) bm->flags |= RENDERBITMAP_FLAG_ALPHA1;
    if (f & RENDERBITMAP_GET_NOREDUCE) bm->flags |= RENDERBITMAP_FLAG_NOREDUCE;
    if (!(f & RENDERBITMAP_GET_NOLOAD) && !bm->Load()) {
        std::free(bm);
        return nullptr;
    }
    if (renderBitmap_pHashtable) stdHashtable_Insert(renderBitmap_pHashtable, bm->name, bm);
    return bm;
}

// A bitmap made here has its pixels in the same block, at the first 16
// bytes past its record: one allocation where a level's light maps would
// take two each.
constexpr size_t RENDERBITMAP_PIXELS_AT = (sizeof(RenderBitmap) + 15) & ~static_cast<size_t>(15);

static uint8_t* renderBitmap_PixelsInBlock(RenderBitmap* bm)
{
    return reinterpret_cast<uint8_t*>(bm) + RENDERBITMAP_PIXELS_AT;
}

static bool renderBitmap_SizeIsMade(int width, int height, uint32_t pixelType)
{
    return STD_ASSERT(width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF && pixelType < STDBITMAP_NUM_TYPES);
}

static size_t renderBitmap_BlockBytes(int width, int height, uint32_t pixelType)
{
    return RENDERBITMAP_PIXELS_AT +
           stdBitmap_PixelBytes(static_cast<uint32_t>(width), static_cast<uint32_t>(height), pixelType);
}

// The record at the start of block, its fields zeroed but for the pixels
// following it, and counted in.
static RenderBitmap* renderBitmap_MakeIn(void* block, int width, int height, uint32_t pixelType, bool headerZeroed)
{
    if (!headerZeroed) std::memset(block, 0, sizeof(RenderBitmap));
    RenderBitmap* bm = static_cast<RenderBitmap*>(block);
    bm->pPixels = renderBitmap_PixelsInBlock(bm);
    bm->refCount = 1;
    bm->pixelType = pixelType;
    bm->width = static_cast<uint16_t>(width);
    bm->height = static_cast<uint16_t>(height);
    bm->flags = RENDERBITMAP_FLAG_LOADED | RENDERBITMAP_FLAG_NOREDUCE;
    bm->apMips[0] = bm->pPixels;
    renderBitmap_CountIn(bm);
    return bm;
}

RenderBitmap* renderBitmap_CreateToFillIn(RenderBlockCarver& carver, int width, int height, uint32_t pixelType)
{
    if (!renderBitmap_SizeIsMade(width, height, pixelType)) return nullptr;
    RenderBlock* block = nullptr;
    void* at = carver.Take(renderBitmap_BlockBytes(width, height, pixelType), &block);
    if (!at) return nullptr;
    RenderBitmap* bm = renderBitmap_MakeIn(at, width, height, pixelType, false);
    bm->pBlock = block;
    return bm;
}

// ---------------------------------------------------------------- blocks

struct RenderBlock {
    uint32_t live;   // things carved from it not yet gone, and the carver while it carves
};

// What follows a block's record is carved in 16-byte steps.
constexpr size_t RENDERBLOCK_DATA_AT = (sizeof(RenderBlock) + 15) & ~static_cast<size_t>(15);
// Below glibc's threshold for a mapping of its own, so a freed block's
// memory serves the next level's.
constexpr size_t RENDERBLOCK_BYTES = 64 * 1024;

static RenderBlock* renderBlock_New(size_t dataBytes)
{
    // malloc gives 16-byte alignment on this platform; the record's room
    // keeps the data on it.
    void* mem = std::malloc(RENDERBLOCK_DATA_AT + dataBytes);
    if (!mem) return nullptr;
    RenderBlock* block = static_cast<RenderBlock*>(mem);
    block->live = 0;
    return block;
}

void renderBlock_Release(RenderBlock* block)
{
    if (!block || !STD_ASSERT(block->live > 0)) return;
    if (--block->live == 0) std::free(block);
}

RenderBlockCarver::~RenderBlockCarver() { renderBlock_Release(cur_); }

void* RenderBlockCarver::Take(size_t bytes, RenderBlock** pBlock)
{
    *pBlock = nullptr;
    const size_t rounded = (bytes + 15) & ~static_cast<size_t>(15);
    if (rounded < bytes) return nullptr;
    if (rounded >= (RENDERBLOCK_BYTES - RENDERBLOCK_DATA_AT) / 4) {
        RenderBlock* own = renderBlock_New(rounded);
        if (!own) return nullptr;
        own->live = 1;
        *pBlock = own;
        return reinterpret_cast<uint8_t*>(own) + RENDERBLOCK_DATA_AT;
    }
    if (!cur_ || rounded > RENDERBLOCK_BYTES - RENDERBLOCK_DATA_AT - used_) {
        RenderBlock* next = renderBlock_New(RENDERBLOCK_BYTES - RENDERBLOCK_DATA_AT);
        if (!next) return nullptr;
        next->live = 1;   // the carver's hold
        renderBlock_Release(cur_);
        cur_ = next;
        used_ = 0;
    }
    void* at = reinterpret_cast<uint8_t*>(cur_) + RENDERBLOCK_DATA_AT + used_;
    used_ += rounded;
    ++cur_->live;
    *pBlock = cur_;
    return at;
}

RenderBitmap* renderBitmap_CreateBlank(int width, int height, uint32_t pixelType)
{
    if (!renderBitmap_SizeIsMade(width, height, pixelType)) return nullptr;
    void* block = std::calloc(1, renderBitmap_BlockBytes(width, height, pixelType));
    if (!block) return nullptr;
    return renderBitmap_MakeIn(block, width, height, pixelType, true);
}

// ---------------------------------------------------------------- reduction

// Channels of one pixel, each 0..255 scale-free: the values as stored in the type.
struct Channels {
    uint32_t c[4];  // per type: see the unpack below
};

static uint32_t renderBitmap_ReadPixel(const uint8_t* p, uint32_t bpp)
{
    if (bpp == 4) return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    if (bpp == 2) return p[0] | (p[1] << 8);
    return p[0];
}

static void renderBitmap_WritePixel(uint8_t* p, uint32_t v, uint32_t bpp)
{
    for (uint32_t i = 0; i < bpp; ++i) p[i] = (v >> (8 * i)) & 0xFF;
}

// Field layout per type: shift and width of each channel.
struct FieldLayout {
    int n;
    uint8_t shift[4], bits[4];
    int alphaBit;  // index of a one-bit alpha field (ARGB1555), -1 for none
};

static FieldLayout renderBitmap_Layout(uint32_t type)
{
    switch (type) {
    case STDBITMAP_RGB565: return {3, {11, 5, 0, 0}, {5, 6, 5, 0}, -1};
    case STDBITMAP_ARGB4444: return {4, {8, 4, 0, 12}, {4, 4, 4, 4}, -1};
    case STDBITMAP_ARGB1555: return {4, {10, 5, 0, 15}, {5, 5, 5, 1}, 3};
    case STDBITMAP_ARGB8888:
    case STDBITMAP_XRGB8888: return {4, {16, 8, 0, 24}, {8, 8, 8, 8}, -1};
    default: return {1, {0, 0, 0, 0}, {8, 0, 0, 0}, -1};
    }
}

// Halves the image by averaging each 2x2 block per channel, rounded; a
// one-bit alpha is set only when all four pixels have it.
static uint8_t* renderBitmap_Halve(const uint8_t* src, uint32_t w, uint32_t h, uint32_t type)
{
    const uint32_t bpp = stdBitmap_BytesPerPixel(type);
    const uint32_t nw = w / 2, nh = h / 2;
    uint8_t* dst = static_cast<uint8_t*>(std::calloc(stdBitmap_PixelBytes(nw, nh, type), 1));
    if (!dst) return nullptr;
    const FieldLayout L = renderBitmap_Layout(type);
    const size_t pitch = static_cast<size_t>(w) * bpp;
    for (uint32_t y = 0; y < nh; ++y)
        for (uint32_t x = 0; x < nw; ++x) {
            const uint8_t* p0 = src + (2 * y) * pitch + (2 * x) * bpp;
            uint32_t v[4] = {renderBitmap_ReadPixel(p0, bpp), renderBitmap_ReadPixel(p0 + bpp, bpp),
                             renderBitmap_ReadPixel(p0 + pitch, bpp), renderBitmap_ReadPixel(p0 + pitch + bpp, bpp)};
            uint32_t out = 0;
            for (int c = 0; c < L.n; ++c) {
                uint32_t mask = (1u << L.bits[c]) - 1;
                uint32_t f[4];
                for (int k = 0; k < 4; ++k) f[k] = (v[k] >> L.shift[c]) & mask;
                uint32_t r = c == L.alphaBit ? (f[0] & f[1] & f[2] & f[3]) : (f[0] + f[1] + f[2] + f[3] + 2) / 4;
                out |= (r & mask) << L.shift[c];
            }
            renderBitmap_WritePixel(dst + (static_cast<size_t>(y) * nw + x) * bpp, out, bpp);
        }
    return dst;
}

// ---------------------------------------------------------------- members

int RenderBitmap::Load()
{
    if (flags & RENDERBITMAP_FLAG_LOADED) return 1;
    char path[64];
    const char* dot = std::strrchr(name, '.');
    bool hasExt = dot && !std::strchr(dot, '\\') && !std::strchr(dot, '/');
    std::snprintf(path, sizeof path, hasExt ? "%s" : "%s.TGA", name);
    std::vector<uint8_t> bytes;
    if (!stdFile_LoadFile(path, FILE_CATEGORY_MATERIALS, bytes)) return 0;

    StdByteReader file(bytes);
    StdTgaHeader h;
    // A header the converter cannot read (compressed, colour-mapped, another
    // depth) is refused like a missing file rather than read as raw pixels.
    if (!stdBitmap_ReadTgaHeader(&h, file) || !stdBitmap_HasTgaPixels(file, h)) {
        stdDebug_Printf(path, 0, "bitmap refused: not an uncompressed TGA with all its pixels\n");
        return 0;
    }
    uint32_t type;
    if (h.bitsPerPixel == 24) type = (flags & RENDERBITMAP_FLAG_32BIT) ? STDBITMAP_XRGB8888 : STDBITMAP_RGB565;
    else if (flags & RENDERBITMAP_FLAG_32BIT) type = STDBITMAP_ARGB8888;
    else type = (flags & RENDERBITMAP_FLAG_ALPHA1) ? STDBITMAP_ARGB1555 : STDBITMAP_ARGB4444;

    uint8_t* pixels = static_cast<uint8_t*>(std::calloc(stdBitmap_PixelBytes(h.width, h.height, type), 1));
    if (!pixels) return 0;
    if (!stdBitmap_ReadTgaPixels(file, pixels, h, type)) {
        stdDebug_Printf(path, 0, "bitmap refused: its pixels do not read\n");
        std::free(pixels);
        return 0;
    }
    uint32_t w = h.width, hh = h.height;
    if (!(flags & RENDERBITMAP_FLAG_NOREDUCE)) {
        const uint32_t maxSize = renderOptions.maxMipSize;
        const uint32_t skip = renderOptions.skipMips;
        for (uint32_t halvings = 0; (w > maxSize || hh > maxSize || halvings < skip) && w >= 2 && hh >= 2; ++halvings) {
            uint8_t* half = renderBitmap_Halve(pixels, w, hh, type);
            if (!half) break;
            std::free(pixels);
            pixels = half;
            w /= 2;
            hh /= 2;
        }
    }
    pPixels = pixels;
    apMips[0] = pixels;
    numMips = 0;
    pixelType = type;
    width = static_cast<uint16_t>(w);
    height = static_cast<uint16_t>(hh);
    flags |= RENDERBITMAP_FLAG_LOADED;
    renderBitmap_CountIn(this);
    Precache();
    return 1;
}

int RenderBitmap::Precache()
{
    if (funcTexture_PreCacheMipMap) {
        RasterTextureHandle handle = funcTexture_PreCacheMipMap(this);
        if (handle) hTexture = handle;
    }
    return 1;
}

int RenderBitmap::Release()
{
    // One release too many would wrap the count and free a bitmap still in use.
    if (!STD_ASSERT(refCount > 0)) return 0;
    if (--refCount) return refCount;
    if (hTexture && funcTexture_UncacheMipMap) funcTexture_UncacheMipMap(this);
    if (renderBitmap_pHashtable && stdHashtable_Find(renderBitmap_pHashtable, name) == this)
        stdHashtable_Remove(renderBitmap_pHashtable, name);
    if (flags & RENDERBITMAP_FLAG_LOADED) {
        renderBitmap_CountOut(this);
        if (pPixels != renderBitmap_PixelsInBlock(this)) std::free(pPixels);
    }
    if (pBlock) renderBlock_Release(pBlock);
    else std::free(this);
    return 0;
}

uint32_t RenderBitmap::ComputeSize()
{
    // Statistics only: the record plus the whole pixel data.
    size_t bytes = sizeof(RenderBitmap) + stdBitmap_PixelBytes(width, height, pixelType);
    nBytes = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
    return nBytes;
}

void RenderBitmap::Blit(int x, int y, int w, int h, const RenderBitmap* src, int sx, int sy)
{
    if (!STD_ASSERT(src != nullptr)) return;
    // Borrow the bitmap module's clipped copies through views of both records.
    StdBitmap d{}, s{};
    d.pixelType = pixelType;
    d.width = width;
    d.height = height;
    d.pPixels = pPixels;
    s.pixelType = src->pixelType;
    s.width = src->width;
    s.height = src->height;
    s.pPixels = src->pPixels;
    if (!pPixels || !src->pPixels) return;
    if (pixelType == STDBITMAP_ARGB8888 || pixelType == STDBITMAP_XRGB8888) stdBitmap_Blit32(&d, x, y, w, h, &s, sx, sy);
    else stdBitmap_Blit16(&d, x, y, w, h, &s, sx, sy);
}
