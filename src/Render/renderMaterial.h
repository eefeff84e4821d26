#pragma once
// Materials: the textures, layers and flags with which the raster driver
// draws a surface, mesh, particle or decal. Read from KAM text files, or made
// over the bitmap of the same name; shared by name, kept on a ring of 32
// after their last release, and animated (page flip, flicker, glow ramp,
// slide) from one list advanced once a frame. The driver reads the record in
// place, so it holds no std:: members.

#include <cstdint>

struct RenderBitmap;
struct RenderBlock;
class RenderBlockCarver;

constexpr uint32_t RENDERMATERIAL_MAX_LAYERS = 4;
constexpr uint32_t RENDERMATERIAL_RING_SIZE = 32;
constexpr uint32_t RENDERMATERIAL_NUM_PASSTYPES = 44;   // 0 (none) and 1-43
constexpr uint32_t RENDERMATERIAL_NUM_SOUNDS = 10;
constexpr uint32_t RENDERMATERIAL_SOUND_STONE = 5;

// RenderMaterial::flags
constexpr uint32_t RENDERMATERIAL_MASKED = 0x20;
constexpr uint32_t RENDERMATERIAL_TEXALPHA = 0x40;
constexpr uint32_t RENDERMATERIAL_TWOSIDED = 0x80;
constexpr uint32_t RENDERMATERIAL_SPECULAR = 0x100;
constexpr uint32_t RENDERMATERIAL_ENVMAP = 0x200;
constexpr uint32_t RENDERMATERIAL_NOSMOOTH = 0x400;
constexpr uint32_t RENDERMATERIAL_FULLYLIT = 0x800;
constexpr uint32_t RENDERMATERIAL_ADDBLEND = 0x1000;
constexpr uint32_t RENDERMATERIAL_DETAIL = 0x2000;
constexpr uint32_t RENDERMATERIAL_FRAMES = 0x4000;
constexpr uint32_t RENDERMATERIAL_ANIMATED = 0x8000;
constexpr uint32_t RENDERMATERIAL_PAGEFLIP = 0x10000;
constexpr uint32_t RENDERMATERIAL_GLOW = 0x20000;
constexpr uint32_t RENDERMATERIAL_FLIPPING = 0x40000;
constexpr uint32_t RENDERMATERIAL_FLICKER = 0x80000;
constexpr uint32_t RENDERMATERIAL_GLOWRAMP = 0x100000;
constexpr uint32_t RENDERMATERIAL_SUBBLEND = 0x200000;
constexpr uint32_t RENDERMATERIAL_RELEASED = 0x400000;
constexpr uint32_t RENDERMATERIAL_LOADED = 0x800000;
constexpr uint32_t RENDERMATERIAL_SLIDE = 0x1000000;
constexpr uint32_t RENDERMATERIAL_PASSES = 0x2000000;

// RenderMaterialLayer::source
constexpr uint8_t RENDERMATERIAL_SOURCE_BITMAP = 0;
constexpr uint8_t RENDERMATERIAL_SOURCE_LIGHTMAP = 1;
constexpr uint8_t RENDERMATERIAL_SOURCE_LIGHTADD = 2;

// Pass types (the driver interprets them).
enum : uint32_t {
    RENDERPASS_NONE = 0, RENDERPASS_SKY, RENDERPASS_CLEARBUFFER, RENDERPASS_RGB, RENDERPASS_RGBA,
    RENDERPASS_RGB_TEXALPHA, RENDERPASS_RGBA_TEXALPHA, RENDERPASS_RGB_ADDVERT, RENDERPASS_FULLMODULATE,
    RENDERPASS_FULLBRIGHT, RENDERPASS_RGB_ADD, RENDERPASS_SCREENPOLY, RENDERPASS_RGB_DECAL, RENDERPASS_GLOW,
    RENDERPASS_RGB_MASKED, RENDERPASS_MASKEDWALL, RENDERPASS_MASKEDLIGHTMAP, RENDERPASS_ADDPARTICLE,
    RENDERPASS_SUBPARTICLE, RENDERPASS_BLENDPARTICLE, RENDERPASS_ADDBEAM, RENDERPASS_LIGHTMAPPEDWALL,
    RENDERPASS_LIGHTMAP, RENDERPASS_LIGHTMAPADD, RENDERPASS_MASKEDWALLRGB, RENDERPASS_RGB2SIDED,
    RENDERPASS_FULL_TEXALPHA, RENDERPASS_FULL_TEXALPHA_ADD, RENDERPASS_FULL_ADDCONSTANT, RENDERPASS_LIGHTBLOB,
    RENDERPASS_SHADOW, RENDERPASS_ZONLY, RENDERPASS_ALPHALIGHTMAPPED, RENDERPASS_ADDLIGHTMAPPED,
    RENDERPASS_DETAILMODULATE, RENDERPASS_SOLIDGLOW, RENDERPASS_OUTLINE, RENDERPASS_SATURATE_DECAL,
    RENDERPASS_RGB_MODPLUSDEST, RENDERPASS_FULL_MODPLUSDEST, RENDERPASS_LIGHTMAP_MOD, RENDERPASS_FULL_ADD,
    RENDERPASS_LIGHTVOLUME, RENDERPASS_FULL_SUB,
};

struct RenderMaterialLayer {
    float u, v;              // texture offsets, kept in -1..1
    float scale;             // layer 0: the detail scale
    float uSpeed, vSpeed;    // per second
    uint32_t type, type2, type3;
    uint32_t word;
    uint8_t source;          // RENDERMATERIAL_SOURCE_*
    uint8_t bOwnsBitmap;     // 1: the layer holds a reference to pBitmap (else it shows a frame)
    RenderBitmap* pBitmap;
};

struct RenderMaterial {
    uint32_t flags;
    RenderMaterialLayer aLayers[RENDERMATERIAL_MAX_LAYERS];
    uint8_t numLayers;
    uint8_t numFramesLoaded;
    uint8_t numFrames;
    uint8_t curFrame;
    RenderBitmap** pFrames;
    uint8_t lightMapLayer;
    uint8_t lightAddLayer;
    uint32_t pageFlipMs;
    uint32_t nextFlipMs;     // real time of the next flip
    RenderMaterial* pNextAnimated;
    RenderBitmap* pDetail;
    RenderBitmap* apExtra[2];
    RenderBitmap* pGlow;
    uint32_t glowColor;      // ARGB
    uint8_t flickerStyle;
    uint8_t glowRampStyle;
    uint32_t surfaceSound;
    char name[32];
    uint32_t refCount;
    uint32_t nBytes;
    uint32_t bitmapFlags;    // renderBitmap_Get flags for the material's textures
    RenderBlock* pBlock;     // the shared block it was carved from, or null

    // An empty material (one layer, one reference, no name), counted in the totals.
    RenderMaterial();
    uint32_t Release();
    int LoadTextures();
    int CacheTextures();
    void SetFrame(int frame);
    void PageFlip(uint32_t ms);
    void Flicker(int style);
    void GlowRamp(int style);
    void Slide(int layer, float uSpeed, float vSpeed);
    int InitFromBitmap(const char* name);
    // The bitmap the material shows now: the current frame of a material
    // with frames, else its first layer's (null for none). The game and the
    // driver both draw with this one choice.
    RenderBitmap* CurrentBitmap() const
    {
        if ((flags & RENDERMATERIAL_FRAMES) && pFrames && curFrame < numFramesLoaded && pFrames[curFrame])
            return pFrames[curFrame];
        return numLayers > 0 ? aLayers[0].pBitmap : nullptr;
    }
};

extern uint32_t renderMaterial_bStartup;
extern uint32_t renderMaterial_numMaterials;
extern uint32_t renderMaterial_numBytes;
extern uint32_t renderMaterial_peakBytes;
extern RenderMaterial* renderMaterial_pAnimated;
extern RenderMaterial* renderMaterial_apRing[RENDERMATERIAL_RING_SIZE];
extern uint32_t renderMaterial_ringNext;
extern const char* const renderMaterial_aSurfaceSounds[RENDERMATERIAL_NUM_SOUNDS];

int renderMaterial_Startup();
int renderMaterial_Shutdown();
RenderMaterial* renderMaterial_Get(const char* name, uint32_t bitmapFlags);
RenderMaterial* renderMaterial_Find(const char* name);
// An empty material carved from the carver's blocks (a light map's).
RenderMaterial* renderMaterial_CreateIn(RenderBlockCarver& carver);
// renderMaterial_Get for a material the program needs: when neither the
// material, its bitmap nor the fallback can be read, that is reported as a
// missing data file (and null returned).
RenderMaterial* renderMaterial_GetRequired(const char* name, uint32_t bitmapFlags);
// 0 for a name that is no pass type.
uint32_t renderMaterial_GetTypeIndex(const char* name);
void renderMaterial_UpdateAnimated(float seconds);
