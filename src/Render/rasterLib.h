#pragma once
// The raster driver's interface: the one table the driver fills and the records
// it reads in place. Both the game and the driver (libgfxcore.so, the recording
// driver of the tests) include this header, so every record here has one
// layout on both sides; the layouts that other parts of the program also read
// at fixed offsets are pinned below.
//
// The driver is bound through its one export, rlMain_Initialize, which fills a
// RasterLib: the version, then the 46 entries in their fixed order. After
// binding each entry also lives in a global of the same name (funcMain_Startup
// ... funcMode_SetFlags), through which the rest of the program calls it.

#include <cstddef>
#include <cstdint>

struct RenderOptions;
struct RenderCamera;
struct RenderMaterial;
struct RenderModelInstance;
struct GameSurfaceGroup;

constexpr uint32_t RASTERLIB_VERSION = 14;
constexpr uint32_t RASTERLIB_NUM_ENTRIES = 46;

// ---------------------------------------------------------------------------
// The device description the driver returns from funcMain_Startup. The display
// options read it at fixed byte offsets, so it is pinned byte for byte.

constexpr uint32_t RASTER_MAX_MODES = 64;
constexpr uint32_t RASTER_MAX_DEVICES = 4;

constexpr uint8_t RASTER_CAPS_32BIT_TEXTURES = 0x08;
constexpr uint8_t RASTER_CAPS_NO_GAMMA = 0x40;

struct RasterMode
{
    uint16_t height;
    uint16_t width;
    uint8_t depth;       // bits per pixel
    uint8_t reserved[7];
};
static_assert(sizeof(RasterMode) == 12);
static_assert(offsetof(RasterMode, width) == 2 && offsetof(RasterMode, depth) == 4);

struct RasterDevice
{
    char name[128];
    char driverName[132];
    uint32_t totalMemory;                 // bytes
    uint8_t reserved[16];
    RasterMode aModes[RASTER_MAX_MODES];
    uint32_t numModes;
};
static_assert(sizeof(RasterDevice) == 1052);
static_assert(offsetof(RasterDevice, driverName) == 128);
static_assert(offsetof(RasterDevice, totalMemory) == 260);
static_assert(offsetof(RasterDevice, aModes) == 280);
static_assert(offsetof(RasterDevice, numModes) == 1048);

struct RasterDeviceInfo
{
    uint8_t numModes;                     // modes of the active device
    uint8_t reserved0[3];
    RasterMode aModes[RASTER_MAX_MODES];
    uint8_t caps;                         // RASTER_CAPS_*
    uint8_t reserved1[7];
    uint8_t numDevices;
    uint8_t reserved2[3];
    RasterDevice aDevices[RASTER_MAX_DEVICES];
};
static_assert(offsetof(RasterDeviceInfo, aModes) == 4);
static_assert(offsetof(RasterDeviceInfo, caps) == 772);
static_assert(offsetof(RasterDeviceInfo, numDevices) == 780);
static_assert(offsetof(RasterDeviceInfo, aDevices) == 784);
static_assert(sizeof(RasterDeviceInfo) == 784 + RASTER_MAX_DEVICES * 1052);

// ---------------------------------------------------------------------------
// The 80-byte screen vertex of the immediate screen faces: screen pixels with
// y downward, x and y first, u and v at bytes 60 and 64.

struct RasterVertex
{
    float x, y;          // 0, 4: screen pixels
    float z;             // 8: depth 0..1 (0 for screen faces)
    float rhw;           // 12
    float r, g, b, a;    // 16..28: vertex colour 0..255 (unused by screen faces)
    float nx, ny, nz;    // 32..40
    uint32_t color;      // 44: ARGB
    uint32_t specular;   // 48
    float reserved[2];   // 52, 56
    float u, v;          // 60, 64
    float u2, v2;        // 68, 72
    float reserved2;     // 76
};
static_assert(sizeof(RasterVertex) == 80);
static_assert(offsetof(RasterVertex, y) == 4);
static_assert(offsetof(RasterVertex, u) == 60 && offsetof(RasterVertex, v) == 64);

// ---------------------------------------------------------------------------
// The 72-byte light record: one layout in level files, sectors, a thing's
// dynamic light, the world light and here.

constexpr uint32_t RENDER_LIGHT_POINT = 0;
constexpr uint32_t RENDER_LIGHT_SPOT = 1;
constexpr uint32_t RENDER_LIGHT_CONSTANT = 2;
constexpr uint32_t RENDER_LIGHT_INVSQUARE = 3;

struct RenderLight
{
    uint32_t unused0;
    uint32_t type;        // RENDER_LIGHT_*
    uint32_t style;       // light style 0..31, 0 = none
    float color[3];       // red, green, blue; 255 is full
    float intensity;      // working intensity, rewritten by renderMain_AddLight
    float baseIntensity;
    float direction[3];
    float position[3];
    float unused1;
    float coneThreshold;
    float range;
    float falloff;
};
static_assert(sizeof(RenderLight) == 72);
static_assert(offsetof(RenderLight, type) == 4);
static_assert(offsetof(RenderLight, style) == 8);
static_assert(offsetof(RenderLight, color) == 12);
static_assert(offsetof(RenderLight, intensity) == 24);
static_assert(offsetof(RenderLight, baseIntensity) == 28);
static_assert(offsetof(RenderLight, direction) == 32);
static_assert(offsetof(RenderLight, position) == 44);
static_assert(offsetof(RenderLight, coneThreshold) == 60);
static_assert(offsetof(RenderLight, range) == 64);
static_assert(offsetof(RenderLight, falloff) == 68);

// ---------------------------------------------------------------------------
// A texture bitmap as the driver reads it when it makes the texture.

constexpr uint32_t RENDER_BITMAP_RGB565 = 0;
constexpr uint32_t RENDER_BITMAP_ARGB4444 = 1;
constexpr uint32_t RENDER_BITMAP_ARGB1555 = 2;
constexpr uint32_t RENDER_BITMAP_INDEX8 = 3;
constexpr uint32_t RENDER_BITMAP_ALPHA8 = 4;
constexpr uint32_t RENDER_BITMAP_ARGB8888 = 5;
constexpr uint32_t RENDER_BITMAP_XRGB8888 = 6;

constexpr uint32_t RENDER_BITMAP_MAX_MIPS = 4;

struct RenderBlock;

struct RenderBitmap
{
    char name[32];
    uint16_t refCount;
    uint16_t unused;
    uint32_t pixelType;                     // RENDER_BITMAP_*
    uint16_t width, height;
    uint8_t* pPixels;                       // rows bottom first, no padding
    uint32_t hTexture;                      // the driver's handle, 0 until made
    uint32_t flags;
    uint8_t* apMips[RENDER_BITMAP_MAX_MIPS]; // the first is pPixels
    uint32_t numMips;                       // 0: the driver builds its own levels
    uint32_t nBytes;
    RenderBitmap* pNextLive;                // the game's list of bitmaps with pixels
    RenderBitmap* pPrevLive;
    RenderBlock* pBlock;                    // the shared block it was carved from, or null

    // The game's side (renderBitmap); the driver only reads the fields.
    int Load();
    int Precache();
    int Release();
    uint32_t ComputeSize();
    void Blit(int x, int y, int width, int height, const RenderBitmap* pSource, int sx, int sy);
};

// ---------------------------------------------------------------------------
// Lists. Positions are world coordinates; colours are ARGB unless marked.

struct RasterSprite
{
    float x, y, z;
    float size;          // half edge in world units
    uint32_t color;      // ARGB
    float rotation;      // degrees about the view axis
};
static_assert(sizeof(RasterSprite) == 24);

struct RasterHalo
{
    float x, y, z;
    uint32_t color;      // ARGB
    uint8_t flags;
    uint8_t pad[3];
    float size;
};
static_assert(sizeof(RasterHalo) == 24);
static_assert(offsetof(RasterHalo, flags) == 16 && offsetof(RasterHalo, size) == 20);

struct RasterListVertex
{
    float x, y, z;
    float u, v;
    uint32_t color;      // ARGB
};
static_assert(sizeof(RasterListVertex) == 24);

struct RasterQuad
{
    RasterListVertex aCorners[4];
};

// A camera-facing disc: centre and axes from the matrix (x axis, y axis,
// z axis, position, twelve floats), radius, colour as floats 0..255.
struct RasterFan
{
    float matrix[12];
    float size;
    float color[4];      // r, g, b, a
};
static_assert(sizeof(RasterFan) == 68);

struct RasterStripPair
{
    float bottom[3];
    float top[3];
    float uBottom, uTop;  // texture coordinates at each end
    float vBottom, vTop;
    float colorBottom[4]; // r, g, b, a 0..255
    float colorTop[4];
};
static_assert(sizeof(RasterStripPair) == 72);

// ---------------------------------------------------------------------------
// Frame statistics and the locked frame buffer.

struct RasterStats
{
    uint32_t frameNum;
    uint32_t numFaces;        // faces drawn last frame
    uint32_t numScreenFaces;
    uint32_t numTextures;     // textures alive
    uint32_t textureBytes;
    uint32_t numStateChanges;
    uint32_t reserved[10];
};

// Out block of funcMain_LockBuffer: the frame's pixels, top row first.
// 32 bits: bytes blue, green, red, x. 16 bits: 5-6-5 with red on top.
struct RasterLockInfo
{
    void* pPixels;
    uint32_t pitch;           // bytes per row
    uint32_t width, height;
    uint32_t depth;           // 16 or 32
};

// ---------------------------------------------------------------------------
// The table. Entries no caller uses still exist and do nothing.

using RasterTextureHandle = uint32_t;

struct RasterLib
{
    uint32_t version;
    /*  1 */ RasterDeviceInfo* (*funcMain_Startup)(void* hWindow);
    /*  2 */ void (*funcMain_Shutdown)();
    /*  3 */ int (*funcMain_Open)(RenderOptions* pOptions);
    /*  4 */ void (*funcMain_Close)();
    /*  5 */ void (*funcMain_GetStats)(RasterStats* pStats, uint32_t bReset);
    // Clears colour (to the ARGB word) and depth inside the clip rectangle;
    // depth alone when the second word is 1.
    /*  6 */ void (*funcMain_Clear)(uint32_t color, uint32_t word);
    /*  7 */ uint32_t (*funcMain_Swap)(uint32_t word);
    /*  8 */ void (*funcMain_FlushFrames)(uint32_t word);
    // x0, y0 inclusive, x1, y1 exclusive, screen pixels with y downward.
    /*  9 */ void (*funcMain_SetClipRect)(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    /* 10 */ void (*funcMain_SetTextureBuffer)(void* pBuffer);
    /* 11 */ void* (*funcMain_LockBuffer)(RasterLockInfo* pInfo);
    /* 12 */ void (*funcMain_UnlockBuffer)();
    /* 13 */ void (*funcMain_SetGamma)(double red, double green, double blue);
    /* 14 */ int (*funcMain_SetResolution)(uint32_t width, uint32_t height, uint32_t depth);
    /* 15 */ void (*funcMode_SetFog)(uint32_t mode, float start, float end, const float* pColor);
    /* 16 */ void (*funcMode_SetColor)(uint32_t color);
    /* 17 */ int (*funcModel_Draw)(RenderModelInstance* pInstance, RenderModelInstance* pTop, uint32_t flags);
    /* 18 */ void (*funcDraw_FaceIndexed)(uint32_t count, const uint16_t* pIndices, uint32_t flags, RasterTextureHandle hTexture);
    /* 19 */ void (*funcDraw_FaceIndexedSort)(uint32_t count, const uint16_t* pIndices, uint32_t flags, RasterTextureHandle hTexture);
    /* 20 */ void (*funcDraw_Face)(uint32_t count, const float* pPositions, uint32_t flags, RasterTextureHandle hTexture,
                                   const float* pUVs, const float* pColors, uint32_t word);
    /* 21 */ void (*funcDraw_SetVertexPool)(const float* pPositions, uint32_t count);
    /* 22 */ void (*funcDraw_ScreenFaceImmediate)(uint32_t count, const RasterVertex* pVertices, uint32_t flags,
                                                  RasterTextureHandle hTexture, uint32_t color);
    /* 23 */ void (*funcDraw_FlushCache)(uint32_t bEndOfFrame);
    /* 24 */ void (*funcDraw_ShadowFace)(uint32_t count, const float* pPositions, uint32_t color);
    /* 25 */ int (*funcDraw_SurfaceGroup)(GameSurfaceGroup* pGroup, uint32_t flags);
    /* 26 */ void (*funcDraw_SortedGroups)(uint32_t a, uint32_t b, uint32_t c);
    /* 27 */ void (*funcDraw_SpriteList)(RenderMaterial* pMaterial, const RasterSprite* pSprites, uint32_t count, uint32_t flags);
    /* 28 */ void (*funcDraw_HaloList)(RenderMaterial* pMaterial, const RasterHalo* pHalos, uint32_t count, uint32_t flag);
    /* 29 */ void (*funcDraw_PointList)(const RasterListVertex* pPoints, uint32_t count, uint32_t flags);
    /* 30 */ int (*funcDraw_QuadList)(const RasterQuad* pQuads, uint32_t count, RenderMaterial* pMaterial, uint32_t flags);
    /* 31 */ int (*funcDraw_FanList)(const RasterFan* pFans, uint32_t count, RenderMaterial* pMaterial, uint32_t flags);
    /* 32 */ int (*funcDraw_QuadStrip)(const RasterStripPair* pPairs, uint32_t count, RenderMaterial* pMaterial, uint32_t flags);
    // Rectangle x0, y0, x1, y1 in screen pixels; texture coordinates u0, v0,
    // u1, v1; texture matrix of twelve floats (x, y, z axes, position) applied
    // to (u, v, 0) or null for none.
    /* 33 */ void (*funcDraw_ScreenFace)(RenderMaterial* pMaterial, const float* pRect, const float* pUVs, uint32_t color,
                                         const float* pTexMatrix);
    /* 34 */ RasterTextureHandle (*funcTexture_PreCacheMipMap)(RenderBitmap* pBitmap);
    /* 35 */ void (*funcTexture_CacheHandle)(RasterTextureHandle hTexture, uint32_t word);
    /* 36 */ RasterTextureHandle (*funcTexture_RecacheHandle)(RasterTextureHandle hTexture);
    /* 37 */ void (*funcTexture_UncacheMipMap)(RenderBitmap* pBitmap);
    /* 38 */ void (*funcTexture_FlushHandle)(RasterTextureHandle hTexture);
    /* 39 */ void (*funcCamera_SetCurrent)(RenderCamera* pCamera);
    /* 40 */ void (*funcCamera_SetClip)(uint32_t word);
    /* 41 */ void (*funcLight_AddLight)(RenderCamera* pTarget, RenderLight* pLight, uint32_t word);
    /* 42 */ void (*funcLight_NewModel)(RenderModelInstance* pInstance);
    /* 43 */ void (*funcLight_ClearLights)();
    /* 44 */ void (*funcLight_SetAmbient)(const float* pRGB);
    /* 45 */ void (*funcMode_SetMode)(uint32_t mode);
    /* 46 */ void (*funcMode_SetFlags)(uint32_t flags);
};
static_assert(offsetof(RasterLib, funcMain_Startup) == 8);
static_assert(sizeof(RasterLib) == 8 + RASTERLIB_NUM_ENTRIES * sizeof(void*));

// The driver's one export.
using RlMainInitializeFn = void (*)(RasterLib* pLib);
#define RASTERLIB_EXPORT_NAME "rlMain_Initialize"

// Face flags (funcDraw_ScreenFaceImmediate, funcDraw_Face). A face drawn
// with RASTER_FACE_BLEND (or one of the other blends below) is blended by its
// alpha, the colour's alpha times the texture's; without one it covers what
// is there. RASTER_FACE_TEXALPHA makes the texture's alpha a mask: texels too
// faint to show are left out, writing neither colour nor depth.
constexpr uint32_t RASTER_FACE_BLEND = 0x1;
constexpr uint32_t RASTER_FACE_TEXALPHA = 0x2;
constexpr uint32_t RASTER_FACE_NODEPTHWRITE = 0x4;
constexpr uint32_t RASTER_FACE_FILTER = 0x8;       // bilinear filtering
constexpr uint32_t RASTER_FACE_DARKEN = 0x10;      // darkens what is there by the colour (shadows)
constexpr uint32_t RASTER_FACE_ADDITIVE = 0x20;    // adds to what is there
constexpr uint32_t RASTER_FACE_MODULATE = 0x40;    // multiplies what is there by the colour (light maps)
constexpr uint32_t RASTER_FACE_SUBTRACT = 0x80;    // takes the colour away from what is there
