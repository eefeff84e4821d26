/*
 * Declares the renderer's shared state and entry points: the raster driver's functions as globals,
 * the light style table, and calls for start-up, presenting, lights and screen faces. Driver
 * entries are plain function pointers, so callers reach the driver without passing a library
 * object around. Light styles link this header to the materials: each style holds an intensity and
 * an 8-bit level, and the material animation reads the level straight from the table to pick
 * flicker frames and glow colours. Styles are therefore addressed by number, and a number must
 * stay below RENDER_NUM_LIGHTSTYLES.
 */
#pragma once
// The front door of the renderer: binding of the raster driver, start-up and
// shutdown of the render modules, the end of each frame, the assertion
// handler, the render-state word and the 32 light styles.

#include <cstdint>

#include "Render/rasterLib.h"

// A forward declaration is enough here, since the header only passes pointers to bitmaps; code
// that looks inside one includes renderBitmap.h.
struct RenderBitmap;

// Size of the style table and also the limit for style numbers read from material files: 31 is
// accepted, 32 is refused. Materials keep the number in a uint8_t, so the table must not grow past
// 256.
constexpr uint32_t RENDER_NUM_LIGHTSTYLES = 32;

using RenderLightStyleFn = float (*)(uint32_t style, uint32_t time);

// One entry of the style table. The same brightness is held as a float and as a byte, so that code
// building packed colours can use the byte without converting.
struct RenderLightStyle
{
    uint32_t bOn;          // 0: the style reads as 0.0 and level 0
    uint32_t bAnimated;    // updated each frame
    float intensity;       // normally 0..1
    // An intensity of 0.5 gives 127.5 and so level 127. Flickering materials only ask whether this
    // is zero, while glow ramps copy it into red, green and blue.
    uint8_t level;         // intensity x 255, truncated
    // Called with the style number and a time, so one function can serve several styles and still
    // tell them apart.
    RenderLightStyleFn pfnIntensity;
};

extern uint32_t renderMain_bStartup;
extern uint32_t renderMain_bInAssert;
extern void* renderMain_hDll;                 // never unloaded
extern RasterDeviceInfo* renderMain_hDevice;  // what funcMain_Startup returned
extern uint32_t renderMain_frameNum;          // 1 before the first present
extern RasterStats renderMain_stats;
extern uint32_t renderMain_fogColor;          // ARGB
extern uint32_t renderMain_stateFlags;
// Material animation indexes this table directly and takes the number modulo the table size, so a
// stray index cannot read past the end.
extern RenderLightStyle renderMain_aLightStyles[RENDER_NUM_LIGHTSTYLES];

// The driver's entries, one global each after binding.
extern decltype(RasterLib::funcMain_Startup) funcMain_Startup;
// Taking each type from the RasterLib member with decltype keeps the global and the driver's table
// in step: a changed signature there changes here too, and callers that no longer match fail to
// compile.
extern decltype(RasterLib::funcMain_Shutdown) funcMain_Shutdown;
extern decltype(RasterLib::funcMain_Open) funcMain_Open;
extern decltype(RasterLib::funcMain_Close) funcMain_Close;
extern decltype(RasterLib::funcMain_GetStats) funcMain_GetStats;
extern decltype(RasterLib::funcMain_Clear) funcMain_Clear;
extern decltype(RasterLib::funcMain_Swap) funcMain_Swap;
extern decltype(RasterLib::funcMain_FlushFrames) funcMain_FlushFrames;
extern decltype(RasterLib::funcMain_SetClipRect) funcMain_SetClipRect;
extern decltype(RasterLib::funcMain_SetTextureBuffer) funcMain_SetTextureBuffer;
extern decltype(RasterLib::funcMain_LockBuffer) funcMain_LockBuffer;
extern decltype(RasterLib::funcMain_UnlockBuffer) funcMain_UnlockBuffer;
extern decltype(RasterLib::funcMain_SetGamma) funcMain_SetGamma;
extern decltype(RasterLib::funcMain_SetResolution) funcMain_SetResolution;
extern decltype(RasterLib::funcMode_SetFog) funcMode_SetFog;
extern decltype(RasterLib::funcMode_SetColor) funcMode_SetColor;
extern decltype(RasterLib::funcModel_Draw) funcModel_Draw;
extern decltype(RasterLib::funcDraw_FaceIndexed) funcDraw_FaceIndexed;
extern decltype(RasterLib::funcDraw_FaceIndexedSort) funcDraw_FaceIndexedSort;
extern decltype(RasterLib::funcDraw_Face) funcDraw_Face;
extern decltype(RasterLib::funcDraw_SetVertexPool) funcDraw_SetVertexPool;
extern decltype(RasterLib::funcDraw_ScreenFaceImmediate) funcDraw_ScreenFaceImmediate;
extern decltype(RasterLib::funcDraw_FlushCache) funcDraw_FlushCache;
extern decltype(RasterLib::funcDraw_ShadowFace) funcDraw_ShadowFace;
extern decltype(RasterLib::funcDraw_SurfaceGroup) funcDraw_SurfaceGroup;
extern decltype(RasterLib::funcDraw_SortedGroups) funcDraw_SortedGroups;
extern decltype(RasterLib::funcDraw_SpriteList) funcDraw_SpriteList;
extern decltype(RasterLib::funcDraw_HaloList) funcDraw_HaloList;
extern decltype(RasterLib::funcDraw_PointList) funcDraw_PointList;
extern decltype(RasterLib::funcDraw_QuadList) funcDraw_QuadList;
extern decltype(RasterLib::funcDraw_FanList) funcDraw_FanList;
extern decltype(RasterLib::funcDraw_QuadStrip) funcDraw_QuadStrip;
extern decltype(RasterLib::funcDraw_ScreenFace) funcDraw_ScreenFace;
extern decltype(RasterLib::funcTexture_PreCacheMipMap) funcTexture_PreCacheMipMap;
// RenderMaterial::CacheTextures tests this for null before the call, so materials can be cached
// with no driver bound.
extern decltype(RasterLib::funcTexture_CacheHandle) funcTexture_CacheHandle;
extern decltype(RasterLib::funcTexture_RecacheHandle) funcTexture_RecacheHandle;
extern decltype(RasterLib::funcTexture_UncacheMipMap) funcTexture_UncacheMipMap;
extern decltype(RasterLib::funcTexture_FlushHandle) funcTexture_FlushHandle;
extern decltype(RasterLib::funcCamera_SetCurrent) funcCamera_SetCurrent;
extern decltype(RasterLib::funcCamera_SetClip) funcCamera_SetClip;
extern decltype(RasterLib::funcLight_AddLight) funcLight_AddLight;
extern decltype(RasterLib::funcLight_NewModel) funcLight_NewModel;
extern decltype(RasterLib::funcLight_ClearLights) funcLight_ClearLights;
extern decltype(RasterLib::funcLight_SetAmbient) funcLight_SetAmbient;
extern decltype(RasterLib::funcMode_SetMode) funcMode_SetMode;
extern decltype(RasterLib::funcMode_SetFlags) funcMode_SetFlags;

int renderMain_Startup();
int renderMain_Shutdown();
int renderMain_LoadDll(const char* pFileName);
int renderMain_Present(uint32_t swapWord);
void renderMain_Assert(const char* expression, const char* file, int line);

void renderMain_SetStateFlags(uint32_t mask);
void renderMain_ClearStateFlags(uint32_t mask);
void renderMain_ToggleStateFlags(uint32_t mask);

void renderMain_ResetLightStyles();
void renderMain_SetLightStyle(uint32_t style, RenderLightStyleFn pfn, float intensity);
float renderMain_GetLightStyleValue(uint32_t style);
// A style switched off reads as 0 until switched on again; other numbers do nothing.
void renderMain_SwitchLightStyle(uint32_t style, uint32_t bOn);
// Material animation uses whatever levels it finds when it runs, so an update made after
// renderMaterial_UpdateAnimated shows in flicker and glow ramps one pass later.
void renderMain_UpdateLightStyles(uint32_t time);

// Only RenderBitmap is declared in this header; the camera and light types have to come in through
// rasterLib.h.
void renderMain_AddLight(RenderCamera* pTarget, RenderLight* pLight);
void renderMain_ClearLights();
void renderMain_SetAmbient(const float* pRGB);

// points: three floats apart (x, y in screen pixels); uvs: two floats apart.
void renderMain_DrawScreenFace(const float* pPoints, const float* pUVs, uint32_t count, RenderBitmap* pBitmap,
                               uint32_t flags, float alpha);
