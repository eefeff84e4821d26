/*
 * Loads materials by name, shares them by reference count and animates them. A request looks in
 * the hash table first; otherwise it parses the material's KAM file, or wraps a bitmap of the same
 * name when there is no such file, and falls back on the material "dflt" if that fails. The last
 * release does not free a material but parks it in a ring, from which a new request can take it
 * back until later releases push it out. Materials that flip, flicker, glow or slide are linked
 * into one list, which renderMaterial_UpdateAnimated walks. Frame bitmaps belong to the frame
 * array and layer 0 merely borrows one, so ownership flags decide what is released.
 */
#include "Render/renderMaterial.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "Render/renderBitmap.h"
#include "Render/renderMain.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdHashtable.h"
#include "base/stdPath.h"
#include "base/stdString.h"

uint32_t renderMaterial_bStartup = 0;
uint32_t renderMaterial_numMaterials = 0;
// Counts the records and their frame pointer arrays, not the pixels of the bitmaps.
uint32_t renderMaterial_numBytes = 0;
uint32_t renderMaterial_peakBytes = 0;
// Head of a list threaded through pNextAnimated. RENDERMATERIAL_ANIMATED is set exactly while a
// material is linked, so membership is tested without a walk.
RenderMaterial* renderMaterial_pAnimated = nullptr;
// Materials with no references left, still complete and still findable by name. A slot is null if
// it was never used or its material was taken back.
RenderMaterial* renderMaterial_apRing[RENDERMATERIAL_RING_SIZE] = {};
uint32_t renderMaterial_ringNext = 0;
// Null before start-up and after shutdown. Lookups, inserts and frees test for that, so materials
// can be made and freed without it, only not shared.
static StdHashtable* renderMaterial_pHashtable = nullptr;

// The position of a word is the number stored in surfaceSound, so the order must agree with the
// RENDERMATERIAL_SOUND constants.
const char* const renderMaterial_aSurfaceSounds[RENDERMATERIAL_NUM_SOUNDS] = {
    "carpet", "dirt", "metal", "wet", "snow", "stone", "street", "wood", "creaky", "silent"};

// The position of a name becomes the layer's pass type unchanged, so the order must agree with the
// RENDERPASS constants. For example, "sky" gives 1 and "rgb" gives 3.
static const char* const renderMaterial_aPassTypes[RENDERMATERIAL_NUM_PASSTYPES] = {
    "", "sky", "clearbuffer", "rgb", "rgba", "rgb_texalpha", "rgba_texalpha", "rgb_addvert", "fullmodulate",
    "fullbright", "rgb_add", "screenpoly", "rgb_decal", "glow", "rgb_masked", "maskedwall", "maskedlightmap",
    "addparticle", "subparticle", "blendparticle", "addbeam", "lightmappedwall", "lightmap", "lightmapadd",
    "maskedwallrgb", "rgb2sided", "full_texalpha", "full_texalpha_add", "full_addconstant", "lightblob", "shadow",
    "zonly", "alphalightmapped", "addlightmapped", "detailmodulate", "solidglow", "outline", "saturate_decal",
    "rgb_modplusdest", "full_modplusdest", "lightmap_mod", "full_add", "lightvolume", "full_sub"};

// Returns 0 for a null, empty or unknown name, which lets callers treat 0 as "not a pass type".
// The search starts at 1 for that reason.
uint32_t renderMaterial_GetTypeIndex(const char* name)
{
    if (!name || !*name) return 0;
    for (uint32_t i = 1; i < RENDERMATERIAL_NUM_PASSTYPES; ++i)
        if (stdString_CompareNoCase(name, renderMaterial_aPassTypes[i]) == 0) return i;
    return 0;
}

// ---------------------------------------------------------------- lists

static void renderMaterial_JoinAnimated(RenderMaterial* m)
{
    // Linking a material twice would overwrite its next pointer and could turn the list into a
    // loop, so the flag makes a second join harmless.
    if (m->flags & RENDERMATERIAL_ANIMATED) return;
    m->pNextAnimated = renderMaterial_pAnimated;
    renderMaterial_pAnimated = m;
    m->flags |= RENDERMATERIAL_ANIMATED;
}

static void renderMaterial_LeaveAnimated(RenderMaterial* m)
{
    if (!(m->flags & RENDERMATERIAL_ANIMATED)) return;
    // Walks the links rather than the materials, so taking out the head needs no special case.
    for (RenderMaterial** pp = &renderMaterial_pAnimated; *pp; pp = &(*pp)->pNextAnimated) {
        if (*pp == m) {
            *pp = m->pNextAnimated;
            break;
        }
    }
    m->pNextAnimated = nullptr;
    m->flags &= ~RENDERMATERIAL_ANIMATED;
}

// Stores the size in the record, and renderMaterial_CountOut later subtracts that stored size. If
// numFrames changes, the material must be counted out before it is counted in again, or the total
// drifts.
static void renderMaterial_CountIn(RenderMaterial* m)
{
    m->nBytes = sizeof(RenderMaterial) + static_cast<uint32_t>(m->numFrames * sizeof(RenderBitmap*));
    ++renderMaterial_numMaterials;
    renderMaterial_numBytes += m->nBytes;
    if (renderMaterial_numBytes > renderMaterial_peakBytes) renderMaterial_peakBytes = renderMaterial_numBytes;
}

static void renderMaterial_CountOut(RenderMaterial* m)
{
    if (renderMaterial_numMaterials) --renderMaterial_numMaterials;
    // Stops at zero instead of wrapping to a huge total.
    renderMaterial_numBytes = renderMaterial_numBytes >= m->nBytes ? renderMaterial_numBytes - m->nBytes : 0;
}

// ---------------------------------------------------------------- record

RenderMaterial::RenderMaterial()
{
    // Clears everything first, so every pointer, flag and offset starts at zero and only the
    // values that differ are set below.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    numLayers = 1;
    // The creator holds the first reference, so a freshly loaded material is handed out without
    // another increment.
    refCount = 1;
    glowColor = 0xFFFFFFFFu;
    surfaceSound = RENDERMATERIAL_SOUND_STONE;
    aLayers[0].type = aLayers[0].type2 = RENDERPASS_RGB;
    aLayers[0].type3 = RENDERPASS_BLENDPARTICLE;
    renderMaterial_CountIn(this);
}

// Picks the pass type from the flags, with the first match winning: a material both additive and
// masked is drawn as additive. It must run after the flags are known, hence after the whole file
// is read or the bitmap's pixel type is checked.
static void renderMaterial_SetDefaultPassTypes(RenderMaterial* m, RenderMaterialLayer& layer)
{
    uint32_t t = RENDERPASS_RGB;
    if (m->flags & RENDERMATERIAL_ADDBLEND) t = RENDERPASS_ADDPARTICLE;
    else if (m->flags & RENDERMATERIAL_SUBBLEND) t = RENDERPASS_SUBPARTICLE;
    else if (m->flags & RENDERMATERIAL_MASKED) t = RENDERPASS_RGB_MASKED;
    else if (m->flags & RENDERMATERIAL_TEXALPHA) t = RENDERPASS_RGB_TEXALPHA;
    else if (m->flags & RENDERMATERIAL_FULLYLIT) t = RENDERPASS_FULLBRIGHT;
    else if (m->flags & RENDERMATERIAL_TWOSIDED) t = RENDERPASS_RGB2SIDED;
    layer.type = layer.type2 = t;
    // Plain, alpha-textured and two-sided types get a blending variant as the third type; the
    // others use the same type for all three.
    layer.type3 = (t == RENDERPASS_RGB || t == RENDERPASS_RGB_TEXALPHA || t == RENDERPASS_RGB2SIDED)
                      ? RENDERPASS_BLENDPARTICLE
                      : t;
}

// Takes the pointer by reference and clears it, so releasing the same field again does nothing.
static void renderMaterial_ReleaseBitmap(RenderBitmap*& bm)
{
    if (bm) bm->Release();
    bm = nullptr;
}

static void renderMaterial_Free(RenderMaterial* m)
{
    if (!m) return;
    // Another material may be registered under the same name, or this one may never have been
    // inserted, so the entry is removed only if it really points here.
    if (renderMaterial_pHashtable && stdHashtable_Find(renderMaterial_pHashtable, m->name) == m)
        stdHashtable_Remove(renderMaterial_pHashtable, m->name);
    if (m->pFrames) {
        for (uint32_t i = 0; i < m->numFramesLoaded; ++i) renderMaterial_ReleaseBitmap(m->pFrames[i]);
        std::free(m->pFrames);
        m->pFrames = nullptr;
    }
    // Layer 0 often points at a bitmap from the frame array, which has just been released. The
    // ownership flag keeps it from being released a second time.
    for (RenderMaterialLayer& layer : m->aLayers) {
        if (layer.bOwnsBitmap) renderMaterial_ReleaseBitmap(layer.pBitmap);
        layer.pBitmap = nullptr;
    }
    renderMaterial_ReleaseBitmap(m->pDetail);
    renderMaterial_ReleaseBitmap(m->pGlow);
    renderMaterial_ReleaseBitmap(m->apExtra[0]);
    renderMaterial_ReleaseBitmap(m->apExtra[1]);
    renderMaterial_LeaveAnimated(m);
    for (RenderMaterial*& slot : renderMaterial_apRing)
        if (slot == m) slot = nullptr;
    renderMaterial_CountOut(m);
    // A material carved from a block does not own its memory, so its destructor is run by hand and
    // the block is released instead of calling delete. The block pointer is read first because the
    // record is gone after the destructor.
    if (RenderBlock* block = m->pBlock) {
        m->~RenderMaterial();
        renderBlock_Release(block);
    } else {
        delete m;
    }
}

// Builds a material inside a shared block. It is not entered in the hash table, and the caller
// gets null when the carver has no room.
RenderMaterial* renderMaterial_CreateIn(RenderBlockCarver& carver)
{
    RenderBlock* block = nullptr;
    void* at = carver.Take(sizeof(RenderMaterial), &block);
    if (!at) return nullptr;
    RenderMaterial* m = new (at) RenderMaterial();
    // Set after construction, since the constructor clears the whole record.
    m->pBlock = block;
    return m;
}

// Drops one reference and returns how many remain. At zero the material takes the next ring slot
// and the one that was there is freed, so it survives until the RENDERMATERIAL_RING_SIZE-th
// release to zero after its own, unless renderMaterial_Get takes it back first.
uint32_t RenderMaterial::Release()
{
    // An extra release would wrap the count and free a material still in use.
    if (!STD_ASSERT(refCount > 0)) return 0;
    if (--refCount) return refCount;
    // After shutdown there is no ring to wait on: the material goes at once.
    if (!renderMaterial_bStartup) {
        renderMaterial_Free(this);
        return 0;
    }
    uint32_t slot = renderMaterial_ringNext % RENDERMATERIAL_RING_SIZE;
    RenderMaterial* old = renderMaterial_apRing[slot];
    // The slot is overwritten before the old material is freed, because freeing clears every slot
    // that still holds the old one.
    renderMaterial_apRing[slot] = this;
    flags |= RENDERMATERIAL_RELEASED;
    renderMaterial_ringNext = (slot + 1) % RENDERMATERIAL_RING_SIZE;
    if (old) renderMaterial_Free(old);
    return 0;
}

// ---------------------------------------------------------------- reading

static void renderMaterial_ShowFrame(RenderMaterial* m, uint32_t frame)
{
    if (!m->numFramesLoaded || !m->pFrames) return;
    // Frames past the end show the last loaded one: with 4 frames loaded, asking for 9 shows frame
    // 3. The count of loaded frames is used, as fewer may have loaded than were announced.
    if (frame >= m->numFramesLoaded) frame = m->numFramesLoaded - 1u;
    m->curFrame = static_cast<uint8_t>(frame);
    // A pass may have given layer 0 a bitmap of its own; the frame takes its place.
    if (m->aLayers[0].bOwnsBitmap) renderMaterial_ReleaseBitmap(m->aLayers[0].pBitmap);
    m->aLayers[0].pBitmap = m->pFrames[frame];
    m->aLayers[0].bOwnsBitmap = 0;
}

// Makes a single-layer material straight from a bitmap, used when no KAM file opens. The pixel
// format decides the flags: one alpha bit means masked, more alpha bits mean texture alpha.
// Returns 0 if the bitmap cannot be had.
int RenderMaterial::InitFromBitmap(const char* bitmapName)
{
    if (!STD_ASSERT(bitmapName != nullptr)) return 0;
    stdString_Copy(name, sizeof name, bitmapName);
    RenderBitmap* bm = renderBitmap_Get(bitmapName, RENDERBITMAP_GET_ALPHA4);
    if (!bm) return 0;
    aLayers[0].pBitmap = bm;
    aLayers[0].bOwnsBitmap = 1;
    if (bm->pixelType == RENDER_BITMAP_ARGB1555) flags |= RENDERMATERIAL_MASKED;
    if (bm->pixelType == RENDER_BITMAP_ARGB4444 || bm->pixelType == RENDER_BITMAP_ARGB8888)
        flags |= RENDERMATERIAL_TEXALPHA;
    renderMaterial_SetDefaultPassTypes(this, aLayers[0]);
    return 1;
}

namespace {

using Tokens = std::vector<std::string>;

Tokens renderMaterial_Split(const char* line)
{
    Tokens out;
    const char* p = line;
    // Both inner loops test for the end of the string before strchr, because strchr also finds the
    // terminating zero and would otherwise run on past it.
    while (*p) {
        while (*p && std::strchr(" \r\t\n", *p)) ++p;
        const char* start = p;
        while (*p && !std::strchr(" \r\t\n", *p)) ++p;
        if (p > start) out.emplace_back(start, p);
    }
    return out;
}

// The whole token must be a number: "12" passes, "12x" and "x" fail, and a failure leaves the
// output untouched.
bool renderMaterial_ParseInt(const std::string& s, long* out)
{
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str() || *end) return false;
    *out = v;
    return true;
}

bool renderMaterial_IsKeyword(const std::string& t, const char* keyword)
{
    return stdString_CompareNoCase(t.c_str(), keyword) == 0;
}

// A light-style index from the file; styles index a table of 32.
bool renderMaterial_ParseStyle(const Tokens& tok, size_t at, uint8_t* out)
{
    long v;
    if (at >= tok.size() || !renderMaterial_ParseInt(tok[at], &v)) return false;
    if (v < 0 || v >= static_cast<long>(RENDER_NUM_LIGHTSTYLES)) return false;
    *out = static_cast<uint8_t>(v);
    return true;
}

// Without frames the first texture stands and later ones are ignored. With frames each line fills
// the next place until the announced number is reached, so numframes has to come before the
// texture lines that it counts.
void renderMaterial_TextureLine(RenderMaterial* m, const Tokens& tok, size_t at)
{
    if (at >= tok.size()) return;
    if (m->flags & RENDERMATERIAL_FRAMES) {
        if (m->numFramesLoaded >= m->numFrames) return;
    } else if (m->aLayers[0].pBitmap) {
        return;
    }
    uint32_t bf = m->bitmapFlags;
    for (size_t i = at + 1; i < tok.size(); ++i)
        if (renderMaterial_IsKeyword(tok[i], "nomip")) bf |= RENDERBITMAP_GET_NOREDUCE;
    RenderBitmap* bm = renderBitmap_Get(tok[at].c_str(), bf);
    if (!bm) return;
    if (bm->pixelType == RENDER_BITMAP_ARGB4444 || bm->pixelType == RENDER_BITMAP_ARGB8888)
        m->flags |= RENDERMATERIAL_TEXALPHA;
    if (m->flags & RENDERMATERIAL_FRAMES) {
        m->pFrames[m->numFramesLoaded++] = bm;
        // Shown again after each frame so layer 0 holds the first frame, whatever it held before.
        renderMaterial_ShowFrame(m, 0);
    } else {
        m->aLayers[0].pBitmap = bm;
        m->aLayers[0].bOwnsBitmap = 1;
    }
}

// Reads a layer number, a texture and then optional words, such as "pass 2 wall glow". That line
// fills layer 2 with type 13 and raises numLayers to 3. A second line for the same layer replaces
// the first.
void renderMaterial_PassLine(RenderMaterial* m, const Tokens& tok, size_t at)
{
    long n;
    if (at >= tok.size() || !renderMaterial_ParseInt(tok[at], &n)) return;
    if (n < 0 || n >= static_cast<long>(RENDERMATERIAL_MAX_LAYERS)) return;
    if (at + 1 >= tok.size()) return;
    RenderMaterialLayer& layer = m->aLayers[n];
    // The old bitmap goes before the new one is fetched, so a texture that cannot be found leaves
    // this layer without a bitmap and numLayers unchanged.
    if (layer.bOwnsBitmap) renderMaterial_ReleaseBitmap(layer.pBitmap);
    layer.pBitmap = nullptr;
    layer.bOwnsBitmap = 0;
    layer.type = layer.type2 = layer.type3 = RENDERPASS_RGB;
    uint32_t bf = m->bitmapFlags;
    for (size_t i = at + 2; i < tok.size(); ++i) {
        if (renderMaterial_IsKeyword(tok[i], "nomip")) {
            bf |= RENDERBITMAP_GET_NOREDUCE;
        } else if (uint32_t t = renderMaterial_GetTypeIndex(tok[i].c_str())) {
            layer.type = layer.type2 = layer.type3 = t;
        }
    }
    const std::string& tex = tok[at + 1];
    // The two names with a dollar sign stand for no bitmap file; the layer only records its
    // source, and the material remembers which layer it is.
    if (renderMaterial_IsKeyword(tex, "$lightmap")) {
        layer.source = RENDERMATERIAL_SOURCE_LIGHTMAP;
        m->lightMapLayer = static_cast<uint8_t>(n);
    } else if (renderMaterial_IsKeyword(tex, "$lightadd")) {
        layer.source = RENDERMATERIAL_SOURCE_LIGHTADD;
        m->lightAddLayer = static_cast<uint8_t>(n);
    } else {
        RenderBitmap* bm = renderBitmap_Get(tex.c_str(), bf);
        if (!bm) return;
        layer.source = RENDERMATERIAL_SOURCE_BITMAP;
        layer.pBitmap = bm;
        layer.bOwnsBitmap = 1;
    }
    if (n + 1 > m->numLayers) m->numLayers = static_cast<uint8_t>(n + 1);
    // Marks that the layers carry their own types, so renderMaterial_Read does not apply the
    // default ones.
    m->flags |= RENDERMATERIAL_PASSES;
}

// Reads one line from left to right, and one line may hold several keywords. The words texture,
// pass and slide use up the rest of the line; others take one argument or none, and unknown words
// are skipped. Only a comment sign in the first column makes a comment.
void renderMaterial_ParseLine(RenderMaterial* m, const char* line)
{
    if (line[0] == ';' || line[0] == '#') return;
    Tokens tok = renderMaterial_Split(line);
    for (size_t i = 0; i < tok.size(); ++i) {
        const std::string& k = tok[i];
        const bool hasArg = i + 1 < tok.size();
        auto simpleFlag = [&](const char* word, uint32_t flag) {
            if (!renderMaterial_IsKeyword(k, word)) return false;
            m->flags |= flag;
            return true;
        };
        if (renderMaterial_IsKeyword(k, "texture")) {
            renderMaterial_TextureLine(m, tok, i + 1);
            return;
        }
        if (renderMaterial_IsKeyword(k, "pass")) {
            renderMaterial_PassLine(m, tok, i + 1);
            return;
        }
        if (renderMaterial_IsKeyword(k, "slide")) {
            // "%d (%f,%f)" over the rest of the line, however it was spaced.
            std::string rest;
            for (size_t j = i + 1; j < tok.size(); ++j) rest += tok[j] + " ";
            int layer;
            float u, v;
            // Accepts "0 (0.5,0.25)" as well as "0 ( 0.5 , 0.25 )", since the spaces in the format
            // match any amount of white space. Infinite or NaN speeds are refused because they
            // would spoil the layer's offset.
            if (std::sscanf(rest.c_str(), "%d (%f ,%f", &layer, &u, &v) == 3 && layer >= 0 &&
                layer < static_cast<int>(RENDERMATERIAL_MAX_LAYERS) && std::isfinite(u) && std::isfinite(v)) {
                m->aLayers[layer].uSpeed = u;
                m->aLayers[layer].vSpeed = v;
                m->flags |= RENDERMATERIAL_SLIDE;
            }
            return;
        }
        if (simpleFlag("specular", RENDERMATERIAL_SPECULAR) || simpleFlag("envmap", RENDERMATERIAL_ENVMAP) ||
            simpleFlag("twosided", RENDERMATERIAL_TWOSIDED) || simpleFlag("nosmooth", RENDERMATERIAL_NOSMOOTH) ||
            simpleFlag("fullylit", RENDERMATERIAL_FULLYLIT) || simpleFlag("addblend", RENDERMATERIAL_ADDBLEND) ||
            simpleFlag("subblend", RENDERMATERIAL_SUBBLEND))
            continue;
        // Accepted words that change nothing here.
        if (renderMaterial_IsKeyword(k, "nofilter") || renderMaterial_IsKeyword(k, "alpha") ||
            renderMaterial_IsKeyword(k, "constalpha"))
            continue;
        if (renderMaterial_IsKeyword(k, "masked")) {
            m->flags |= RENDERMATERIAL_MASKED;
            // Affects only bitmaps fetched after this word, so masked belongs above the texture it
            // is meant for.
            m->bitmapFlags &= ~RENDERBITMAP_GET_ALPHA4;  // later textures keep one alpha bit
            continue;
        }
        if (!hasArg) continue;
        const std::string& a = tok[i + 1];
        if (renderMaterial_IsKeyword(k, "sound")) {
            for (uint32_t s = 0; s < RENDERMATERIAL_NUM_SOUNDS; ++s)
                if (stdString_CompareNoCase(a.c_str(), renderMaterial_aSurfaceSounds[s]) == 0) m->surfaceSound = s;
        } else if (renderMaterial_IsKeyword(k, "detail")) {
            // The new bitmap is fetched before the old one is released, so a failed fetch keeps
            // the old one.
            if (RenderBitmap* bm = renderBitmap_Get(a.c_str(), m->bitmapFlags)) {
                renderMaterial_ReleaseBitmap(m->pDetail);
                m->pDetail = bm;
                m->flags |= RENDERMATERIAL_DETAIL;
            }
        } else if (renderMaterial_IsKeyword(k, "glow")) {
            if (RenderBitmap* bm = renderBitmap_Get(a.c_str(), m->bitmapFlags)) {
                renderMaterial_ReleaseBitmap(m->pGlow);
                m->pGlow = bm;
                m->flags |= RENDERMATERIAL_GLOW;
            }
        } else if (renderMaterial_IsKeyword(k, "detailscale")) {
            // Text that is not a number reads as 0 and so ends up at 0.1.
            float s = std::strtof(a.c_str(), nullptr);
            if (!(s >= 0.1f)) s = 0.1f;  // NaN included
            if (s > 20.0f) s = 20.0f;
            m->aLayers[0].scale = s;
        } else if (renderMaterial_IsKeyword(k, "numframes")) {
            long n;
            // A second count would pull the array from under frames already
            // loaded; the first one stands.
            if (!(m->flags & RENDERMATERIAL_FRAMES) && renderMaterial_ParseInt(a, &n)) {
                m->numFrames = static_cast<uint8_t>(n);
                // Asks for at least one entry, because calloc of zero bytes may return null even
                // when memory is available.
                m->pFrames = static_cast<RenderBitmap**>(std::calloc(m->numFrames ? m->numFrames : 1, sizeof(RenderBitmap*)));
                if (m->pFrames) {
                    m->flags |= RENDERMATERIAL_FRAMES;
                    // The frame array changes the record's size. Counting out with the old size
                    // and in with the new one keeps the totals right; 4 frames add 32 bytes with
                    // 8-byte pointers.
                    renderMaterial_CountOut(m);
                    renderMaterial_CountIn(m);
                } else {
                    m->numFrames = 0;
                }
            }
        } else if (renderMaterial_IsKeyword(k, "pageflip")) {
            long ms;
            if (renderMaterial_ParseInt(a, &ms) && ms >= 0) {
                m->pageFlipMs = static_cast<uint32_t>(ms);
                m->flags |= RENDERMATERIAL_PAGEFLIP;
            }
        } else if (renderMaterial_IsKeyword(k, "glowramp")) {
            if (renderMaterial_ParseStyle(tok, i + 1, &m->glowRampStyle)) m->flags |= RENDERMATERIAL_GLOWRAMP;
        } else if (renderMaterial_IsKeyword(k, "flicker")) {
            if (renderMaterial_ParseStyle(tok, i + 1, &m->flickerStyle)) m->flags |= RENDERMATERIAL_FLICKER;
        } else {
            continue;  // not a keyword: skipped
        }
        ++i;  // the argument is used
    }
}

// Fills a new material from its KAM file and returns 0 if nothing usable came of it; the caller
// then frees the material. Flags are gathered line by line, and pass types and animation are
// settled after the last line, so most keywords may come in any order.
int renderMaterial_Read(RenderMaterial* m, const char* name, uint32_t bitmapFlags)
{
    stdString_Copy(m->name, sizeof m->name, name);
    m->bitmapFlags = bitmapFlags;
    char kam[64];
    stdString_Copy(kam, sizeof kam, m->name);
    if (!stdPath_ChangeExtension(kam, sizeof kam, "KAM")) return 0;
    StdFileHandle fh = stdFile_Open(kam, "rb", FILE_CATEGORY_MATERIALS);
    if (!fh) return m->InitFromBitmap(m->name);
    char line[512];
    while (stdFile_Gets(line, sizeof line, fh)) renderMaterial_ParseLine(m, line);
    stdFile_Close(fh);

    if (!(m->flags & RENDERMATERIAL_PASSES)) {
        RenderBitmap* bm = m->aLayers[0].pBitmap;
        if (!bm) return 0;
        // A bitmap whose loading waits (RENDERBITMAP_GET_NOLOAD) gets its
        // texture when the material loads its textures.
        if ((bm->flags & RENDERBITMAP_FLAG_LOADED) && !bm->hTexture) bm->Precache();
        // Still no texture after the attempt above: the load fails and renderMaterial_Get turns to
        // "dflt".
        if ((bm->flags & RENDERBITMAP_FLAG_LOADED) && !bm->hTexture) return 0;
        renderMaterial_SetDefaultPassTypes(m, m->aLayers[0]);
    }
    if (m->flags & RENDERMATERIAL_PAGEFLIP) {
        // The first flip is due one full interval after loading.
        m->nextFlipMs = stdClock.realTime + m->pageFlipMs;
        m->flags |= RENDERMATERIAL_FLIPPING;
        renderMaterial_JoinAnimated(m);
    }
    if (m->flags & (RENDERMATERIAL_FLICKER | RENDERMATERIAL_GLOWRAMP | RENDERMATERIAL_SLIDE))
        renderMaterial_JoinAnimated(m);
    return 1;
}

}  // namespace

// ---------------------------------------------------------------- module

int renderMaterial_Startup()
{
    if (renderMaterial_bStartup) return 1;
    renderMaterial_pHashtable = stdHashtable_Create(1024, "renderMaterial");
    if (!renderMaterial_pHashtable) return 0;
    // Only the ring is cleared. The animated list and the counters are left alone, since materials
    // still referenced can outlive a shutdown.
    std::memset(renderMaterial_apRing, 0, sizeof renderMaterial_apRing);
    renderMaterial_ringNext = 0;
    renderMaterial_bStartup = 1;
    return 1;
}

int renderMaterial_Shutdown()
{
    if (!STD_ASSERT(renderMaterial_bStartup)) return 0;
    // Frees only materials nobody refers to. Each slot is emptied before its material is freed,
    // and the table is destroyed afterwards because freeing looks names up in it.
    for (RenderMaterial*& slot : renderMaterial_apRing) {
        RenderMaterial* m = slot;
        slot = nullptr;
        renderMaterial_Free(m);
    }
    renderMaterial_ringNext = 0;
    stdHashtable_Destroy(renderMaterial_pHashtable);
    renderMaterial_pHashtable = nullptr;
    // The next start's peak counts from what outlives this one.
    renderMaterial_peakBytes = renderMaterial_numBytes;
    renderMaterial_bStartup = 0;
    return 1;
}

RenderMaterial* renderMaterial_Find(const char* name)
{
    if (!renderMaterial_pHashtable || !name) return nullptr;
    return static_cast<RenderMaterial*>(stdHashtable_Find(renderMaterial_pHashtable, name));
}

RenderMaterial* renderMaterial_GetRequired(const char* name, uint32_t bitmapFlags)
{
    RenderMaterial* m = renderMaterial_Get(name, bitmapFlags);
    if (!m) {
        // Built only for the report, to name the file that was looked for; a null name becomes an
        // empty one.
        char kam[64];
        stdString_Copy(kam, sizeof kam, name ? name : "");
        stdPath_ChangeExtension(kam, sizeof kam, "kam");
        stdDebug_ReportMissingFile(kam, "Materials");
    }
    return m;
}

// Returns a material with one reference for the caller, who must give it back with Release. The
// loop runs at most twice: once for the name asked for and once for "dflt", and null comes back if
// that fails as well.
RenderMaterial* renderMaterial_Get(const char* name, uint32_t bitmapFlags)
{
    if (!STD_ASSERT(name != nullptr)) return nullptr;
    for (;;) {
        if (RenderMaterial* m = renderMaterial_Find(name)) {
            // Taken back from the ring. Its slot must be emptied, or a later release would free
            // the material while it is in use.
            if (m->flags & RENDERMATERIAL_RELEASED) {
                for (RenderMaterial*& slot : renderMaterial_apRing)
                    if (slot == m) slot = nullptr;
                m->flags &= ~RENDERMATERIAL_RELEASED;
            }
            ++m->refCount;
            return m;
        }
        RenderMaterial* m = new (std::nothrow) RenderMaterial();
        if (!m) return nullptr;
        if (renderMaterial_Read(m, name, bitmapFlags | RENDERBITMAP_GET_ALPHA4)) {
            // Entered only after a successful read, so a half-read material can never be found by
            // name.
            if (renderMaterial_pHashtable) stdHashtable_Insert(renderMaterial_pHashtable, m->name, m);
            return m;
        }
        renderMaterial_Free(m);
        if (stdString_CompareNoCase(name, "dflt") == 0) return nullptr;
        name = "dflt";
        bitmapFlags = 0;
    }
}

// ---------------------------------------------------------------- textures

int RenderMaterial::LoadTextures()
{
    if (flags & RENDERMATERIAL_LOADED) return 1;
    if (aLayers[0].pBitmap) aLayers[0].pBitmap->Load();
    // Frames made without loading (RENDERBITMAP_GET_NOLOAD) load with the
    // first, so page flipping never shows a bitmap without pixels.
    for (uint32_t i = 0; pFrames && i < numFramesLoaded; ++i) pFrames[i]->Load();
    flags |= RENDERMATERIAL_LOADED;
    return 1;
}

// Makes sure the pixels are loaded and a texture exists before the handle goes to the driver.
// Returns 0 when layer 0 has no bitmap.
int RenderMaterial::CacheTextures()
{
    LoadTextures();
    RenderBitmap* bm = aLayers[0].pBitmap;
    if (!bm) return 0;
    if (!bm->hTexture) bm->Precache();
    if (funcTexture_CacheHandle) funcTexture_CacheHandle(bm->hTexture, 0);
    return 1;
}

// ---------------------------------------------------------------- animation

void RenderMaterial::SetFrame(int frame)
{
    // Negative frames show the first one, and frames past the end show the last.
    renderMaterial_ShowFrame(this, frame < 0 ? 0u : static_cast<uint32_t>(frame));
}

void RenderMaterial::PageFlip(uint32_t ms)
{
    renderMaterial_JoinAnimated(this);
    pageFlipMs = ms;
    nextFlipMs = stdClock.realTime + ms;
    flags |= RENDERMATERIAL_FLIPPING;
}

static void renderMaterial_SetStyle(RenderMaterial* m, int style, uint8_t* pStyle, uint32_t flag)
{
    if (style == 0) {
        m->flags &= ~flag;
        renderMaterial_LeaveAnimated(m);
        return;
    }
    // Styles index the table of 32 light styles.
    if (style < 0 || style >= static_cast<int>(RENDER_NUM_LIGHTSTYLES)) return;
    renderMaterial_JoinAnimated(m);
    *pStyle = static_cast<uint8_t>(style);
    m->flags |= flag;
}

void RenderMaterial::Flicker(int style)
{
    renderMaterial_SetStyle(this, style, &flickerStyle, RENDERMATERIAL_FLICKER);
}

void RenderMaterial::GlowRamp(int style)
{
    renderMaterial_SetStyle(this, style, &glowRampStyle, RENDERMATERIAL_GLOWRAMP);
}

void RenderMaterial::Slide(int layer, float uSpeed, float vSpeed)
{
    if (uSpeed == 0.0f && vSpeed == 0.0f) {
        flags &= ~RENDERMATERIAL_SLIDE;
        renderMaterial_LeaveAnimated(this);
        return;
    }
    if (layer < 0 || layer >= static_cast<int>(RENDERMATERIAL_MAX_LAYERS)) return;
    if (!std::isfinite(uSpeed) || !std::isfinite(vSpeed)) return;
    renderMaterial_JoinAnimated(this);
    aLayers[layer].uSpeed = uSpeed;
    aLayers[layer].vSpeed = vSpeed;
    flags |= RENDERMATERIAL_SLIDE;
}

// Into [-1, 1] by whole steps of 1.
static float renderMaterial_WrapOffset(float x)
{
    if (!std::isfinite(x)) return 0.0f;
    if (x > 1.0f) x -= std::ceil(x - 1.0f);
    else if (x < -1.0f) x += std::ceil(-1.0f - x);
    return x;
}

// Advances the listed materials by one step. Page flips follow the clock's realTime in
// milliseconds, while seconds drives only the sliding. Flicker comes after flipping, so it decides
// the frame when a material has both.
void renderMaterial_UpdateAnimated(float seconds)
{
    const uint32_t now = stdClock.realTime;
    for (RenderMaterial* m = renderMaterial_pAnimated; m; m = m->pNextAnimated) {
        if (m->flags & RENDERMATERIAL_FLIPPING) {
            // The signed difference keeps working when the millisecond counter wraps: due at
            // 0xFFFFFFF0 and now 0x10 gives 32 ms late.
            int32_t late = static_cast<int32_t>(now - m->nextFlipMs);
            if (late > 0) {
                // As many flips as intervals have passed, counted at once so
                // that a long stall or a zero interval cannot spin.
                uint32_t flips = m->pageFlipMs ? (static_cast<uint32_t>(late) + m->pageFlipMs - 1) / m->pageFlipMs : 1;
                // The division above rounds up: 250 ms late at 100 ms per frame is 3 flips, and
                // the next is due 50 ms from now. Adding to the old due time, not to now, keeps
                // the rhythm steady.
                m->nextFlipMs = m->pageFlipMs ? m->nextFlipMs + flips * m->pageFlipMs : now;
                if (m->numFramesLoaded) renderMaterial_ShowFrame(m, (m->curFrame + flips) % m->numFramesLoaded);
            }
        }
        if (m->flags & RENDERMATERIAL_FLICKER) {
            // Any level above zero shows frame 1 and zero shows frame 0; a material with a single
            // frame stays on it.
            uint8_t level = renderMain_aLightStyles[m->flickerStyle % RENDER_NUM_LIGHTSTYLES].level;
            if (m->numFramesLoaded) renderMaterial_ShowFrame(m, level && m->numFramesLoaded >= 2 ? 1 : 0);
        }
        if (m->flags & RENDERMATERIAL_GLOWRAMP) {
            uint32_t L = renderMain_aLightStyles[m->glowRampStyle % RENDER_NUM_LIGHTSTYLES].level;
            // Opaque grey from the level: 128 gives 0xFF808080.
            m->glowColor = 0xFF000000u | (L << 16) | (L << 8) | L;
        }
        if (m->flags & RENDERMATERIAL_SLIDE) {
            for (uint32_t i = 0; i < m->numLayers && i < RENDERMATERIAL_MAX_LAYERS; ++i) {
                RenderMaterialLayer& layer = m->aLayers[i];
                // Wrapping by whole steps looks the same on a repeating texture and keeps the
                // offset small enough to stay precise. For example, 2.3 becomes 0.3 and -1.25
                // becomes -0.25.
                layer.u = renderMaterial_WrapOffset(layer.u + seconds * layer.uSpeed);
                layer.v = renderMaterial_WrapOffset(layer.v + seconds * layer.vSpeed);
            }
        }
    }
}
