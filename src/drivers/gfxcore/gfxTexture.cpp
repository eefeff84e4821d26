// Textures made from render bitmaps. A handle is the start-up it was made
// in (high 16 bits) and an index into the driver's table plus one (low 16
// bits); 0 is no texture. A handle kept from before a restart names no
// texture, not whichever texture the new table put in its old slot.
//
// Pixels go to OpenGL as they are, in the packed format that matches their
// type (5-6-5, 1-5-5-5 and 4-4-4-4 reversed; 32-bit pixels as bytes; grey
// and coverage as one channel; swizzles put the channels in place), so
// nothing is converted here. A
// texture gets its mipmap levels when it is made; a re-cache of the same
// size (a movie frame, a light map) replaces level 0 in place and from then
// on only level 0 is drawn, so no levels are rebuilt per frame.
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
// 5-6-5 storage is OpenGL 4.1's (or the ES 2 compatibility extension's).
bool g_bStore565 = false;

RasterTextureHandle makeHandle(size_t slot)
{
    return static_cast<RasterTextureHandle>((g_epoch << 16) | (slot + 1));
}

struct PixelFormat {
    GLint internal;
    GLenum format, type;
    uint32_t bytes;
    GLint swizzle[4];
};

// RGBA bytes and the 16-bit formats are what a software rasterizer (and most
// hardware) stores as they come; 32-bit pixels, stored blue first, are
// uploaded as RGBA bytes and read back in order through the swizzle.
const PixelFormat& formatOf(uint32_t type)
{
    static const PixelFormat k[] = {
        {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
        {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
        {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
        {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, {GL_RED, GL_RED, GL_RED, GL_ONE}},   // grey
        {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, {GL_ONE, GL_ONE, GL_ONE, GL_RED}},   // white with coverage
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA}},
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, {GL_BLUE, GL_GREEN, GL_RED, GL_ONE}},
    };
    return k[type];
}

// Whether every pixel of a bitmap's level 0 is fully opaque; the levels below
// it are averages of it, so they are too. Types without alpha always are.
bool allOpaque(const RenderBitmap& b)
{
    const size_t n = static_cast<size_t>(b.width) * b.height;
    switch (b.pixelType) {
    case RENDER_BITMAP_ARGB4444:
    case RENDER_BITMAP_ARGB1555: {
        const uint16_t mask = b.pixelType == RENDER_BITMAP_ARGB4444 ? 0xF000 : 0x8000;
        uint16_t all = mask;
        for (size_t i = 0; i < n; ++i) {
            uint16_t p;
            std::memcpy(&p, b.pPixels + i * 2, 2);
            all &= p;
        }
        return all == mask;
    }
    case RENDER_BITMAP_ARGB8888: {
        uint8_t all = 0xFF;
        for (size_t i = 0; i < n; ++i) all &= b.pPixels[i * 4 + 3];
        return all == 0xFF;
    }
    case RENDER_BITMAP_ALPHA8: {
        uint8_t all = 0xFF;
        for (size_t i = 0; i < n; ++i) all &= b.pPixels[i];
        return all == 0xFF;
    }
    default:
        return true;
    }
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
    if (!b.pPixels || b.width == 0 || b.height == 0) return false;
    if (b.width > GFX_MAX_TEXTURE_SIZE || b.height > GFX_MAX_TEXTURE_SIZE) return false;
    if (b.pixelType > RENDER_BITMAP_XRGB8888) return false;
    PixelFormat f = formatOf(b.pixelType);
    if (f.internal == GL_RGB565 && !g_bStore565) f.internal = GL_RGB8;
    // Whatever is queued was drawn with the old texels, and a model drawn
    // again with the new ones would not look as it did.
    gfxState_Flush();
    ++gfx.orderedEpoch;
    const bool fresh = t.id == 0;
    if (fresh) glGenTextures(1, &t.id);
    gfxState_BindTexture(t.id);
    if (!fresh && t.width == b.width && t.height == b.height && t.pixelType == b.pixelType) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, b.width, b.height, f.format, f.type, b.pPixels);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, f.internal, b.width, b.height, 0, f.format, f.type, b.pPixels);
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
        if (fresh) glGenerateMipmap(GL_TEXTURE_2D);
    }
    if (!fresh && !t.bDynamic) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        t.bDynamic = true;
    }
    t.width = b.width;
    t.height = b.height;
    t.pixelType = b.pixelType;
    t.bOpaque = allOpaque(b);
    t.bytes = static_cast<uint32_t>(static_cast<size_t>(b.width) * b.height * f.bytes);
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
        if (t.id) gfxTexture_Delete(t.id);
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
        if (t->id) gfxTexture_Delete(t->id);
        *t = GfxTexture{};
    }
    pBitmap->hTexture = 0;
}

void Texture_FlushHandle(RasterTextureHandle) {}

} // namespace

void gfxTexture_Delete(GLuint id)
{
    gfxState_Flush();
    glDeleteTextures(1, &id);
    gfxState_Invalidate();  // the binding may have named it
}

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

bool gfxTexture_MaterialOpaque(const RenderMaterial* m)
{
    if (!m || !gfx.bStartup) return false;
    RenderBitmap* b = m->CurrentBitmap();
    if (!b || !gfxTexture_OfBitmap(b)) return false;
    const GfxTexture* t = lookup(b->hTexture);
    return t && t->pBitmap == b && t->bOpaque;
}

void gfxTexture_Startup()
{
    g_epoch = g_epoch >= 0xFFFF ? 1 : g_epoch + 1;
    g_bStore565 = epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility");
}

// With the context gone every texture goes too. The bitmaps keep their old
// handles; after a new start-up the table is empty, so those handles resolve
// to no texture and a pre-cache makes a fresh one.
void gfxTexture_ReleaseAll()
{
    for (GfxTexture& t : gfx.aTextures) {
        if (t.id) gfxTexture_Delete(t.id);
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
