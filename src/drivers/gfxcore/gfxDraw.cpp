// Drawing: screen faces, world faces through the current camera, and the
// sprite, halo, quad, fan and strip lists. A list that names a material
// draws with the texture of its current frame (or first layer) and its
// blending; a screen face draws every layer of its material (gfxMaterial);
// without one either draws in its colours alone.
#include "gfxCore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Render/renderCamera.h"
#include "Render/renderMaterial.h"
#include "Render/renderOptions.h"

namespace {

// A face with more vertices than this is dropped whole, not cut short, since a polygon missing
// some of its corners would have another shape.
constexpr uint32_t GFX_MAX_FACE_VERTS = 4096;
// A longer list is cut to its first 4096 entries and those are still drawn.
constexpr uint32_t GFX_MAX_LIST = 4096;

// Positions arrive already in clip space from screenToClip or gfxDraw_ToClip, so there is no
// matrix here. The w passed on as vDepth is the measure the fog is worked out from. The four
// locations must agree with the attribute pointers set in gfxDraw_Startup.
const char* kFaceVS = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLightUV;
out vec2 vUV;
out vec2 vLightUV;
out vec4 vColor;
out float vDepth;
void main() { gl_Position = aPos; vUV = aUV; vLightUV = aLightUV; vColor = aColor; vDepth = aPos.w; }
)";

// The face program comes in two: masked, for faces whose texels below the
// alpha reference are left out, and solid, for every other face. The solid
// one has no discard, so that a rasterizer may test depth before it shades
// and skip the fragments already hidden (a crowd drawn nearest first). Either
// comes lit too: a wall's first layer and its light map in one pass, the
// product a pass of each leaves (the texels fogged toward the fog's colour,
// the light map toward white, so that a fully fogged wall shows the fog).
const char* kFaceFSBody = R"(
in vec2 vUV;
in vec2 vLightUV;
in vec4 vColor;
in float vDepth;
uniform sampler2D uTex;
uniform sampler2D uLightMap;
uniform float uAlphaRef;
uniform int uFogMode;
uniform vec2 uFog;
uniform vec3 uFogColor;
out vec4 oColor;
void main() {
    vec4 c = texture(uTex, vUV) * vColor;
#ifdef MASKED
    // Masked texels are left out altogether: neither colour nor depth.
    if (c.a < uAlphaRef) discard;
#endif
#ifdef LIT
    vec4 light = texture(uLightMap, vLightUV);
#endif
    if (uFogMode != 0) {
        float f = clamp((vDepth - uFog.x) / max(uFog.y - uFog.x, 0.0001), 0.0, 1.0);
        c.rgb = mix(c.rgb, uFogColor, f);
#ifdef LIT
        light.rgb = mix(light.rgb, vec3(1.0), f);
#endif
    }
#ifdef LIT
    c *= light;
#endif
    oColor = c;
}
)";

// One triangle covers the window and needs no vertex data: vertices 0, 1 and 2 land at (-1,-1),
// (3,-1) and (-1,3), with texture coordinates (0,0), (2,0) and (0,2). The part inside the window
// then spans exactly 0 to 1.
const char* kBlitVS = R"(#version 330 core
out vec2 vUV;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vUV = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The copy to the window looks each level up in the gamma ramp (256 x 1, a
// channel in each of red, green and blue), so that the window shows exactly
// the levels the ramp holds.
const char* kBlitFS = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uTex;
uniform sampler2D uRamp;
out vec4 oColor;
void main() {
    ivec3 i = ivec3(clamp(texture(uTex, vUV).rgb, 0.0, 1.0) * 255.0 + 0.5);
    oColor = vec4(texelFetch(uRamp, ivec2(i.r, 0), 0).r, texelFetch(uRamp, ivec2(i.g, 0), 0).g,
                  texelFetch(uRamp, ivec2(i.b, 0), 0).b, 1.0);
}
)";

// Returns 0 on failure, after printing the driver's log and deleting the shader, so the caller has
// nothing to release.
GLuint compile(GLenum kind, const char* src)
{
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof(log), nullptr, log);
        std::fprintf(stderr, "gfxcore: shader: %s\n", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Both stages are compiled before either is checked, so a fault in each is reported in one run.
// Returns 0 if a stage or the link fails, with nothing left behind.
GLuint link(const char* vs, const char* fs)
{
    GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The linked program keeps what it needs. OpenGL holds a deleted shader until the program it
    // is attached to goes, so deleting them here leaves the program as their last owner.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Float colours come in on a scale of 0 to 255 and may run past it: 127.5 gives 0.5, 300 gives 1
// and -20 gives 0.
float byteToUnit(float v) { return std::clamp(v / 255.0f, 0.0f, 1.0f); }

// Alpha sits in the top byte, then red, green and blue: 0x80FF0000 gives red 1, green and blue 0
// and alpha 128/255, about 0.5.
void setColor(GfxVertex& v, uint32_t argb)
{
    v.r = ((argb >> 16) & 0xFF) / 255.0f;
    v.g = ((argb >> 8) & 0xFF) / 255.0f;
    v.b = (argb & 0xFF) / 255.0f;
    v.a = ((argb >> 24) & 0xFF) / 255.0f;
}

// Unlike the packed form, these four floats run red, green, blue, alpha.
void setColor4(GfxVertex& v, const float* rgba)
{
    v.r = byteToUnit(rgba[0]);
    v.g = byteToUnit(rgba[1]);
    v.b = byteToUnit(rgba[2]);
    v.a = byteToUnit(rgba[3]);
}

// Screen pixels (y downward) of the frame to clip space.
void screenToClip(float x, float y, GfxVertex& v)
{
    // In a frame 640 by 480, pixel (0,0) goes to (-1,1), (320,240) to (0,0) and (640,480) to
    // (1,-1). With w at 1 the divide by w changes nothing.
    v.x = x / static_cast<float>(gfx.width) * 2.0f - 1.0f;
    v.y = 1.0f - y / static_cast<float>(gfx.height) * 2.0f;
    v.z = 0.0f;
    v.w = 1.0f;
}

// Guards the draw calls against NaN and infinity, which would otherwise spread through the whole
// transformed vertex.
bool finite(const float* p, int n)
{
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(p[i])) return false;
    }
    return true;
}


// Working storage shared by the draw functions below and kept between calls to save allocations.
// g_poly holds the one polygon being built and g_tris the triangles gathered for the submit. Each
// user must clear them first, and a function that fills one must not call another that clears it
// halfway.
std::vector<GfxVertex> g_poly, g_tris;

GLuint materialTexture(const RenderMaterial* m) { return gfxTexture_OfMaterial(m); }

// Adds filtering to whatever blending the material asks for. With no material the flags passed in
// come back with the filter bit alone added.
uint32_t materialFlags(const RenderMaterial* m, uint32_t flags) { return gfxDraw_MaterialFlags(m, flags) | RASTER_FACE_FILTER; }

// ---------------------------------------------------------------------------

void Draw_FaceIndexed(uint32_t, const uint16_t*, uint32_t, RasterTextureHandle) {}
// Does nothing, but gfxDraw_Fill still puts it in the table, so a call through that entry has a
// function to land on.
void Draw_ShadowFace(uint32_t, const float*, uint32_t) {}
void Draw_PointList(const RasterListVertex*, uint32_t, uint32_t) {}
// Everything queued is drawn; at the end of a frame as within it.
void Draw_FlushCache(uint32_t) { gfxState_Flush(); }
void Draw_SortedGroups(uint32_t, uint32_t, uint32_t) {}

// Keeps the caller's pointer and copies nothing, so the array must outlive its use as the pool. A
// null pointer empties the pool whatever the count says. Before startup the call is ignored.
void Draw_SetVertexPool(const float* pPositions, uint32_t count)
{
    if (!gfx.bStartup) return;
    gfx.pVertexPool = pPositions;
    gfx.numPoolVertices = pPositions ? count : 0;
}

// The corners are in frame pixels and the face is drawn without the camera. One colour serves
// every corner. Bad input returns before anything is submitted, so a face is drawn whole or not at
// all.
void Draw_ScreenFaceImmediate(uint32_t count, const RasterVertex* pVerts, uint32_t flags, RasterTextureHandle hTexture,
                              uint32_t color)
{
    if (!gfxMain_Ready() || !pVerts || count < 3 || count > GFX_MAX_FACE_VERTS) return;
    g_poly.clear();
    // A face whose coordinates stay inside its bitmap shows it once (an
    // interface quad, a cursor, an icon): filtered or scaled, its edge texels
    // must not take in the far edge's. One whose coordinates run past the
    // bitmap tiles it.
    bool inside = true;
    for (uint32_t i = 0; i < count; ++i) {
        const RasterVertex& s = pVerts[i];
        if (!std::isfinite(s.x) || !std::isfinite(s.y)) return;
        GfxVertex v;
        screenToClip(s.x, s.y, v);
        // Texture rows are stored bottom first; v runs from the top.
        v.u = s.u;
        v.v = 1.0f - s.v;
        // Both ends count as inside, so a quad running exactly from 0 to 1 is clamped. The test
        // uses v before its flip, which makes no difference, as 1 - v stays within 0 to 1 for the
        // same values.
        inside = inside && s.u >= 0.0f && s.u <= 1.0f && s.v >= 0.0f && s.v <= 1.0f;
        setColor(v, color);
        g_poly.push_back(v);
    }
    g_tris.clear();
    gfxDraw_Fan(g_poly, g_tris);
    gfxDraw_Triangles(g_tris.data(), static_cast<uint32_t>(g_tris.size()), gfxTexture_Get(hTexture), flags, false,
                      inside);
    ++gfx.stats.numScreenFaces;
}

// With a material the work goes to gfxMaterial_DrawScreenFace, and the rest of the function serves
// the case without one. A bad rectangle drops the face, while bad texture coordinates or a bad
// matrix are merely treated as not given.
void Draw_ScreenFace(RenderMaterial* pMaterial, const float* pRect, const float* pUVs, uint32_t color,
                     const float* pTexMatrix)
{
    if (!gfxMain_Ready() || !pRect || !finite(pRect, 4)) return;
    if (pMaterial) {
        gfxMaterial_DrawScreenFace(pMaterial, pRect, pUVs && finite(pUVs, 4) ? pUVs : nullptr, color,
                                   pTexMatrix && finite(pTexMatrix, 12) ? pTexMatrix : nullptr);
        ++gfx.stats.numScreenFaces;
        return;
    }
    // The rectangle is two opposite corners, not a corner and a size: {10, 20, 110, 70} is 100
    // pixels wide and 50 high.
    const float x0 = pRect[0], y0 = pRect[1], x1 = pRect[2], y1 = pRect[3];
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (pUVs && finite(pUVs, 4)) u0 = pUVs[0], v0 = pUVs[1], u1 = pUVs[2], v1 = pUVs[3];
    const float uvs[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    g_poly.clear();
    for (int i = 0; i < 4; ++i) {
        GfxVertex v;
        screenToClip(corners[i][0], corners[i][1], v);
        float u = uvs[i][0], t = uvs[i][1];
        // The matrix is applied as a 2D transform, so its z parts are skipped. With m[0] = 2, m[3]
        // = 0 and m[9] = 0.5, a u of 0.25 becomes 2 * 0.25 + 0.5 = 1.
        if (pTexMatrix && finite(pTexMatrix, 12)) {
            const float* m = pTexMatrix;  // x axis, y axis, z axis, position
            float mu = m[0] * u + m[3] * t + m[9];
            float mt = m[1] * u + m[4] * t + m[10];
            u = mu;
            t = mt;
        }
        v.u = u;
        // The flip comes after the matrix, so that the matrix works on coordinates that run from
        // the top.
        v.v = 1.0f - t;
        setColor(v, color);
        g_poly.push_back(v);
    }
    g_tris.clear();
    gfxDraw_Fan(g_poly, g_tris);
    gfxDraw_Triangles(g_tris.data(), static_cast<uint32_t>(g_tris.size()), materialTexture(pMaterial),
                      materialFlags(pMaterial, RASTER_FACE_BLEND), false);
    ++gfx.stats.numScreenFaces;
}

// Positions are packed three floats to a vertex, texture coordinates two and colours four. The
// last two may be null: the coordinates are then 0 and the colour white. The last parameter is
// ignored.
void Draw_Face(uint32_t count, const float* pPositions, uint32_t flags, RasterTextureHandle hTexture, const float* pUVs,
               const float* pColors, uint32_t)
{
    if (!gfxMain_Ready() || !pPositions || count < 3 || count > GFX_MAX_FACE_VERTS) return;
    g_poly.clear();
    for (uint32_t i = 0; i < count; ++i) {
        GfxVertex v;
        // Fails for a missing camera or a coordinate that is not finite, and the whole face is
        // dropped. A point behind the camera does not fail; OpenGL clips the triangle by its w.
        if (!gfxDraw_ToClip(pPositions + i * 3, &v)) return;
        v.u = pUVs ? pUVs[i * 2] : 0.0f;
        v.v = pUVs ? 1.0f - pUVs[i * 2 + 1] : 0.0f;
        if (pColors) setColor4(v, pColors + i * 4);
        else v.r = v.g = v.b = v.a = 1.0f;
        g_poly.push_back(v);
    }
    g_tris.clear();
    gfxDraw_Fan(g_poly, g_tris);
    gfxDraw_Triangles(g_tris.data(), static_cast<uint32_t>(g_tris.size()), gfxTexture_Get(hTexture), flags, true);
    ++gfx.stats.numFaces;
}

// Camera-facing square around a point.
void billboard(const float* pos, float size, float rotation, uint32_t color, std::vector<GfxVertex>& out)
{
    // Read without a check, so callers must have made sure that there is a camera.
    const Matrix34& m = gfx.pCamera->matrix;
    // The angle is in degrees. The camera's x and z axes are turned within their own plane, so the
    // square stays facing the camera: at 90 degrees right becomes the old z axis and up the old x
    // axis reversed.
    float s = std::sin(rotation * 0.017453292f), c = std::cos(rotation * 0.017453292f);
    float right[3] = {m.x.x * c + m.z.x * s, m.x.y * c + m.z.y * s, m.x.z * c + m.z.z * s};
    float up[3] = {m.z.x * c - m.x.x * s, m.z.y * c - m.x.y * s, m.z.z * c - m.x.z * s};
    const float corner[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    // v is written bottom first here, 1 at the upper corners, so it needs none of the flips the
    // other functions make.
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    g_poly.clear();
    for (int i = 0; i < 4; ++i) {
        float w[3];
        // The corners lie at -1 and 1 times the size, so size is half the side: a size of 8 gives
        // a square 16 units across.
        for (int k = 0; k < 3; ++k) w[k] = pos[k] + (right[k] * corner[i][0] + up[k] * corner[i][1]) * size;
        GfxVertex v;
        // Nothing has gone to the output list yet, so a bad sprite is left out and the others in
        // the list are unharmed.
        if (!gfxDraw_ToClip(w, &v)) return;
        v.u = uv[i][0];
        v.v = uv[i][1];
        setColor(v, color);
        g_poly.push_back(v);
    }
    gfxDraw_Fan(g_poly, out);
}

// The sprites are gathered into one triangle list, six vertices each and at most 24576 in all, so
// the material's layers are drawn for the whole list and not sprite by sprite.
void Draw_SpriteList(RenderMaterial* pMaterial, const RasterSprite* pSprites, uint32_t count, uint32_t flags)
{
    if (!gfxMain_Ready() || !gfx.pCamera || !pSprites) return;
    count = std::min(count, GFX_MAX_LIST);
    g_tris.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const RasterSprite& s = pSprites[i];
        float pos[3] = {s.x, s.y, s.z};
        billboard(pos, s.size, s.rotation, s.color, g_tris);
    }
    gfxMaterial_DrawListLayers(pMaterial, g_tris, RASTER_FACE_BLEND | flags);
}

// Blending is fixed: halos add to the picture whatever blend flags the material carries, and the
// caller's flags are ignored. They are tested against depth but write none, so overlapping halos
// do not hide one another.
void Draw_HaloList(RenderMaterial* pMaterial, const RasterHalo* pHalos, uint32_t count, uint32_t)
{
    if (!gfxMain_Ready() || !gfx.pCamera || !pHalos) return;
    count = std::min(count, GFX_MAX_LIST);
    g_tris.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const RasterHalo& h = pHalos[i];
        float pos[3] = {h.x, h.y, h.z};
        billboard(pos, h.size, 0.0f, h.color, g_tris);
    }
    gfxDraw_Triangles(g_tris.data(), static_cast<uint32_t>(g_tris.size()), materialTexture(pMaterial),
                      RASTER_FACE_ADDITIVE | RASTER_FACE_NODEPTHWRITE | RASTER_FACE_FILTER, true);
}

// Returns the number of quads taken from the list after the limit. One left out for a bad corner
// is still counted.
int Draw_QuadList(const RasterQuad* pQuads, uint32_t count, RenderMaterial* pMaterial, uint32_t flags)
{
    if (!gfxMain_Ready() || !gfx.pCamera || !pQuads) return 0;
    count = std::min(count, GFX_MAX_LIST);
    g_tris.clear();
    for (uint32_t i = 0; i < count; ++i) {
        g_poly.clear();
        bool ok = true;
        for (const RasterListVertex& c : pQuads[i].aCorners) {
            GfxVertex v;
            float w[3] = {c.x, c.y, c.z};
            if (!gfxDraw_ToClip(w, &v)) {
                ok = false;
                break;
            }
            v.u = c.u;
            v.v = 1.0f - c.v;
            setColor(v, c.color);
            g_poly.push_back(v);
        }
        // A quad with a bad corner never reaches g_tris, and its partly built polygon is cleared
        // on the next turn.
        if (ok) gfxDraw_Fan(g_poly, g_tris);
    }
    gfxMaterial_DrawListLayers(pMaterial, g_tris, RASTER_FACE_BLEND | flags);
    return static_cast<int>(count);
}

// Each fan is a flat disc drawn as a polygon of 16 corners, which gfxDraw_Fan cuts into 14
// triangles or 42 vertices. The return value counts discs left out as well.
int Draw_FanList(const RasterFan* pFans, uint32_t count, RenderMaterial* pMaterial, uint32_t flags)
{
    if (!gfxMain_Ready() || !gfx.pCamera || !pFans) return 0;
    constexpr int kSegments = 16;
    count = std::min(count, GFX_MAX_LIST);
    g_tris.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const RasterFan& f = pFans[i];
        const float* m = f.matrix;  // x axis, y axis, z axis, position
        g_poly.clear();
        bool ok = true;
        for (int s = 0; s < kSegments && ok; ++s) {
            float a = s * (6.2831853f / kSegments);
            float cx = std::cos(a) * f.size, cy = std::sin(a) * f.size;
            // The disc lies in the plane of the matrix's x and y axes around its position, with
            // f.size as radius if those axes have unit length. The z axis is not needed.
            float w[3] = {m[9] + m[0] * cx + m[3] * cy, m[10] + m[1] * cx + m[4] * cy, m[11] + m[2] * cx + m[5] * cy};
            GfxVertex v;
            ok = gfxDraw_ToClip(w, &v);
            // The texture's inscribed circle is laid on the disc: corner 0 takes (1, 0.5) and
            // corner 4, a quarter turn on, takes (0.5, 1).
            v.u = std::cos(a) * 0.5f + 0.5f;
            v.v = std::sin(a) * 0.5f + 0.5f;
            setColor4(v, f.color);
            g_poly.push_back(v);
        }
        if (ok) gfxDraw_Fan(g_poly, g_tris);
    }
    gfxMaterial_DrawListLayers(pMaterial, g_tris, RASTER_FACE_BLEND | flags);
    return static_cast<int>(count);
}

// Neighbouring pairs share an edge, so count pairs make count - 1 quads: 3 pairs give 2 quads, or
// 12 vertices. The return value is the number of pairs, not of quads.
int Draw_QuadStrip(const RasterStripPair* pPairs, uint32_t count, RenderMaterial* pMaterial, uint32_t flags)
{
    if (!gfxMain_Ready() || !gfx.pCamera || !pPairs || count < 2) return 0;
    count = std::min(count, GFX_MAX_LIST);
    g_tris.clear();
    for (uint32_t i = 0; i + 1 < count; ++i) {
        GfxVertex q[4];
        const RasterStripPair* a = &pPairs[i];
        const RasterStripPair* b = &pPairs[i + 1];
        // The corners go round the quad, not from side to side, or the two triangles below would
        // cross. The three arrays that follow must keep the same order.
        const float* pos[4] = {a->bottom, b->bottom, b->top, a->top};
        const float us[4] = {a->uBottom, b->uBottom, b->uTop, a->uTop};
        const float vs[4] = {a->vBottom, b->vBottom, b->vTop, a->vTop};
        const float* cs[4] = {a->colorBottom, b->colorBottom, b->colorTop, a->colorTop};
        bool ok = true;
        for (int k = 0; k < 4 && ok; ++k) {
            ok = gfxDraw_ToClip(pos[k], &q[k]);
            q[k].u = us[k];
            q[k].v = 1.0f - vs[k];
            setColor4(q[k], cs[k]);
        }
        // Only quads that touch a bad point are left out. A bad pair in the middle costs the two
        // quads that share it, and the strip goes on after the gap.
        if (!ok) continue;
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int k : order) g_tris.push_back(q[k]);
    }
    gfxMaterial_DrawListLayers(pMaterial, g_tris, RASTER_FACE_BLEND | flags);
    return static_cast<int>(count);
}

} // namespace

// Appends to the output without clearing it, which is how the lists gather many shapes. Five
// corners give (0,1,2), (0,2,3) and (0,3,4); fewer than three give nothing. The polygon should be
// convex, as each triangle starts from corner 0. The two vectors must differ, or the loop would
// chase its own growing end.
void gfxDraw_Fan(const std::vector<GfxVertex>& poly, std::vector<GfxVertex>& out)
{
    for (size_t i = 1; i + 1 < poly.size(); ++i) {
        out.push_back(poly[0]);
        out.push_back(poly[i]);
        out.push_back(poly[i + 1]);
    }
}

// Flags are only added, so what the caller asked for stays set. If several blendings end up set,
// gfxDraw_Key decides which one wins.
uint32_t gfxDraw_MaterialFlags(const RenderMaterial* m, uint32_t flags)
{
    if (!m) return flags;
    if (m->flags & RENDERMATERIAL_ADDBLEND) flags |= RASTER_FACE_ADDITIVE;
    if (m->flags & RENDERMATERIAL_SUBBLEND) flags |= RASTER_FACE_SUBTRACT;
    if (m->flags & (RENDERMATERIAL_MASKED | RENDERMATERIAL_TEXALPHA)) flags |= RASTER_FACE_TEXALPHA;
    return flags;
}

// Needs a current OpenGL context. On failure everything made so far is released through
// gfxDraw_Shutdown, so the caller has nothing to undo.
bool gfxDraw_Startup()
{
    bool ok = true;
    // The index is itself the set of GFX_PROGRAM bits, so a program can be picked by combining the
    // bits it needs.
    for (int i = 0; i < 4; ++i) {
        // GLSL wants the version line before anything else, so the defines follow it and the
        // shared body carries no version of its own.
        std::string fs = "#version 330 core\n";
        if (i & GFX_PROGRAM_MASKED) fs += "#define MASKED\n";
        if (i & GFX_PROGRAM_LIT) fs += "#define LIT\n";
        fs += kFaceFSBody;
        GfxFaceProgram& p = gfx.aFacePrograms[i];
        p.id = link(kFaceVS, fs.c_str());
        ok = ok && p.id;
        // Carries on after a failure so that the remaining variants are still compiled and their
        // errors printed.
        if (!p.id) continue;
        p.uAlphaRef = glGetUniformLocation(p.id, "uAlphaRef");
        p.uFogMode = glGetUniformLocation(p.id, "uFogMode");
        p.uFog = glGetUniformLocation(p.id, "uFog");
        p.uFogColor = glGetUniformLocation(p.id, "uFogColor");
        // glUniform1i acts on the program in use. The samplers are bound to their units once here,
        // 0 for the texture and 1 for the light map, and the program remembers them.
        glUseProgram(p.id);
        glUniform1i(glGetUniformLocation(p.id, "uTex"), 0);
        if (i & GFX_PROGRAM_LIT) glUniform1i(glGetUniformLocation(p.id, "uLightMap"), 1);
    }
    gfx.blitProgram = link(kBlitVS, kBlitFS);
    if (!ok || !gfx.blitProgram) {
        gfxDraw_Shutdown();
        return false;
    }
    gfx.uBlitTex = glGetUniformLocation(gfx.blitProgram, "uTex");
    gfx.uBlitRamp = glGetUniformLocation(gfx.blitProgram, "uRamp");

    glGenVertexArrays(1, &gfx.vao);
    glGenBuffers(1, &gfx.vbo);
    glGenBuffers(1, &gfx.ibo);
    glBindVertexArray(gfx.vao);
    // glVertexAttribPointer records the buffer bound at the time of the call, so both the vertex
    // array and this buffer must be bound before the pointers are set.
    glBindBuffer(GL_ARRAY_BUFFER, gfx.vbo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(GfxVertex), reinterpret_cast<void*>(offsetof(GfxVertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GfxVertex), reinterpret_cast<void*>(offsetof(GfxVertex, u)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(GfxVertex), reinterpret_cast<void*>(offsetof(GfxVertex, r)));
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(GfxVertex), reinterpret_cast<void*>(offsetof(GfxVertex, lu)));

    glGenTextures(1, &gfx.rampTex);
    glBindTexture(GL_TEXTURE_2D, gfx.rampTex);
    // The ramp is a table fetched by exact level, so its entries must not be mixed. It has a
    // single level, and without the limit on levels OpenGL could treat the texture as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // The ramp texture has no image yet; this marks it as still to be filled.
    gfx.bRampChanged = true;

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &gfx.whiteTex);
    glBindTexture(GL_TEXTURE_2D, gfx.whiteTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // Lets a later pass over the same surface draw at equal depth. With GL_LESS a second layer
    // would fail against the depth its first layer wrote.
    glDepthFunc(GL_LEQUAL);
    if (!gfxState_Startup()) {
        gfxDraw_Shutdown();
        return false;
    }
    return true;
}

// Also called from a startup that failed halfway, so each name is tested before it is deleted. All
// are set to zero afterwards, so a second call finds none of them to delete again.
void gfxDraw_Shutdown()
{
    gfxState_Shutdown();
    for (GfxFaceProgram& p : gfx.aFacePrograms) {
        if (p.id) glDeleteProgram(p.id);
        p = GfxFaceProgram{};
    }
    if (gfx.blitProgram) glDeleteProgram(gfx.blitProgram);
    if (gfx.vbo) glDeleteBuffers(1, &gfx.vbo);
    if (gfx.ibo) glDeleteBuffers(1, &gfx.ibo);
    if (gfx.vao) glDeleteVertexArrays(1, &gfx.vao);
    if (gfx.whiteTex) glDeleteTextures(1, &gfx.whiteTex);
    if (gfx.rampTex) glDeleteTextures(1, &gfx.rampTex);
    gfx.blitProgram = gfx.vbo = gfx.ibo = gfx.vao = gfx.whiteTex = gfx.rampTex = 0;
}

// Writes x, y, z and w alone; texture coordinates and colour are left to the caller. On false the
// output is untouched.
bool gfxDraw_ToClip(const float* pWorld, GfxVertex* pOut)
{
    if (!gfx.pCamera || !pWorld || !finite(pWorld, 3)) return false;
    // The matrix is stored by columns, with the translation in m[12] to m[15].
    const float* m = gfx.pCamera->combined.m;
    float x = pWorld[0], y = pWorld[1], z = pWorld[2];
    pOut->x = m[0] * x + m[4] * y + m[8] * z + m[12];
    pOut->y = m[1] * x + m[5] * y + m[9] * z + m[13];
    // With w = 10, a depth of 0 becomes z = -10, a depth of 5 becomes 0 and a depth of 10 becomes
    // 10, which spans OpenGL's range.
    float depth = m[2] * x + m[6] * y + m[10] * z + m[14];
    pOut->w = m[3] * x + m[7] * y + m[11] * z + m[15];
    // The projection maps depth to 0..1; OpenGL clips to -w..w.
    pOut->z = 2.0f * depth - pOut->w;
    return true;
}

// Gathers the state a draw depends on: texture, clipping, viewport, depth, blending and fog. The
// values are copied from gfx at this moment, so a later change of camera, clip or fog does not
// alter a key already made.
GfxBatchKey gfxDraw_Key(GLuint texture, uint32_t flags, bool b3D, bool bClampEdges)
{
    GfxBatchKey k;
    // The face program multiplies by a texel in every case, so a draw without a texture is given
    // the white one, which leaves the vertex colours as they are.
    k.texture = texture ? texture : gfx.whiteTex;
    std::memcpy(k.scissor, gfx.clip, sizeof k.scissor);
    const bool world = b3D && gfx.pCamera;
    if (world) {
        const RenderCamera& c = *gfx.pCamera;
        // The projection fills the camera's clip rectangle.
        const GLint x = static_cast<GLint>(std::floor(c.clipCenterX - c.clipHalfWidth));
        const GLint w = static_cast<GLint>(c.clipHalfWidth * 2.0f);
        const GLint top = static_cast<GLint>(std::floor(c.clipCenterY - c.clipHalfHeight));
        const GLint h = static_cast<GLint>(c.clipHalfHeight * 2.0f);
        k.viewport[0] = x;
        // OpenGL measures the viewport from the bottom edge and the camera from the top. In a
        // frame 480 high, a view with top 0 and height 240 starts at 480 - 240 = 240.
        k.viewport[1] = static_cast<GLint>(gfx.height) - (top + h);
        // A view narrower than one pixel still gets a viewport of one, so its size is never zero
        // or negative.
        k.viewport[2] = std::max(w, 1);
        k.viewport[3] = std::max(h, 1);
        k.depthTest = true;
        k.depthWrite = !(flags & RASTER_FACE_NODEPTHWRITE);
    } else {
        // Screen faces use the whole frame, because screenToClip scales by the full width and
        // height. A world draw with no camera set ends up here too.
        k.viewport[2] = static_cast<GLint>(gfx.width);
        k.viewport[3] = static_cast<GLint>(gfx.height);
    }
    // The order decides when several flags are set. The list functions always pass
    // RASTER_FACE_BLEND, so alpha blending must come last, or an additive material in a list would
    // be drawn as plain alpha.
    if (flags & RASTER_FACE_SUBTRACT) k.blend = GFX_BLEND_SUBTRACT;
    else if (flags & RASTER_FACE_ADDITIVE) k.blend = GFX_BLEND_ADD;
    else if (flags & RASTER_FACE_DARKEN) k.blend = GFX_BLEND_DARKEN;
    else if (flags & RASTER_FACE_MODULATE) k.blend = GFX_BLEND_MODULATE;
    else if (flags & RASTER_FACE_BLEND) k.blend = GFX_BLEND_ALPHA;
    k.filter = (flags & RASTER_FACE_FILTER) != 0;
    k.clampEdges = bClampEdges;
    // Takes depthWrite as input, so it must come after the viewport branch that settles it.
    k.alphaRef = gfxDraw_AlphaRef(flags, k.depthWrite);
    // Fog applies to world draws alone and can be turned off by the detail flags. With no options
    // set it stays on.
    const bool fog = world && gfx.fogMode != 0 && !(gfx.pOptions && (gfx.pOptions->detailFlags & RENDER_DETAIL_NOFOG));
    if (fog) {
        k.fogMode = 1;
        k.fog[0] = gfx.fogStart;
        k.fog[1] = gfx.fogEnd;
        std::memcpy(k.fogColor, gfx.fogColor, sizeof k.fogColor);
    }
    return k;
}

// Expects a plain list, three vertices to a triangle, already in clip space. b3D chooses the
// camera's viewport, depth testing and fog; it does not transform anything.
void gfxDraw_Triangles(const GfxVertex* pVerts, uint32_t count, GLuint texture, uint32_t flags, bool b3D,
                       bool bClampEdges)
{
    if (!gfxMain_Ready() || !pVerts || count < 3) return;
    gfxState_Submit(gfxDraw_Key(texture, flags, b3D, bClampEdges), pVerts, count);
}

// The indexed form: corners pick from the vertices, so shared ones are given once. It is always a
// world draw and its texture may repeat.
void gfxDraw_SolidTriangles(const GfxVertex* pVerts, uint32_t numVerts, const uint32_t* pCorners, uint32_t numCorners,
                            GLuint texture, uint32_t flags)
{
    if (!gfxMain_Ready() || !pVerts || !pCorners || numCorners < 3) return;
    gfxState_SubmitSolid(gfxDraw_Key(texture, flags, true, false), pVerts, numVerts, pCorners, numCorners);
}

// Draws texture and light map in one pass. Each vertex must have its second coordinate pair, lu
// onward, filled in, as the light map is looked up with it.
void gfxDraw_LitTriangles(const GfxVertex* pVerts, uint32_t count, GLuint texture, GLuint lightMap, uint32_t flags)
{
    if (!gfxMain_Ready() || !pVerts || count < 3) return;
    GfxBatchKey k = gfxDraw_Key(texture, flags, true, false);
    k.lightMap = lightMap;
    gfxState_Submit(k, pVerts, count);
}

// Fills in the drawing entries of the table and leaves its other members alone. The sorted and
// unsorted indexed faces share one function, and surface groups go straight to
// gfxSurface_DrawGroup.
void gfxDraw_Fill(RasterLib* pLib)
{
    pLib->funcDraw_FaceIndexed = Draw_FaceIndexed;
    pLib->funcDraw_FaceIndexedSort = Draw_FaceIndexed;
    pLib->funcDraw_Face = Draw_Face;
    pLib->funcDraw_SetVertexPool = Draw_SetVertexPool;
    pLib->funcDraw_ScreenFaceImmediate = Draw_ScreenFaceImmediate;
    pLib->funcDraw_FlushCache = Draw_FlushCache;
    pLib->funcDraw_ShadowFace = Draw_ShadowFace;
    pLib->funcDraw_SurfaceGroup = gfxSurface_DrawGroup;
    pLib->funcDraw_SortedGroups = Draw_SortedGroups;
    pLib->funcDraw_SpriteList = Draw_SpriteList;
    pLib->funcDraw_HaloList = Draw_HaloList;
    pLib->funcDraw_PointList = Draw_PointList;
    pLib->funcDraw_QuadList = Draw_QuadList;
    pLib->funcDraw_FanList = Draw_FanList;
    pLib->funcDraw_QuadStrip = Draw_QuadStrip;
    pLib->funcDraw_ScreenFace = Draw_ScreenFace;
}
