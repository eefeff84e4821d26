// Materials drawn as screen faces: every layer of the material in turn, each
// with its own texture, texture offsets (slides) and a blend chosen from its
// pass type. Light-map layers have no light map on the screen and are left out.
// World surfaces and model meshes draw their material's first layer
// themselves, then the layers above it and the glow bitmap through here;
// decals and light blobs, which have no light maps of their own, draw all of
// it through here in one call.
#include "gfxCore.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Render/renderMaterial.h"

uint32_t gfxMaterial_PassFlags(uint32_t type)
{
    switch (type) {
    case RENDERPASS_CLEARBUFFER:
    case RENDERPASS_ZONLY:
    case RENDERPASS_SHADOW:
        return 0;
    case RENDERPASS_RGB_ADD:
    case RENDERPASS_GLOW:
    case RENDERPASS_ADDPARTICLE:
    case RENDERPASS_ADDBEAM:
    case RENDERPASS_LIGHTMAPADD:
    case RENDERPASS_FULL_TEXALPHA_ADD:
    case RENDERPASS_FULL_ADDCONSTANT:
    case RENDERPASS_ADDLIGHTMAPPED:
    case RENDERPASS_SOLIDGLOW:
    case RENDERPASS_FULL_ADD:
        return RASTER_FACE_BLEND | RASTER_FACE_FILTER | RASTER_FACE_ADDITIVE;
    case RENDERPASS_SUBPARTICLE:
    case RENDERPASS_FULL_SUB:
        return RASTER_FACE_BLEND | RASTER_FACE_FILTER | RASTER_FACE_SUBTRACT;
    case RENDERPASS_FULLMODULATE:
    case RENDERPASS_LIGHTMAP:
    case RENDERPASS_DETAILMODULATE:
    case RENDERPASS_LIGHTMAP_MOD:
        return RASTER_FACE_BLEND | RASTER_FACE_FILTER | RASTER_FACE_DARKEN;
    default:
        return RASTER_FACE_BLEND | RASTER_FACE_FILTER | RASTER_FACE_TEXALPHA;
    }
}

bool gfxMaterial_IsGlowPass(uint32_t type) { return type == RENDERPASS_GLOW || type == RENDERPASS_SOLIDGLOW; }

namespace {

void gfxMaterial_Corner(float x, float y, float u, float v, uint32_t argb, GfxVertex& out)
{
    out.x = x / static_cast<float>(gfx.width) * 2.0f - 1.0f;
    out.y = 1.0f - y / static_cast<float>(gfx.height) * 2.0f;
    out.z = 0.0f;
    out.w = 1.0f;
    out.u = u;
    out.v = 1.0f - v;  // texture rows are stored bottom first; v runs from the top
    out.r = ((argb >> 16) & 0xFF) / 255.0f;
    out.g = ((argb >> 8) & 0xFF) / 255.0f;
    out.b = (argb & 0xFF) / 255.0f;
    out.a = ((argb >> 24) & 0xFF) / 255.0f;
}

}  // namespace

void gfxMaterial_DrawScreenFace(const RenderMaterial* m, const float* pRect, const float* pUVs, uint32_t color,
                                const float* pTexMatrix)
{
    if (!m || !pRect) return;
    const float u0 = pUVs ? pUVs[0] : 0.0f, v0 = pUVs ? pUVs[1] : 0.0f;
    const float u1 = pUVs ? pUVs[2] : 1.0f, v1 = pUVs ? pUVs[3] : 1.0f;
    const float corners[4][4] = {
        {pRect[0], pRect[1], u0, v0}, {pRect[2], pRect[1], u1, v0}, {pRect[2], pRect[3], u1, v1}, {pRect[0], pRect[3], u0, v1}};
    const uint32_t numLayers = m->numLayers < RENDERMATERIAL_MAX_LAYERS ? m->numLayers : RENDERMATERIAL_MAX_LAYERS;
    for (uint32_t i = 0; i < numLayers; ++i) {
        const RenderMaterialLayer& layer = m->aLayers[i];
        if (layer.source != RENDERMATERIAL_SOURCE_BITMAP) continue;
        uint32_t flags = gfxMaterial_PassFlags(layer.type);
        if (!flags) continue;
        GLuint texture = gfxTexture_OfBitmap(layer.pBitmap);
        uint32_t argb = color;
        if ((m->flags & RENDERMATERIAL_GLOWRAMP) && gfxMaterial_IsGlowPass(layer.type)) {
            // The glow ramp's grey level scales the layer's colour.
            uint32_t level = m->glowColor & 0xFF;
            uint32_t r = ((argb >> 16) & 0xFF) * level / 255, g = ((argb >> 8) & 0xFF) * level / 255;
            uint32_t b = (argb & 0xFF) * level / 255;
            argb = (argb & 0xFF000000u) | (r << 16) | (g << 8) | b;
        }
        GfxVertex quad[4];
        for (int c = 0; c < 4; ++c) {
            float u = corners[c][2], v = corners[c][3];
            if (pTexMatrix) {
                const float* t = pTexMatrix;  // x axis, y axis, z axis, position
                float tu = t[0] * u + t[3] * v + t[9];
                float tv = t[1] * u + t[4] * v + t[10];
                u = tu;
                v = tv;
            }
            u += std::isfinite(layer.u) ? layer.u : 0.0f;
            v += std::isfinite(layer.v) ? layer.v : 0.0f;
            gfxMaterial_Corner(corners[c][0], corners[c][1], u, v, argb, quad[c]);
        }
        const GfxVertex tris[6] = {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]};
        gfxDraw_Triangles(tris, 6, texture, flags, false);
    }
}

void gfxMaterial_DrawListLayers(const RenderMaterial* m, const std::vector<GfxVertex>& tris, uint32_t flags)
{
    const uint32_t count = static_cast<uint32_t>(tris.size());
    if (!count) return;
    if (!m) {
        gfxDraw_Triangles(tris.data(), count, 0, flags | RASTER_FACE_FILTER, true);
        return;
    }
    static std::vector<GfxVertex> shifted;
    const uint32_t numLayers = m->numLayers < RENDERMATERIAL_MAX_LAYERS ? m->numLayers : RENDERMATERIAL_MAX_LAYERS;
    for (uint32_t i = 0; i < numLayers; ++i) {
        const RenderMaterialLayer& layer = m->aLayers[i];
        if (layer.source != RENDERMATERIAL_SOURCE_BITMAP) continue;
        // A list draws with the particle pass of the layer where it has one.
        const uint32_t pass = layer.type3 ? layer.type3 : layer.type;
        uint32_t passFlags = gfxMaterial_PassFlags(pass);
        if (!passFlags) continue;
        passFlags |= flags & RASTER_FACE_NODEPTHWRITE;
        // The first layer shows the current frame of a material with frames.
        GLuint texture = i == 0 ? gfxTexture_OfMaterial(m) : gfxTexture_OfBitmap(layer.pBitmap);
        const float du = std::isfinite(layer.u) ? layer.u : 0.0f, dv = std::isfinite(layer.v) ? layer.v : 0.0f;
        const float glow = gfxMaterial_GlowLevel(m, i);
        if (du == 0.0f && dv == 0.0f && glow == 1.0f) {
            gfxDraw_Triangles(tris.data(), count, texture, passFlags, true);
            continue;
        }
        shifted = tris;
        for (GfxVertex& v : shifted) {
            v.u += du;
            v.v -= dv;  // v is stored from the top
            v.r *= glow, v.g *= glow, v.b *= glow;
        }
        gfxDraw_Triangles(shifted.data(), count, texture, passFlags, true);
    }
}

void gfxMaterial_SlideFirstLayer(const RenderMaterial* m, GfxVertex* pVerts, uint32_t count)
{
    if (!m || !pVerts) return;
    const RenderMaterialLayer& layer = m->aLayers[0];
    const float du = std::isfinite(layer.u) ? layer.u : 0.0f, dv = std::isfinite(layer.v) ? layer.v : 0.0f;
    if (du == 0.0f && dv == 0.0f) return;
    for (uint32_t i = 0; i < count; ++i) {
        pVerts[i].u += du;
        pVerts[i].v -= dv;  // v is stored from the top
    }
}

float gfxMaterial_GlowLevel(const RenderMaterial* m, uint32_t i)
{
    if (!m || !(m->flags & RENDERMATERIAL_GLOWRAMP) || i >= RENDERMATERIAL_MAX_LAYERS) return 1.0f;
    if (!gfxMaterial_IsGlowPass(m->aLayers[i].type)) return 1.0f;
    return static_cast<float>(m->glowColor & 0xFF) / 255.0f;
}

void gfxMaterial_GlowFirstLayer(const RenderMaterial* m, GfxVertex* pVerts, uint32_t count)
{
    if (!pVerts) return;
    const float glow = gfxMaterial_GlowLevel(m, 0);
    if (glow == 1.0f) return;
    for (uint32_t i = 0; i < count; ++i) pVerts[i].r *= glow, pVerts[i].g *= glow, pVerts[i].b *= glow;
}

namespace {
std::vector<GfxVertex> g_layerTris;

// The triangles again, moved by a layer's slide and tinted.
void LayerTriangles(const GfxVertex* pTris, uint32_t count, float du, float dv, float r, float g, float b)
{
    g_layerTris.assign(pTris, pTris + count);
    for (GfxVertex& v : g_layerTris) {
        v.u += du;
        v.v -= dv;  // v is stored from the top
        v.r *= r, v.g *= g, v.b *= b;
    }
}
}  // namespace

void gfxMaterial_DrawUpperLayers(const RenderMaterial* m, const GfxVertex* pTris, uint32_t count,
                                 const std::function<void(uint32_t, bool)>& lightLayer)
{
    if (!m || !pTris || !count) return;
    const uint32_t numLayers = m->numLayers < RENDERMATERIAL_MAX_LAYERS ? m->numLayers : RENDERMATERIAL_MAX_LAYERS;
    const RenderMaterialLayer& first = m->aLayers[0];
    const float du0 = std::isfinite(first.u) ? first.u : 0.0f, dv0 = std::isfinite(first.v) ? first.v : 0.0f;
    for (uint32_t i = 1; i < numLayers; ++i) {
        const RenderMaterialLayer& layer = m->aLayers[i];
        if (layer.source == RENDERMATERIAL_SOURCE_LIGHTMAP || layer.source == RENDERMATERIAL_SOURCE_LIGHTADD) {
            if (lightLayer) lightLayer(i, layer.source == RENDERMATERIAL_SOURCE_LIGHTADD);
            continue;
        }
        const uint32_t passFlags = gfxMaterial_PassFlags(layer.type);
        const GLuint tex = gfxTexture_OfBitmap(layer.pBitmap);
        if (!passFlags || !tex) continue;
        // The triangles carry the first layer's slide: a layer slides by its
        // own offsets instead.
        const float du = (std::isfinite(layer.u) ? layer.u : 0.0f) - du0;
        const float dv = (std::isfinite(layer.v) ? layer.v : 0.0f) - dv0;
        const float glow = gfxMaterial_GlowLevel(m, i);
        LayerTriangles(pTris, count, du, dv, glow, glow, glow);
        gfxDraw_Triangles(g_layerTris.data(), count, tex, passFlags | RASTER_FACE_NODEPTHWRITE, true);
    }
}

bool gfxMaterial_HasOverlays(const RenderMaterial* m)
{
    return m && (m->numLayers > 1 || ((m->flags & RENDERMATERIAL_GLOW) && m->pGlow));
}

void gfxMaterial_DrawGlowBitmap(const RenderMaterial* m, const GfxVertex* pTris, uint32_t count)
{
    if (!m || !pTris || !count || !(m->flags & RENDERMATERIAL_GLOW) || !m->pGlow) return;
    const GLuint tex = gfxTexture_OfBitmap(m->pGlow);
    if (!tex) return;
    const uint32_t c = m->glowColor;
    float r = ((c >> 16) & 0xFF) / 255.0f, g = ((c >> 8) & 0xFF) / 255.0f, b = (c & 0xFF) / 255.0f;
    if (m->flags & RENDERMATERIAL_GLOWRAMP) r = g = b = (c & 0xFF) / 255.0f;
    if (r <= 0.0f && g <= 0.0f && b <= 0.0f) return;
    // The glow lies where the first layer's texels lie, slide and all, over
    // the lighting: it shows as bright in the dark.
    LayerTriangles(pTris, count, 0.0f, 0.0f, r, g, b);
    float fog[3];
    std::memcpy(fog, gfx.fogColor, sizeof fog);
    // What is added fades to nothing in the fog, not to the fog's colour.
    gfx.fogColor[0] = gfx.fogColor[1] = gfx.fogColor[2] = 0.0f;
    gfxDraw_Triangles(g_layerTris.data(), count, tex,
                      RASTER_FACE_BLEND | RASTER_FACE_ADDITIVE | RASTER_FACE_FILTER | RASTER_FACE_NODEPTHWRITE, true);
    std::memcpy(gfx.fogColor, fog, sizeof fog);
}

void gfxMaterial_DrawOverlay(const RenderMaterial* m, std::vector<GfxVertex>& tris, uint32_t firstFlags)
{
    const uint32_t count = static_cast<uint32_t>(tris.size());
    if (!count) return;
    gfxMaterial_SlideFirstLayer(m, tris.data(), count);
    gfxMaterial_GlowFirstLayer(m, tris.data(), count);
    gfxDraw_Triangles(tris.data(), count, gfxTexture_OfMaterial(m), firstFlags, true);
    if (!m) return;
    gfxMaterial_DrawUpperLayers(m, tris.data(), count, nullptr);
    gfxMaterial_DrawGlowBitmap(m, tris.data(), count);
}
