#pragma once
// Internal state of the OpenGL raster driver, shared by its modules.
//
// Everything is drawn into an off-screen frame buffer of the screen mode in
// use; a swap copies it to the window (scaled to the window's drawable, with
// the display's gamma applied as a ramp would on the way to the screen) and
// presents it. The frame buffer keeps its contents
// after the swap, so a lock reads back exactly the frame just shown and an
// unlock writes straight into it.
//
// Every entry checks the started and open flags first: after its shutdown
// (an assertion takes the display back and the game draws on) the driver
// does nothing and answers failure where a result is expected.

#include <epoxy/gl.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "Render/rasterLib.h"

struct GfxTexture
{
    GLuint id = 0;
    RenderBitmap* pBitmap = nullptr;
    uint32_t bytes = 0;
    uint16_t width = 0, height = 0;
    uint32_t pixelType = 0xFFFFFFFFu;
    bool bUsed = false;
    bool bDynamic = false;  // re-cached at least once: its level 0 alone is drawn
    bool bOpaque = false;   // every texel fully opaque: an alpha test of it leaves nothing out
};

// One vertex of the driver's batches: clip space, texture, colour 0..1, and
// the light map's coordinates, read by the lit face programs alone.
struct GfxVertex
{
    float x, y, z, w;
    float u, v;
    float r, g, b, a;
    float lu = 0.0f, lv = 0.0f;
};

constexpr uint32_t GFX_MAX_LIGHTS = 64;

// A program that draws faces: masked (texels below the alpha reference left
// out) or solid (no alpha test, so that depth may be tested before shading),
// each plain or lit (a light map on texture unit 1, at the vertices' second
// coordinates, multiplied into the texels in the same pass).
constexpr int GFX_PROGRAM_MASKED = 1;
constexpr int GFX_PROGRAM_LIT = 2;
struct GfxFaceProgram
{
    GLuint id = 0;
    GLint uAlphaRef = -1, uFogMode = -1, uFog = -1, uFogColor = -1;
};

struct GfxState
{
    bool bStartup = false;
    bool bOpen = false;
    void* pWindow = nullptr;   // SDL_Window*
    void* pContext = nullptr;  // SDL_GLContext
    RenderOptions* pOptions = nullptr;
    RasterDeviceInfo device = {};
    uint32_t frameNum = 1;

    uint32_t width = 0, height = 0, depth = 16;
    GLuint fbo = 0, colorTex = 0, depthRb = 0;

    GLuint vao = 0, vbo = 0, ibo = 0;  // ibo: the corners of triangles that share vertices
    // The face programs, by GFX_PROGRAM_MASKED and GFX_PROGRAM_LIT.
    GfxFaceProgram aFacePrograms[4];
    GLuint blitProgram = 0;
    GLint uBlitTex = -1, uBlitRamp = -1;
    GLuint whiteTex = 0;
    GLuint rampTex = 0;  // the gamma ramp the copy to the window looks levels up in

    // The display's gamma: the frame keeps the levels drawn (a lock reads
    // them as drawn), the window shows each level c of a channel of gamma
    // G as min(255, trunc(255 x (c / 255)^(1 / G))).
    float gamma[3] = {1.0f, 1.0f, 1.0f};
    bool bRampChanged = true;
    int32_t clip[4] = {0, 0, 0, 0};  // x0, y0, x1, y1 (the ends exclusive)

    uint32_t fogMode = 0;
    float fogStart = 0.0f, fogEnd = 0.0f, fogColor[3] = {0, 0, 0};
    uint32_t stateFlags = 0;

    RenderCamera* pCamera = nullptr;  // read in place at every draw

    const float* pVertexPool = nullptr;
    uint32_t numPoolVertices = 0;
    std::vector<RenderLight> aLights;
    float ambient[3] = {0, 0, 0};

    std::vector<GfxTexture> aTextures;  // handle = index + 1
    std::vector<uint8_t> lockBuffer;
    std::vector<uint8_t> frameRows;  // read-back rows, bottom first; kept across frames
    bool bLocked = false;

    RasterStats stats = {};
    // Moves whenever something is queued to be drawn in its order (blended,
    // masked, flat, or not writing depth: anything but the opaque faces held
    // back by texture), at every clear and swap, when the frame is written
    // through a lock, and when a texture takes new texels.
    uint32_t orderedEpoch = 0;
};

extern GfxState gfx;

// Faces drawn with any of these combine with what is there; others cover it.
constexpr uint32_t GFX_BLENDING_FLAGS =
    RASTER_FACE_BLEND | RASTER_FACE_ADDITIVE | RASTER_FACE_DARKEN | RASTER_FACE_MODULATE | RASTER_FACE_SUBTRACT;

// The alpha below which a face's texels are left out (no colour, no depth):
// a masked face that covers keeps the texels at least half opaque. A blended
// face loses only its faint texels, and only where it writes depth, so that
// its holes let through what is drawn behind it later; drawn without depth
// it keeps them all. Without RASTER_FACE_TEXALPHA nothing is left out.
inline float gfxDraw_AlphaRef(uint32_t flags, bool bDepthWrite)
{
    if (!(flags & RASTER_FACE_TEXALPHA)) return 0.0f;
    if (!(flags & GFX_BLENDING_FLAGS)) return 0.5f;
    return bDepthWrite ? 0.25f : 0.0f;
}

// gfxState: shadowed OpenGL state and the batches of triangles drawn under
// one state. Anything that reads or writes the frame or a texture, or sets
// OpenGL state outside this layer, flushes first (and invalidates after).
constexpr uint8_t GFX_BLEND_NONE = 0;
constexpr uint8_t GFX_BLEND_ALPHA = 1;
constexpr uint8_t GFX_BLEND_ADD = 2;
constexpr uint8_t GFX_BLEND_DARKEN = 3;
constexpr uint8_t GFX_BLEND_MODULATE = 4;
constexpr uint8_t GFX_BLEND_SUBTRACT = 5;

struct GfxBatchKey {
    GLuint texture = 0;
    GLuint lightMap = 0;  // multiplied into the texels in the same pass (unit 1); 0 for none
    uint8_t blend = GFX_BLEND_NONE;
    bool depthTest = false, depthWrite = false, filter = false;
    bool clampEdges = false;  // texture coordinates stop at the edges instead of repeating
    float alphaRef = 0.0f;
    int32_t viewport[4] = {0, 0, 0, 0};  // OpenGL's: x, y from the bottom, width, height
    int32_t scissor[4] = {0, 0, 0, 0};   // the clip rectangle: x0, y0, x1, y1, y downward
    int fogMode = 0;
    float fog[2] = {0, 0};
    float fogColor[3] = {0, 0, 0};
    bool operator==(const GfxBatchKey& o) const;
};

bool gfxState_Startup();  // after the programs and the vertex buffer exist
void gfxState_Shutdown();
void gfxState_Invalidate();
void gfxState_Submit(const GfxBatchKey& key, const GfxVertex* pVerts, uint32_t count);
// The same for triangles whose corners index the vertices given, three
// corners a triangle. A list whose corners are not whole triangles, or name a
// vertex past those given, is left out whole.
void gfxState_SubmitIndexed(const GfxBatchKey& key, const GfxVertex* pVerts, uint32_t numVerts,
                            const uint32_t* pCorners, uint32_t numCorners);
// The same for triangles that may be drawn in any order among others like them
// (opaque, depth written, no alpha test; anything else is queued in order):
// held back by key while nothing else comes, then drawn one key after another.
void gfxState_SubmitSolid(const GfxBatchKey& key, const GfxVertex* pVerts, uint32_t numVerts,
                          const uint32_t* pCorners, uint32_t numCorners);
void gfxState_Flush();
// The texture of the triangles queued and not yet drawn; 0 with none queued.
GLuint gfxState_PendingTexture();
void gfxState_BindFramebuffer(GLuint fbo);
void gfxState_BindTexture(GLuint texture);  // on unit 0
void gfxState_Viewport(GLint x, GLint y, GLint w, GLint h);
void gfxState_Scissor(const int32_t* clip);  // x0, y0, x1, y1 of the frame, y downward
void gfxState_DepthMask(bool on);

// gfxDraw
bool gfxDraw_Startup();
// Triangles of a convex polygon given as a fan, appended to out.
void gfxDraw_Fan(const std::vector<GfxVertex>& poly, std::vector<GfxVertex>& out);
// A material's own blending and masking added to a face's flags.
uint32_t gfxDraw_MaterialFlags(const RenderMaterial* pMaterial, uint32_t flags);
void gfxDraw_Shutdown();
void gfxDraw_Triangles(const GfxVertex* pVerts, uint32_t count, GLuint texture, uint32_t flags, bool b3D,
                       bool bClampEdges = false);
// World triangles, three corners each into the vertices, that may be drawn
// in any order among others like them (gfxState_SubmitSolid) where their
// flags make them opaque, depth written and not masked; queued in order
// otherwise.
void gfxDraw_SolidTriangles(const GfxVertex* pVerts, uint32_t numVerts, const uint32_t* pCorners, uint32_t numCorners,
                            GLuint texture, uint32_t flags);
// The state triangles drawn with these flags and texture go to OpenGL under
// (3D: through the current camera, into its clip rectangle).
GfxBatchKey gfxDraw_Key(GLuint texture, uint32_t flags, bool b3D, bool bClampEdges = false);
// World triangles of a texture with a light map multiplied into it in the one
// pass (at the vertices' light-map coordinates, filtered, repeating), fog
// laid on as a pass of each leaves it: the texels fade to the fog's colour,
// the light map to white. The flags must not blend.
void gfxDraw_LitTriangles(const GfxVertex* pVerts, uint32_t count, GLuint texture, GLuint lightMap, uint32_t flags);
// World point to clip space through the current camera; false without one.
bool gfxDraw_ToClip(const float* pWorld, GfxVertex* pOut);
void gfxDraw_Fill(RasterLib* pLib);

// gfxSurface
int gfxSurface_DrawGroup(GameSurfaceGroup* pGroup, uint32_t mode);
// gfxWorld: the group's light blobs of this frame and its decals.
void gfxWorld_DrawGroupEffects(GameSurfaceGroup* pGroup);

// gfxTexture
void gfxTexture_Startup();  // a new start-up: earlier handles name nothing
GLuint gfxTexture_Get(RasterTextureHandle h);
void gfxTexture_Delete(GLuint id);  // after whatever queued drew with it
// The texture of a bitmap, or of what a material shows now; made on first
// use (and again after a restart). 0 for none.
GLuint gfxTexture_OfBitmap(RenderBitmap* pBitmap);
GLuint gfxTexture_OfMaterial(const RenderMaterial* pMaterial);
// Whether every texel of what the material shows now is fully opaque (false
// without a texture).
bool gfxTexture_MaterialOpaque(const RenderMaterial* pMaterial);
void gfxTexture_ReleaseAll();
void gfxTexture_Fill(RasterLib* pLib);

// gfxMaterial: every layer of a material over a screen rectangle (x0, y0,
// x1, y1) with texture coordinates u0, v0, u1, v1 (null: 0..1) and an
// optional texture matrix of twelve floats.
void gfxMaterial_DrawScreenFace(const RenderMaterial* pMaterial, const float* pRect, const float* pUVs, uint32_t color,
                                const float* pTexMatrix);
// World triangles of a list (sprites, quads, fans, strips) drawn once per
// layer of the material, each layer with its texture, offsets and the blend
// of its particle pass; without a material once, untextured, with the flags.
void gfxMaterial_DrawListLayers(const RenderMaterial* pMaterial, const std::vector<GfxVertex>& tris, uint32_t flags);
// Shifts triangles' texture coordinates by the slide offsets of the
// material's first layer (nothing without a material or a slide).
void gfxMaterial_SlideFirstLayer(const RenderMaterial* pMaterial, GfxVertex* pVerts, uint32_t count);
// How a layer's pass type combines with what is already drawn; 0 for a pass
// that draws no colour. A layer without a type blends.
uint32_t gfxMaterial_PassFlags(uint32_t type);
bool gfxMaterial_IsGlowPass(uint32_t type);
// The brightness (0..1) a glow ramp's light style gives a glowing layer of
// the material now; 1 for any other layer or material.
float gfxMaterial_GlowLevel(const RenderMaterial* pMaterial, uint32_t layer);
// Draws over 3D triangles already drawn with the material's first layer its
// other layers, each with its bitmap, slide and the blend of its pass type; a
// layer that names a light map is handed to lightLayer (its index, and
// whether it adds) for whoever has light maps to draw.
void gfxMaterial_DrawUpperLayers(const RenderMaterial* pMaterial, const GfxVertex* pTris, uint32_t count,
                                 const std::function<void(uint32_t, bool)>& lightLayer);
// Adds the material's glow bitmap (flag "glow") over the triangles at the
// glow colour, or at the glow ramp's level.
void gfxMaterial_DrawGlowBitmap(const RenderMaterial* pMaterial, const GfxVertex* pTris, uint32_t count);
// Whether either of the two above may draw anything for the material.
bool gfxMaterial_HasOverlays(const RenderMaterial* pMaterial);
// Scales triangles' colours by the glow level of the material's first layer.
void gfxMaterial_GlowFirstLayer(const RenderMaterial* pMaterial, GfxVertex* pVerts, uint32_t count);
// Every layer of a material over 3D triangles laid on what is drawn (decals,
// light blobs): its first layer (current frame, slide, glow level) with the
// given flags, the layers above it by their pass types, then its glow bitmap.
// A layer naming a light map draws nothing: these have none. The triangles'
// texture coordinates are moved by the first layer's slide.
void gfxMaterial_DrawOverlay(const RenderMaterial* pMaterial, std::vector<GfxVertex>& tris, uint32_t firstFlags);

// gfxModel: a model instance through its bone states (funcModel_Draw).
int gfxModel_Draw(RenderModelInstance* pInstance, RenderModelInstance* pTop, uint32_t flags);
// Forgets the instances drawn lately: the frame was cleared, or (bFree) the
// driver stops and the memory they took goes too.
void gfxModel_ForgetDrawn(bool bFree = false);

// gfxMain
// A level (0..255) of one channel as the window shows it at a gamma.
uint8_t gfxMain_GammaLevel(uint8_t c, float gamma);
bool gfxMain_Ready();  // started and open, with a frame buffer
