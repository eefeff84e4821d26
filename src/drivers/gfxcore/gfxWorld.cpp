// What world effects hang on a surface group: decals, laid over the group's
// surfaces in their own colours, and this frame's light blobs, pools of the
// light's colour that fade from the point of the surface nearest the light
// out to the light's reach. Both are drawn after the group, blended over it
// without writing depth, with every layer of their material and its glow.
#include "gfxCore.h"

#include <cmath>
#include <vector>

#include "Render/renderWorld.h"
#include "Render/renderMaterial.h"

namespace {

std::vector<GfxVertex> g_tris, g_poly;

float Channel(float c)
{
    if (!std::isfinite(c)) return 0.0f;
    return c < 0.0f ? 0.0f : (c > 255.0f ? 1.0f : c / 255.0f);
}

void DrawDecals(GameSurfaceGroup* pGroup)
{
    // A bounded walk: a list damaged into a loop ends after the table's size.
    uint32_t guard = 0;
    for (GameSurfaceDecal* link = pGroup->pDecals; link && guard < WORLDEFFECTS_MAX_DECALS; link = link->pNext, ++guard) {
        const WorldDecal* d = reinterpret_cast<const WorldDecal*>(link);
        if (!d->link.word0 || d->numVertices < 3 || d->numVertices > WORLDEFFECTS_DECAL_MAXVERTS) continue;
        g_poly.clear();
        bool ok = true;
        for (uint32_t i = 0; i < d->numVertices && ok; ++i) {
            GfxVertex v;
            ok = gfxDraw_ToClip(&d->aVertices[i * 3], &v);
            v.u = d->aUVs[i * 2];
            v.v = 1.0f - d->aUVs[i * 2 + 1];
            v.r = Channel(d->color[0]);
            v.g = Channel(d->color[1]);
            v.b = Channel(d->color[2]);
            v.a = Channel(d->color[3]);
            g_poly.push_back(v);
        }
        if (!ok) continue;
        g_tris.clear();
        gfxDraw_Fan(g_poly, g_tris);
        const uint32_t flags = gfxDraw_MaterialFlags(d->pMaterial, RASTER_FACE_FILTER | RASTER_FACE_BLEND | RASTER_FACE_TEXALPHA |
                                                                          RASTER_FACE_NODEPTHWRITE);
        gfxMaterial_DrawOverlay(d->pMaterial, g_tris, flags);
    }
}

void DrawBlobs(GameSurfaceGroup* pGroup)
{
    if (pGroup->frameListFrame != gfx.frameNum) return;
    const GameSector* sector = pGroup->pSector;
    if (!sector) return;
    uint32_t guard = 0;
    for (GameSurfaceListNode* node = pGroup->pFrameList; node && guard < WORLDEFFECTS_MAX_BLOBS;
         node = node->pNext, ++guard) {
        const WorldLightBlob* b = reinterpret_cast<const WorldLightBlob*>(node);
        const GameSurface* s = b->node.pSurface;
        if (!s || s->planeIndex >= sector->numSurfacePlanes) continue;
        const float reach = b->light.intensity - 50.0f;
        if (!(reach > 0.0f) || !std::isfinite(reach)) continue;
        const GamePlane& p = sector->aSurfacePlanes[s->planeIndex];
        // Two axes across the plane.
        float ax[3] = {1, 0, 0};
        if (std::fabs(p.nx) > 0.9f) ax[0] = 0, ax[1] = 1;
        float u[3] = {p.ny * ax[2] - p.nz * ax[1], p.nz * ax[0] - p.nx * ax[2], p.nx * ax[1] - p.ny * ax[0]};
        const float ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        if (!(ul > 0.0f)) continue;
        for (float& c : u) c /= ul;
        const float w[3] = {p.ny * u[2] - p.nz * u[1], p.nz * u[0] - p.nx * u[2], p.nx * u[1] - p.ny * u[0]};
        // Lifted a little off the surface, fading with the light's distance.
        const float lift = 0.25f;
        const float k = 1.0f - (b->distance < reach ? b->distance / reach : 1.0f);
        const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        g_poly.clear();
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) {
            const float pos[3] = {b->point.x + p.nx * lift + (u[0] * corner[i][0] + w[0] * corner[i][1]) * reach,
                                  b->point.y + p.ny * lift + (u[1] * corner[i][0] + w[1] * corner[i][1]) * reach,
                                  b->point.z + p.nz * lift + (u[2] * corner[i][0] + w[2] * corner[i][1]) * reach};
            GfxVertex v;
            ok = gfxDraw_ToClip(pos, &v);
            v.u = (corner[i][0] + 1.0f) * 0.5f;
            v.v = (corner[i][1] + 1.0f) * 0.5f;
            v.r = Channel(b->light.color[0]) * k;
            v.g = Channel(b->light.color[1]) * k;
            v.b = Channel(b->light.color[2]) * k;
            v.a = 1.0f;
            g_poly.push_back(v);
        }
        if (!ok) continue;
        g_tris.clear();
        gfxDraw_Fan(g_poly, g_tris);
        gfxMaterial_DrawOverlay(b->pMaterial, g_tris, RASTER_FACE_FILTER | RASTER_FACE_ADDITIVE | RASTER_FACE_NODEPTHWRITE);
    }
}

}  // namespace

void gfxWorld_DrawGroupEffects(GameSurfaceGroup* pGroup)
{
    if (!pGroup) return;
    if (pGroup->pFrameList) DrawBlobs(pGroup);
    if (pGroup->pDecals) DrawDecals(pGroup);
}
