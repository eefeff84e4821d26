// Textures made from render bitmaps. A handle is the start-up it was made
// in (high 16 bits) and an index into the driver's table plus one (low 16
// bits); 0 is no texture. A handle kept from before a restart names no
// texture, not whichever texture the new table put in its old slot. The
// bitmap's pixels are converted to 8-bit RGBA on upload whatever its pixel
// type.
#include "gfxCore.h"

#include "Render/renderMaterial.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t GFX_MAX_TEXTURE_SIZE = 4096;
constexpr uint32_t GFX_MAX_TEXTURES = 0xFFFF;

// Numbers the driver's start-ups, 1..0xFFFF; kept across them on purpose.
uint32_t g_epoch = 0;

RasterTextureHandle makeHandle(size_t slot)
{
    return static_cast<RasterTextureHandle>((g_epoch << 16) | (slot + 1));
}

uint32_t bytesPerPixel(uint32_t type)
{
    switch (type) {
    case RENDER_BITMAP_INDEX8:
    case RENDER_BITMAP_ALPHA8: return 1;
    case RENDER_BITMAP_ARGB8888:
    case RENDER_BITMAP_XRGB8888: return 4;
    default: return 2;
    }
}

uint8_t expand(uint32_t v, int bits)
{
    uint32_t max = (1u << bits) - 1;
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
}

// Pixels of a bitmap to RGBA bytes, rows kept in their order (bottom first).
bool convert(const RenderBitmap& b, std::vector<uint8_t>& out)
{
    if (!b.pPixels || b.width == 0 || b.height == 0) return false;
    if (b.width > GFX_MAX_TEXTURE_SIZE || b.height > GFX_MAX_TEXTURE_SIZE) return false;
    if (b.pixelType > RENDER_BITMAP_XRGB8888) return false;
    const size_t n = static_cast<size_t>(b.width) * b.height;
    const uint32_t bpp = bytesPerPixel(b.pixelType);
    out.resize(n * 4);
    const uint8_t* src = b.pPixels;
    for (size_t i = 0; i < n; ++i) {
        uint8_t* d = &out[i * 4];
        uint32_t v = 0;
        std::memcpy(&v, src + i * bpp, bpp);
        switch (b.pixelType) {
        case RENDER_BITMAP_RGB565:
            d[0] = expand((v >> 11) & 31, 5), d[1] = expand((v >> 5) & 63, 6), d[2] = expand(v & 31, 5), d[3] = 255;
            break;
        case RENDER_BITMAP_ARGB4444:
            d[0] = expand((v >> 8) & 15, 4), d[1] = expand((v >> 4) & 15, 4), d[2] = expand(v & 15, 4);
            d[3] = expand((v >> 12) & 15, 4);
            break;
        case RENDER_BITMAP_ARGB1555:
            d[0] = expand((v >> 10) & 31, 5), d[1] = expand((v >> 5) & 31, 5), d[2] = expand(v & 31, 5);
            d[3] = (v & 0x8000) ? 255 : 0;
            break;
        case RENDER_BITMAP_INDEX8:  // grey
            d[0] = d[1] = d[2] = static_cast<uint8_t>(v), d[3] = 255;
            break;
        case RENDER_BITMAP_ALPHA8:  // white with coverage
            d[0] = d[1] = d[2] = 255, d[3] = static_cast<uint8_t>(v);
            break;
        default:  // bytes blue, green, red, alpha
            d[0] = static_cast<uint8_t>(v >> 16), d[1] = static_cast<uint8_t>(v >> 8), d[2] = static_cast<uint8_t>(v);
            d[3] = b.pixelType == RENDER_BITMAP_XRGB8888 ? 255 : static_cast<uint8_t>(v >> 24);
            break;
        }
    }
    return true;
}

GfxTexture* lookup(RasterTextureHandle h)
{
    if ((h >> 16) != g_epoch) return nullptr;
    const uint32_t index = h & 0xFFFF;
    if (index == 0 || index > gfx.aTextures.size()) return nullptr;
    GfxTexture& t = gfx.aTextures[index - 1];
    return t.bUsed ? &t : nullptr;
}

bool upload(GfxTexture& t, const RenderBitmap& b)
{
    std::vector<uint8_t> rgba;
    if (!convert(b, rgba)) return false;
    if (!t.id) glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, b.width, b.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    t.bytes = static_cast<uint32_t>(rgba.size());
    return true;
}

RasterTextureHandle Texture_PreCacheMipMap(RenderBitmap* pBitmap)
{
    if (!gfx.bStartup || !pBitmap) return 0;
    if (GfxTexture* t = lookup(pBitmap->hTexture); t && t->pBitmap == pBitmap) {
        upload(*t, *pBitmap);
        return pBitmap->hTexture;
    }
    size_t slot = 0;
    while (slot < gfx.aTextures.size() && gfx.aTextures[slot].bUsed) ++slot;
    if (slot == gfx.aTextures.size()) {
        if (slot >= GFX_MAX_TEXTURES) return 0;
        gfx.aTextures.emplace_back();
    }
    GfxTexture& t = gfx.aTextures[slot];
    if (!upload(t, *pBitmap)) {
        if (t.id) glDeleteTextures(1, &t.id);
        t = GfxTexture{};
        pBitmap->hTexture = 0;
        return 0;
    }
    t.bUsed = true;
    t.pBitmap = pBitmap;
    pBitmap->hTexture = makeHandle(slot);
    return pBitmap->hTexture;
}

void Texture_CacheHandle(RasterTextureHandle, uint32_t) {}

// The bitmap's pixels changed (a movie frame, a light map): upload them again.
RasterTextureHandle Texture_RecacheHandle(RasterTextureHandle h)
{
    if (!gfx.bStartup) return h;
    GfxTexture* t = lookup(h);
    if (!t || !t->pBitmap) return 0;
    return upload(*t, *t->pBitmap) ? h : 0;
}

void Texture_UncacheMipMap(RenderBitmap* pBitmap)
{
    if (!pBitmap) return;
    GfxTexture* t = lookup(pBitmap->hTexture);
    if (gfx.bStartup && t && t->pBitmap == pBitmap) {
        if (t->id) glDeleteTextures(1, &t->id);
        *t = GfxTexture{};
    }
    pBitmap->hTexture = 0;
}

void Texture_FlushHandle(RasterTextureHandle) {}

} // namespace

GLuint gfxTexture_Get(RasterTextureHandle h)
{
    GfxTexture* t = lookup(h);
    return t ? t->id : 0;
}

GLuint gfxTexture_OfBitmap(RenderBitmap* b)
{
    if (!b || !gfx.bStartup) return 0;
    GfxTexture* t = lookup(b->hTexture);
    if (t && t->pBitmap == b) return t->id;
    // Not made yet, or made by an earlier start-up: made now.
    return gfxTexture_Get(Texture_PreCacheMipMap(b));
}

GLuint gfxTexture_OfMaterial(const RenderMaterial* m)
{
    return m ? gfxTexture_OfBitmap(m->CurrentBitmap()) : 0;
}

void gfxTexture_Startup()
{
    g_epoch = g_epoch >= 0xFFFF ? 1 : g_epoch + 1;
}

// With the context gone every texture goes too. The bitmaps keep their old
// handles; after a new start-up the table is empty, so those handles resolve
// to no texture and a pre-cache makes a fresh one.
void gfxTexture_ReleaseAll()
{
    for (GfxTexture& t : gfx.aTextures) {
        if (t.id) glDeleteTextures(1, &t.id);
    }
    gfx.aTextures.clear();
}

void gfxTexture_Fill(RasterLib* pLib)
{
    pLib->funcTexture_PreCacheMipMap = Texture_PreCacheMipMap;
    pLib->funcTexture_CacheHandle = Texture_CacheHandle;
    pLib->funcTexture_RecacheHandle = Texture_RecacheHandle;
    pLib->funcTexture_UncacheMipMap = Texture_UncacheMipMap;
    pLib->funcTexture_FlushHandle = Texture_FlushHandle;
}
