// Surface groups: the polygons of one group of a sector, with every layer of
// the group's material, the group's light maps and the material's glow.
//
// Positions come from the vertex pool the caller set for the sector (else
// the sector's own vertices); texture and light-map coordinates from each
// vertex record's drawing data (f32 u, v, lu, lv). A group is drawn in
// passes at the same depth: the material's first layer (its current frame),
// then the group's light maps, the first multiplied over the texels and any
// further one added to them as more light (where the first layer covers what
// is behind it, it and the first light map are drawn in one pass that
// multiplies them); then the material's other layers,
// each with its own bitmap, slide and the blend of its pass type (a layer
// that names the light map draws the group's light map of its index there,
// and the light maps are then drawn only where the material names them);
// then the material's glow bitmap, added over all of it at the glow's
// colour, so that it shows also where the light map is dark. Modes: 0
// opaque (a masked material's holes left out); 0x20 see-through (blended by
// the texture's alpha, its holes left out); 0xC0 a mirror's own surface laid
// over its reflection at half strength. Every surface drawn is stamped with
// the frame number.
#include "gfxCore.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Render/renderWorld.h"
#include "Render/renderMaterial.h"

namespace {

constexpr uint32_t MODE_SEETHROUGH = 0x20;
constexpr uint32_t MODE_MIRROR = 0xC0;

std::vector<GfxVertex> g_texels, g_light, g_poly;
bool g_bLightMade = false;  // g_light holds the group's light-map triangles

float Read(const GameSectorVert& r, int index)
{
    float f;
    std::memcpy(&f, r.aData + 4 * index, sizeof f);
    return std::isfinite(f) ? f : 0.0f;
}

// The texture of the group's light map of one layer; 0 for none.
GLuint LightMapTexture(const GameSurfaceGroup* pGroup, uint32_t index)
{
    if (index >= pGroup->numLayers || index >= SECTOR_MAX_LAYERS) return 0;
    const RenderMaterial* lightMap = pGroup->layers[index].pLightMap;
    return lightMap && lightMap->numLayers ? gfxTexture_OfBitmap(lightMap->aLayers[0].pBitmap) : 0;
}

// The light-map passes' triangles: the texture pass's, in their place, at
// the light map's coordinates and in white. Made from them when a pass first
// needs them, so a wall lit in one pass makes none.
const std::vector<GfxVertex>& LightTriangles()
{
    if (!g_bLightMade) {
        g_light.assign(g_texels.begin(), g_texels.end());
        for (GfxVertex& v : g_light) {
            v.u = v.lu;
            v.v = v.lv;
            v.r = v.g = v.b = v.a = 1.0f;
        }
        g_bLightMade = true;
    }
    return g_light;
}

// Draws the group's light map of one layer over what is there: multiplied
// (the light that falls there) or added (more light on top).
void DrawLightMap(const GameSurfaceGroup* pGroup, uint32_t index, bool bAdd)
{
    const GLuint tex = LightMapTexture(pGroup, index);
    if (!tex) return;
    const std::vector<GfxVertex>& tris = LightTriangles();
    // Fog was laid on by the first pass; a multiplied light map fades to
    // white with it, so a fully fogged wall keeps the fog's colour, and an
    // added one fades to black.
    float fog[3];
    std::memcpy(fog, gfx.fogColor, sizeof fog);
    const float to = bAdd ? 0.0f : 1.0f;
    gfx.fogColor[0] = gfx.fogColor[1] = gfx.fogColor[2] = to;
    const uint32_t blend = bAdd ? RASTER_FACE_BLEND | RASTER_FACE_ADDITIVE : RASTER_FACE_MODULATE;
    gfxDraw_Triangles(tris.data(), static_cast<uint32_t>(tris.size()), tex,
                      RASTER_FACE_FILTER | blend | RASTER_FACE_NODEPTHWRITE, true);
    std::memcpy(gfx.fogColor, fog, sizeof fog);
}

}  // namespace

int gfxSurface_DrawGroup(GameSurfaceGroup* pGroup, uint32_t mode)
{
    if (!gfxMain_Ready() || !pGroup || !gfx.pCamera || !pGroup->pSurfaces) return 0;
    const GameSector* s = pGroup->pSector;
    const float* positions = gfx.pVertexPool;
    uint32_t numPositions = gfx.numPoolVertices;
    if (!positions && s) {
        positions = reinterpret_cast<const float*>(s->aVertices);
        numPositions = s->aVertices ? s->numVertices : 0;
    }
    if (!positions) return 0;

    const float alpha = mode == MODE_MIRROR ? 0.5f : 1.0f;

    g_texels.clear();
    g_bLightMade = false;
    int faces = 0;
    for (uint32_t i = 0; i < pGroup->numSurfaces; ++i) {
        GameSurface& surface = pGroup->pSurfaces[i];
        if (surface.numVertices < 3 || !surface.pVertexRecords) continue;
        g_poly.clear();
        bool ok = true;
        for (uint32_t k = 0; k < surface.numVertices && ok; ++k) {
            const GameSectorVert& r = surface.pVertexRecords[k];
            GfxVertex v;
            ok = r.vertexIndex < numPositions && gfxDraw_ToClip(positions + 3 * r.vertexIndex, &v);
            // Texture rows are stored bottom first; v runs from the top.
            v.u = Read(r, 0);
            v.v = 1.0f - Read(r, 1);
            v.r = v.g = v.b = 1.0f;
            v.a = alpha;
            v.lu = Read(r, 2);
            v.lv = 1.0f - Read(r, 3);
            g_poly.push_back(v);
        }
        if (!ok) continue;
        gfxDraw_Fan(g_poly, g_texels);
        surface.drawnFrame = gfx.frameNum;
        ++faces;
    }
    if (!faces) return 0;

    uint32_t flags = gfxDraw_MaterialFlags(pGroup->pMaterial, RASTER_FACE_FILTER);
    // See-through texels that show are kept in the depth buffer, the holes
    // between them are not: what lies behind a grate shows through it
    // whichever is drawn first.
    if (mode == MODE_SEETHROUGH) flags |= RASTER_FACE_BLEND | RASTER_FACE_TEXALPHA;
    if (mode == MODE_MIRROR) flags |= RASTER_FACE_BLEND | RASTER_FACE_NODEPTHWRITE;
    // A bitmap with an alpha channel that is opaque throughout has no holes:
    // without the alpha test that would leave nothing out, the wall may be
    // tested for depth before it is shaded. Seen through, it covers what is
    // behind it all the same (blending by an alpha of 1 leaves the texels as
    // they are), so it is drawn as an opaque wall, light map and all.
    if ((flags & RASTER_FACE_TEXALPHA) && alpha >= 1.0f && gfxTexture_MaterialOpaque(pGroup->pMaterial))
        flags &= ~(RASTER_FACE_TEXALPHA | (mode == MODE_SEETHROUGH ? RASTER_FACE_BLEND : 0u));
    // A sliding material moves its texels over the wall (water, lava); the
    // light map stays where it lies.
    gfxMaterial_SlideFirstLayer(pGroup->pMaterial, g_texels.data(), static_cast<uint32_t>(g_texels.size()));
    gfxMaterial_GlowFirstLayer(pGroup->pMaterial, g_texels.data(), static_cast<uint32_t>(g_texels.size()));
    const RenderMaterial* m = pGroup->pMaterial;
    // A material whose passes name the light map has it drawn there.
    bool bLightNamed = false;
    if (m && (m->flags & RENDERMATERIAL_PASSES))
        for (uint32_t i = 0; i < m->numLayers && i < RENDERMATERIAL_MAX_LAYERS; ++i)
            bLightNamed |= m->aLayers[i].source != RENDERMATERIAL_SOURCE_BITMAP;
    // Where the first light map would be multiplied straight over texels
    // that cover (not blended, not a mirror's), the two are multiplied in
    // one pass: the rasterizer shades the wall once. A masked wall's holes
    // then show what lies behind them as it is, unlit by this wall.
    const GLuint firstLight = bLightNamed || (flags & GFX_BLENDING_FLAGS) ? 0 : LightMapTexture(pGroup, 0);
    const GLuint texture = gfxTexture_OfMaterial(pGroup->pMaterial);
    const uint32_t count = static_cast<uint32_t>(g_texels.size());
    if (firstLight) gfxDraw_LitTriangles(g_texels.data(), count, texture, firstLight, flags);
    else gfxDraw_Triangles(g_texels.data(), count, texture, flags, true);
    if (!bLightNamed)
        for (uint32_t i = firstLight ? 1 : 0; i < pGroup->numLayers && i < SECTOR_MAX_LAYERS; ++i)
            DrawLightMap(pGroup, i, i > 0);
    // A mirror's own surface is laid over its reflection at half strength
    // by its first layer alone.
    if (m && mode != MODE_MIRROR) {
        gfxMaterial_DrawUpperLayers(m, g_texels.data(), static_cast<uint32_t>(g_texels.size()),
                                    [pGroup](uint32_t layer, bool bAdd) {
                                        DrawLightMap(pGroup, layer < pGroup->numLayers ? layer : 0, bAdd);
                                    });
        gfxMaterial_DrawGlowBitmap(m, g_texels.data(), static_cast<uint32_t>(g_texels.size()));
    }
    gfxWorld_DrawGroupEffects(pGroup);
    gfx.stats.numFaces += static_cast<uint32_t>(faces);
    return faces;
}
