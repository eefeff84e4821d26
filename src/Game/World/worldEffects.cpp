/*
 * Keeps and draws the effects laid over the world: light styles, decals, light blobs, the walk
 * marker, halos, twinkles and shadows. worldEffects_Update begins a frame by advancing the timed
 * effects and emptying the per-frame lists; GameThing::UpdateHalo and AddTwinkle then fill them,
 * and worldEffects_Draw submits them. Decals and shadows share one method: a quad is moved into a
 * surface's plane frame, clipped there to the surface polygon in x and z, and lifted slightly off
 * the plane. Storage is fixed global arrays, so what exceeds a limit is left out, except that a
 * new decal replaces the first one.
 */
#include "Game/World/worldEffects.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>

#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Sim/simCollision.h"
#include "Game/World/worldRender.h"
#include "Render/renderBitmap.h"
#include "Render/renderCamera.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "Render/renderOptions.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "math/mathMisc.h"
#include "math/mathTrig.h"

uint32_t worldEffects_bStartup = 0;
WorldDecal worldEffects_aDecals[WORLDEFFECTS_MAX_DECALS];
WorldLightBlob worldEffects_aBlobs[WORLDEFFECTS_MAX_BLOBS];
uint32_t worldEffects_numBlobs = 0;
WorldWalkTarget worldEffects_walkTarget = {};
WorldTwinkleTimer worldEffects_twinkle = {};
GameThing* worldEffects_apHaloThings[WORLDEFFECTS_MAX_HALOS] = {};
uint32_t worldEffects_numHalos = 0;
RasterHalo worldEffects_aTwinkles[WORLDEFFECTS_MAX_TWINKLES] = {};
uint32_t worldEffects_numTwinkles = 0;
// Minimum x and y, then maximum x and y. The empty rectangle is inside out, so the first one
// merged in by worldEffects_AddSkyRect replaces all four values.
float worldEffects_skyRect[4] = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
// The running state of each style, whose meaning depends on its kind: a phase in radians for
// torches, the brightness itself for pulses, the time spent in the current state for fluorescents.
// Slot 0 belongs to the twinkle.
float worldEffects_aStyleValue[10] = {};

RenderMaterial* worldEffects_pLightBlobMaterial = nullptr;
RenderMaterial* worldEffects_pDropShadowMat = nullptr;
RenderMaterial* worldEffects_pSilhouetteMat = nullptr;
RenderMaterial* worldEffects_pWalkTargetMat = nullptr;
RenderMaterial* worldEffects_pTwinkleMaterial = nullptr;
RenderBitmap* worldEffects_pFullShadowBmp = nullptr;

namespace {

RenderMaterial* worldEffects_pDefaultMat = nullptr;
// Adds up the strength of the shadows thrown since the last reset. Only shadows from constant
// lights are held back by it, though those from other lights add to it as well.
float worldEffects_shadowTotal = 0.0f;

// Style parameters by style number 1..9.
struct StyleParams {
    // For torches p1 is the largest phase step per unit of time and p2 the lowest brightness. For
    // pulses p1 is the brightness change per unit of time and p2 the lower turning point. For
    // fluorescents p1 is the longest lit interval and p2 is not read.
    float p1, p2;
};
constexpr StyleParams kStyle[10] = {{0, 0},         {0.05f, 0.95f}, {0.025f, 0.8f}, {0.1f, 0.7f},  {0.001f, 0.0f},
                                    {0.002f, 0.2f}, {0.002f, 0.5f}, {2000.0f, 0}, {1000.0f, 0}, {600.0f, 0}};
bool worldEffects_aRising[10];
bool worldEffects_aFluoroOn[10];
float worldEffects_aInterval[10];
float Random01() { return static_cast<float>(mathMisc_Rand()) / static_cast<float>(MATHMISC_RAND_MAX); }

const Vector3& SurfaceVertex(const GameSurface* s, uint32_t i)
{
    const GameSector* sec = s->pGroup->pSector;
    return sec->aVertices[s->pVertexRecords[i].vertexIndex];
}

// Empties one slot; a zero link.word0 means the slot is already free. The surface holds a pointer
// to the link inside the slot, so it must be unlinked before the memory is zeroed. The release
// gives back the material reference taken in worldEffects_AddDecal.
void FreeDecal(WorldDecal& d)
{
    if (!d.link.word0) return;
    if (d.link.pSurface) d.link.pSurface->RemoveDecal(&d.link);
    if (d.pMaterial) d.pMaterial->Release();
    std::memset(&d, 0, sizeof d);
}

uint32_t MaxDecals() { return std::min<uint32_t>(renderOptions.maxDecals, WORLDEFFECTS_MAX_DECALS); }

void ReleaseMaterial(RenderMaterial*& m)
{
    if (m) m->Release();
    m = nullptr;
}

// The plane frame of a surface: its y axis the surface normal.
void PlaneFrame(const GameSurface* s, Matrix34* frame, Matrix34* inverse)
{
    mathMatrix_FromDirection(frame, worldEffects_SurfaceNormal(s));
    // The frame goes through the world origin, not through the surface. Every point of the surface
    // therefore has a y equal to its plane distance, which ClipOntoSurface and ThrowShadow use to
    // set the final height.
    frame->pos = {0, 0, 0};
    mathMatrix_InvertRigid(inverse, *frame);
}

// The surface's polygon in its plane frame (x, z used); false when it has
// too few vertices to clip against.
bool SurfacePolygon(const GameSurface* s, const Matrix34& inverse, Vector3* out, uint32_t* pCount)
{
    // The output buffer holds WORLDEFFECTS_DECAL_MAXVERTS points, so no more than that many are
    // taken from the surface.
    const uint32_t n = std::min<uint32_t>(s->numVertices, WORLDEFFECTS_DECAL_MAXVERTS);
    if (n < 3 || !s->pVertexRecords) return false;
    for (uint32_t i = 0; i < n; ++i) worldEffects_TransformPoint(&out[i], SurfaceVertex(s, i), inverse);
    *pCount = n;
    return true;
}

// Clips the corners (in world space) onto one surface; the clipped polygon
// comes back lifted above the plane, in world coordinates.
uint32_t ClipOntoSurface(const GameSurface* s, const Vector3* corners, const Vector2* uvs, uint32_t n, float lift,
                         Vector3* outVerts, Vector2* outUVs)
{
    Matrix34 frame, inverse;
    PlaneFrame(s, &frame, &inverse);
    Vector3 poly[WORLDEFFECTS_DECAL_MAXVERTS];
    uint32_t polyCount = 0;
    if (!SurfacePolygon(s, inverse, poly, &polyCount)) return 0;
    // Clipping looks only at x and z in this frame, so the corners are in effect dropped onto the
    // plane along its normal, however far off they lie. The output arrays need room for
    // WORLDEFFECTS_DECAL_MAXVERTS entries, since clipping can add corners.
    for (uint32_t i = 0; i < n; ++i) {
        worldEffects_TransformPoint(&outVerts[i], corners[i], inverse);
        outUVs[i] = uvs[i];
    }
    uint32_t count = worldEffects_ClipPolygon(outVerts, outUVs, n, poly, polyCount);
    if (count < 3) return 0;
    // With a plane distance of 10 and a lift of 0.2, every corner ends at y = 10.2. Without the
    // lift the polygon would lie in the surface's own plane and compete with it for depth.
    const float y = worldEffects_SurfacePlaneDist(s) + lift;
    for (uint32_t i = 0; i < count; ++i) {
        Vector3 local{outVerts[i].x, y, outVerts[i].z};
        worldEffects_TransformPoint(&outVerts[i], local, frame);
    }
    return count;
}

}  // namespace

// ---- light styles ---------------------------------------------------------------

float worldEffects_TorchStyle(uint32_t style, uint32_t delta)
{
    // A style number of another kind is answered with full brightness rather than an index into
    // the wrong state.
    if (!STD_ASSERT((style >= LIGHTSTYLE_TORCH1) && (style <= LIGHTSTYLE_TORCH3))) return 1.0f;
    const StyleParams& p = kStyle[style];
    float& phase = worldEffects_aStyleValue[style];
    // A random share of the largest step makes the flicker uneven while the brightness still moves
    // smoothly along a sine.
    phase += Random01() * p.p1 * static_cast<float>(delta);
    // Keep the phase within one turn so it never loses its precision.
    phase = std::fmod(phase, 6.2831853f);
    float s, c;
    // The phase is kept in radians, while mathTrig_SinCos takes degrees.
    mathTrig_SinCos(phase * 57.29578f, &s, &c);
    // Maps the sine from -1..1 onto p2..1. With p2 = 0.95, a sine of -1 gives 0.95, 0 gives 0.975
    // and 1 gives 1.
    return (s + 1.0f) * (1.0f - p.p2) * 0.5f + p.p2;
}

float worldEffects_PulseStyle(uint32_t style, uint32_t delta)
{
    if (!STD_ASSERT((style >= LIGHTSTYLE_PULSE1) && (style <= LIGHTSTYLE_PULSE3))) return 1.0f;
    const StyleParams& p = kStyle[style];
    float& level = worldEffects_aStyleValue[style];
    const float step = static_cast<float>(delta) * p.p1;
    if (worldEffects_aRising[style]) {
        level += step;
        // Overshoot at the top is folded back: from 0.99, a step of 0.04 reaches 1.03 and becomes
        // 0.97, now falling. The level thus never stays above 1 and a long frame does not flatten
        // the peak.
        if (level > 1.0f) {
            level = 1.0f - (level - std::trunc(level));
            worldEffects_aRising[style] = false;
        }
    } else {
        level -= step;
        if (level < p.p2) {
            level = p.p2 + std::fabs(level - std::trunc(level));
            worldEffects_aRising[style] = true;
        }
    }
    return level;
}

float worldEffects_FluoroStyle(uint32_t style, uint32_t delta)
{
    if (!STD_ASSERT((style >= LIGHTSTYLE_FLUORO1) && (style <= LIGHTSTYLE_FLUORO3))) return 1.0f;
    const StyleParams& p = kStyle[style];
    float& timer = worldEffects_aStyleValue[style];
    timer += static_cast<float>(delta);
    // A long frame may pass several intervals; each is stepped through, and a
    // zero interval (a draw of 0) still moves the tube on by one flip.
    for (int guard = 0; timer > worldEffects_aInterval[style] && guard < 64; ++guard) {
        timer -= worldEffects_aInterval[style];
        worldEffects_aFluoroOn[style] = !worldEffects_aFluoroOn[style];
        // Drawn after the flip, so the new interval belongs to the state just entered. For p1 =
        // 2000 a lit spell lasts up to 2000, a dark one at most an eighth of that, 250.
        float next = Random01() * p.p1;
        if (!worldEffects_aFluoroOn[style]) next *= 0.125f;
        worldEffects_aInterval[style] = next;
    }
    // If 64 flips were not enough to use up the frame, the rest of the time is thrown away and
    // does not burden the next call.
    if (timer > worldEffects_aInterval[style]) timer = 0.0f;
    return worldEffects_aFluoroOn[style] ? 1.0f : 0.0f;
}

void worldEffects_RegisterLightStyles()
{
    renderMain_ResetLightStyles();
    for (uint32_t s = 1; s <= 9; ++s) {
        worldEffects_aStyleValue[s] = 0.0f;
        worldEffects_aRising[s] = true;
    }
    // The three fluorescents begin with different states and first intervals, so they do not
    // switch in step. Later intervals are drawn at random in worldEffects_FluoroStyle.
    worldEffects_aFluoroOn[7] = false;
    worldEffects_aInterval[7] = 1000.0f;
    worldEffects_aFluoroOn[8] = true;
    worldEffects_aInterval[8] = 500.0f;
    worldEffects_aFluoroOn[9] = false;
    worldEffects_aInterval[9] = 300.0f;
    for (uint32_t s = LIGHTSTYLE_TORCH1; s <= LIGHTSTYLE_TORCH3; ++s)
        renderMain_SetLightStyle(s, worldEffects_TorchStyle, 0.0f);
    for (uint32_t s = LIGHTSTYLE_PULSE1; s <= LIGHTSTYLE_PULSE3; ++s)
        renderMain_SetLightStyle(s, worldEffects_PulseStyle, 0.0f);
    for (uint32_t s = LIGHTSTYLE_FLUORO1; s <= LIGHTSTYLE_FLUORO3; ++s)
        renderMain_SetLightStyle(s, worldEffects_FluoroStyle, 0.0f);
}

// ---- start-up -------------------------------------------------------------------

int worldEffects_Startup()
{
    // A second start without a shutdown does nothing, which keeps the live decals and the material
    // references from being overwritten.
    if (worldEffects_bStartup) return 1;
    worldEffects_RegisterLightStyles();
    // The effect resources come from the material and bitmap modules; a start
    // before the renderer is up (a headless run) goes without them.
    if (renderMaterial_bStartup) {
        worldEffects_pLightBlobMaterial = renderMaterial_GetRequired("lightblob", 0);
        worldEffects_pDropShadowMat = renderMaterial_GetRequired("shadowblob", 0);
        worldEffects_pSilhouetteMat = renderMaterial_GetRequired("silshadow", 0);
        worldEffects_pWalkTargetMat = renderMaterial_GetRequired("walktarget", 0);
        worldEffects_pTwinkleMaterial = renderMaterial_GetRequired("lensflare_object", 0);
        // The size must stay 128 by 128: RenderFullShadowBitmap refuses any other and scales the
        // model to it.
        worldEffects_pFullShadowBmp = renderBitmap_CreateBlank(128, 128, 0);
        if (STD_ASSERT(worldEffects_pFullShadowBmp)) worldEffects_pFullShadowBmp->Precache();
        worldEffects_pDefaultMat = renderMaterial_Get("dflt", 0);
    }
    std::memset(worldEffects_aDecals, 0, sizeof worldEffects_aDecals);
    worldEffects_walkTarget = {};
    worldEffects_ResetTwinkle();
    worldEffects_bStartup = 1;
    return 1;
}

int worldEffects_Shutdown()
{
    if (!worldEffects_bStartup) return 0;
    // Each live decal is unlinked from its surface here, so this has to run while those surfaces
    // still exist.
    worldEffects_ClearDecals();
    ReleaseMaterial(worldEffects_pDefaultMat);
    ReleaseMaterial(worldEffects_pLightBlobMaterial);
    ReleaseMaterial(worldEffects_pDropShadowMat);
    ReleaseMaterial(worldEffects_pSilhouetteMat);
    ReleaseMaterial(worldEffects_pWalkTargetMat);
    ReleaseMaterial(worldEffects_pTwinkleMaterial);
    if (worldEffects_pFullShadowBmp) worldEffects_pFullShadowBmp->Release();
    worldEffects_pFullShadowBmp = nullptr;
    worldEffects_numBlobs = 0;
    // The frame's halos name things of the world that went: a draw before
    // the next start's first update finds none of them.
    worldEffects_numHalos = 0;
    worldEffects_numTwinkles = 0;
    worldEffects_skyRect[0] = worldEffects_skyRect[1] = FLT_MAX;
    worldEffects_skyRect[2] = worldEffects_skyRect[3] = -FLT_MAX;
    worldEffects_shadowTotal = 0.0f;
    worldEffects_bStartup = 0;
    return 1;
}

void worldEffects_ResetTwinkle()
{
    worldEffects_twinkle.bOn = 0;
    worldEffects_twinkle.value = 0.0f;
    worldEffects_aStyleValue[0] = 0.0f;
    // The first twinkle comes 5000 after the reset, the same spacing that
    // worldEffects_UpdateTwinkle keeps afterwards.
    worldEffects_twinkle.nextStart = stdClock.gameTime + 5000;
}

// ---- geometry -------------------------------------------------------------------

void worldEffects_TransformPoint(Vector3* pOut, const Vector3& p, const Matrix34& m)
{
    *pOut = {m.x.x * p.x + m.y.x * p.y + m.z.x * p.z + m.pos.x, m.x.y * p.x + m.y.y * p.y + m.z.y * p.z + m.pos.y,
             m.x.z * p.x + m.y.z * p.y + m.z.z * p.z + m.pos.z};
}

Vector3 worldEffects_SurfaceNormal(const GameSurface* s)
{
    const GameSector* sec = s->pGroup->pSector;
    // An index past the plane table yields an upward normal here and a distance of 0 in
    // worldEffects_SurfacePlaneDist. The two fallbacks together describe the plane z = 0.
    if (s->planeIndex >= sec->numSurfacePlanes) return {0, 0, 1};
    const GamePlane& p = sec->aSurfacePlanes[s->planeIndex];
    return {p.nx, p.ny, p.nz};
}

float worldEffects_SurfacePlaneDist(const GameSurface* s)
{
    const GameSector* sec = s->pGroup->pSector;
    if (s->planeIndex >= sec->numSurfacePlanes) return 0.0f;
    return sec->aSurfacePlanes[s->planeIndex].d;
}

namespace {

// Clips a polygon in place against each edge of another in turn, looking only at x and z, so the
// clipping polygon must be convex. Every edge works on what the previous one left. The caller's
// arrays must hold WORLDEFFECTS_DECAL_MAXVERTS entries whatever the count passed in, as a cut can
// add a corner. Shades may be null. A result below three corners is returned as 0.
uint32_t ClipPolygonImpl(Vector3* pVerts, Vector2* pUVs, float* pShades, uint32_t count, const Vector3* pPolygon,
                         uint32_t polyCount)
{
    if (count < 3 || polyCount < 3) return 0;
    count = std::min<uint32_t>(count, WORLDEFFECTS_DECAL_MAXVERTS);
    // The kept side follows the polygon's own winding, so a polygon wound
    // either way clips to its inside.
    float area = 0.0f;
    // Sums twice the signed area in x and z. The unit square (0,0), (1,0), (1,1), (0,1) gives 2,
    // so sign becomes -1. For its edge from (0,1) to (1,1), side is then 1 - z, which is positive
    // for points inside.
    for (uint32_t i = 0; i < polyCount; ++i) {
        const Vector3& a = pPolygon[i];
        const Vector3& b = pPolygon[(i + 1) % polyCount];
        area += a.x * b.z - b.x * a.z;
    }
    const float sign = area < 0.0f ? 1.0f : -1.0f;
    Vector3 tmpV[WORLDEFFECTS_DECAL_MAXVERTS];
    Vector2 tmpUV[WORLDEFFECTS_DECAL_MAXVERTS];
    float tmpS[WORLDEFFECTS_DECAL_MAXVERTS];
    for (uint32_t e = polyCount; e-- > 0;) {
        const Vector3& a = pPolygon[e];
        const Vector3& b = pPolygon[e == 0 ? polyCount - 1 : e - 1];
        const float ex = b.x - a.x, ez = b.z - a.z;
        auto side = [&](const Vector3& p) { return sign * (ex * (p.z - a.z) - ez * (p.x - a.x)); };
        uint32_t out = 0;
        for (uint32_t i = 0; i < count && out < WORLDEFFECTS_DECAL_MAXVERTS; ++i) {
            const uint32_t j = (i + 1) % count;
            const float si = side(pVerts[i]), sj = side(pVerts[j]);
            // A corner exactly on the edge counts as inside, so a quad that just touches the
            // border loses nothing to rounding at zero.
            if (si >= 0.0f) {
                tmpV[out] = pVerts[i];
                if (pShades) tmpS[out] = pShades[i];
                tmpUV[out++] = pUVs[i];
            }
            if ((si >= 0.0f) != (sj >= 0.0f) && out < WORLDEFFECTS_DECAL_MAXVERTS) {
                // The share of the way to the crossing: distances 3 and -1 give 3 / 4 = 0.75. The
                // divisor cannot be zero, as one value is negative and the other is not. Height,
                // texture coordinates and shade use the same share, so the picture is cut rather
                // than squeezed.
                const float t = si / (si - sj);
                tmpV[out] = {pVerts[i].x + (pVerts[j].x - pVerts[i].x) * t, pVerts[i].y + (pVerts[j].y - pVerts[i].y) * t,
                             pVerts[i].z + (pVerts[j].z - pVerts[i].z) * t};
                if (pShades) tmpS[out] = pShades[i] + (pShades[j] - pShades[i]) * t;
                tmpUV[out++] = {pUVs[i].x + (pUVs[j].x - pUVs[i].x) * t, pUVs[i].y + (pUVs[j].y - pUVs[i].y) * t};
            }
        }
        count = out;
        // The result becomes the input for the next edge, which is why the temporaries are
        // separate from the arrays being read.
        std::memcpy(pVerts, tmpV, count * sizeof(Vector3));
        std::memcpy(pUVs, tmpUV, count * sizeof(Vector2));
        if (pShades) std::memcpy(pShades, tmpS, count * sizeof(float));
        if (count < 3) return 0;
    }
    return count;
}

}  // namespace

uint32_t worldEffects_ClipPolygon(Vector3* pVerts, Vector2* pUVs, uint32_t count, const Vector3* pPolygon,
                                  uint32_t polyCount)
{
    return ClipPolygonImpl(pVerts, pUVs, nullptr, count, pPolygon, polyCount);
}

uint32_t worldEffects_ClipPolygonShaded(Vector3* pVerts, Vector2* pUVs, float* pShades, uint32_t count,
                                        const Vector3* pPolygon, uint32_t polyCount)
{
    return ClipPolygonImpl(pVerts, pUVs, pShades, count, pPolygon, polyCount);
}

// Gives the texture of the material's current bitmap, creating it on first use and keeping the
// handle in the bitmap. Without a material or a bitmap the handle is 0.
RasterTextureHandle worldEffects_MaterialTexture(RenderMaterial* m)
{
    RenderBitmap* b = m ? m->CurrentBitmap() : nullptr;
    if (!b) return 0;
    if (!b->hTexture) b->hTexture = funcTexture_PreCacheMipMap(b);
    return b->hTexture;
}

// Grows the frame's sky rectangle to enclose r, given as minimum x, minimum y, maximum x, maximum
// y.
void worldEffects_AddSkyRect(const float* r)
{
    worldEffects_skyRect[0] = std::min(worldEffects_skyRect[0], r[0]);
    worldEffects_skyRect[1] = std::min(worldEffects_skyRect[1], r[1]);
    worldEffects_skyRect[2] = std::max(worldEffects_skyRect[2], r[2]);
    worldEffects_skyRect[3] = std::max(worldEffects_skyRect[3], r[3]);
}

// ---- decals ---------------------------------------------------------------------

void worldEffects_ClearDecals()
{
    // Every slot, not only those the current limit allows: the limit is an
    // option that may have been lowered since a decal was laid.
    for (WorldDecal& d : worldEffects_aDecals) FreeDecal(d);
}

// Lays one square decal over everything it touches. Each surface gets its own clipped piece and
// its own slot, so a mark across a corner uses several slots. The caller keeps its own material
// reference.
int worldEffects_AddDecal(GameSector* pSector, const Vector3& normal, const Vector3& position, float rotation,
                          float size, uint32_t lifetime, RenderMaterial* pMaterial)
{
    if (!STD_ASSERT(pMaterial)) return 0;
    const uint32_t maxDecals = MaxDecals();
    if (!maxDecals || (renderOptions.detailFlags & RENDER_DETAIL_NODECALS)) return 0;
    // Written as a negated comparison so that a size that is not a number is refused along with
    // zero and negative ones.
    if (!(size > 0.0f) || !std::isfinite(size) || !pSector) return 0;
    SimCollision query;
    query.Reset();
    // The search radius is the full side length. The corners lie only about 0.71 of that from the
    // centre, so no surface under the square is missed.
    if (!query.SurfacesInSphere(position, size, pSector)) return 0;

    Matrix34 frame, turn;
    // The normal becomes the frame's y axis, and the turn is made about that axis. The square
    // therefore spins within its own plane without tilting.
    mathMatrix_FromDirection(&frame, normal);
    mathMatrix_AxisAngle(&turn, frame.y, rotation);
    mathMatrix_PreMultiply(&frame, turn);
    frame.pos = position;
    const float h = size * 0.5f;
    const Vector3 local[4] = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
    const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Vector3 corners[4];
    for (int i = 0; i < 4; ++i) worldEffects_TransformPoint(&corners[i], local[i], frame);

    for (uint32_t k = 0; k < query.numHits; ++k) {
        GameSurface* pSurface = query.aHits[k].pSurface;
        Vector3 verts[WORLDEFFECTS_DECAL_MAXVERTS];
        Vector2 uv[WORLDEFFECTS_DECAL_MAXVERTS];
        const uint32_t count = ClipOntoSurface(pSurface, corners, uvs, 4, 0.2f, verts, uv);
        // A slot is taken (and a full table's first decal given up) only for
        // a polygon that will be kept.
        if (count < 3) continue;
        // Looks for a free slot among those the current option allows. When all are taken, slot 0
        // is reused, and FreeDecal unlinks its old decal before anything new is written.
        uint32_t slot = 0;
        while (slot < maxDecals && worldEffects_aDecals[slot].link.word0) ++slot;
        if (slot == maxDecals) slot = 0;
        WorldDecal& d = worldEffects_aDecals[slot];
        FreeDecal(d);
        d.numVertices = count;
        for (uint32_t i = 0; i < count; ++i) {
            d.aVertices[i * 3] = verts[i].x;
            d.aVertices[i * 3 + 1] = verts[i].y;
            d.aVertices[i * 3 + 2] = verts[i].z;
            d.aUVs[i * 2] = uv[i].x;
            d.aUVs[i * 2 + 1] = uv[i].y;
        }
        d.createTime = stdClock.gameTime;
        d.lifetime = lifetime;
        d.lifeLeft = 1.0f;
        d.color[0] = d.color[1] = d.color[2] = d.color[3] = 255.0f;
        d.pMaterial = pMaterial;
        // Each piece holds a reference of its own, returned by FreeDecal. Setting link.word0 marks
        // the slot as taken; without it the piece would never be updated or freed, and the slot
        // would be handed out again.
        ++pMaterial->refCount;
        d.link.word0 = 1;
        pSurface->AddDecal(&d.link);
    }
    // The result is 1 once any surface was found in reach, even if clipping left nothing to keep.
    return 1;
}

void worldEffects_UpdateDecals(float gameDeltaSec)
{
    for (WorldDecal& d : worldEffects_aDecals) {
        if (!d.link.word0) continue;
        // A zero lifetime would be a divisor below, so such a decal is removed at the first update
        // instead.
        if (d.lifetime == 0) {
            FreeDecal(d);
            continue;
        }
        // lifeLeft runs from 1 to 0, and lifetime is in milliseconds: with a lifetime of 4000, a
        // frame of 0.1 seconds takes off 0.1 / 4 = 0.025.
        d.lifeLeft -= gameDeltaSec / (static_cast<float>(d.lifetime) * 0.001f);
        if (d.lifeLeft <= 0.0f) {
            FreeDecal(d);
            continue;
        }
        const float remaining = static_cast<float>(d.lifetime) * d.lifeLeft;
        // The colour fades over the last 2000 milliseconds: with 1000 left it is 127.5. Only the
        // three colour channels change, and alpha stays at 255.
        if (remaining < 2000.0f) d.color[0] = d.color[1] = d.color[2] = remaining * 0.0005f * 255.0f;
    }
}

// ---- the frame ------------------------------------------------------------------

void worldEffects_UpdateTwinkle(uint32_t t)
{
    WorldTwinkleTimer& tw = worldEffects_twinkle;
    if (!tw.bOn) {
        // The signed difference keeps the comparison right when the 32-bit clock wraps: a time of
        // 100 counts as 200 past a start at 4294967196.
        if (static_cast<int32_t>(t - tw.nextStart) >= 0) {
            // Counted from the planned start rather than from now, so late frames do not make the
            // 5000 rhythm drift.
            tw.startTime = tw.nextStart;
            tw.bOn = 1;
            tw.endTime = tw.startTime + 500;
            tw.nextStart = tw.startTime + 5000;
        }
    }
    if (tw.bOn) {
        if (static_cast<int32_t>(t - tw.endTime) <= 0) {
            float s, c;
            // The 500 of a twinkle span half a turn: 0 at the start, 90 degrees and full strength
            // at 250, back to 0 at 500.
            mathTrig_SinCos(static_cast<float>(t - tw.startTime) * 0.002f * 180.0f, &s, &c);
            tw.value = s;
        } else {
            tw.bOn = 0;
        }
    }
    worldEffects_aStyleValue[0] = tw.value;
}

void worldEffects_UpdateLightBlobs(GameVisibleSectors* pVisible)
{
    // Reset before the early returns, so switching the option off or passing no sectors also
    // removes the blobs of the last frame.
    worldEffects_numBlobs = 0;
    if (renderOptions.detailFlags & RENDER_DETAIL_NOLIGHTBLOBS) return;
    if (!pVisible) return;
    SimCollision query;
    for (uint32_t i = 0; i < pVisible->numSectors && i < SECTOR_MAX_VISIBLE; ++i) {
        GameSector* s = pVisible->aSectors[i].pSector;
        for (GameThing* t = s->pThings; t; t = t->pNextInSector) {
            if (!(t->flags & THING_FLAG_LIGHTON)) continue;
            if (!STD_ASSERT(t->pDynamicLight)) continue;
            RenderLight& l = t->pDynamicLight->light;
            // A style past the table reads as off.
            l.intensity = l.style ? renderMain_GetLightStyleValue(l.style) * l.baseIntensity : l.baseIntensity;
            // Lights at or below 50 leave no blob. Above that the excess is the search radius, so
            // an intensity of 200 reaches 150. The intensity was written into the thing's own
            // light, so later readers of that light get the styled value too.
            if (!(l.intensity > 50.0f)) continue;
            const Vector3 at{l.position[0], l.position[1], l.position[2]};
            // A light carried on a bone or offset may sit outside its thing's sector.
            GameSector* home = (t->pSector ? t->pSector : s)->LocatePoint(at);
            query.Reset();
            query.flags = SIMCOLLISION_DRAWNONLY;
            query.SurfacesInSphere(at, l.intensity - 50.0f, home);
            for (uint32_t k = 0; k < query.numHits; ++k) {
                const SimCollisionHit& h = query.aHits[k];
                if (!STD_ASSERT(h.pSurface)) continue;
                // A full table ends the whole pass, and lights later in the walk get no blobs this
                // frame.
                if (worldEffects_numBlobs >= WORLDEFFECTS_MAX_BLOBS) return;
                WorldLightBlob& b = worldEffects_aBlobs[worldEffects_numBlobs++];
                b.light = l;
                b.pMaterial = t->pDynamicLight->pMaterial ? t->pDynamicLight->pMaterial : worldEffects_pLightBlobMaterial;
                b.point = h.point;
                b.distance = h.distance;
                // The surface's frame list is given a node that lives inside the blob array, so
                // entries must stay where they are until the frame has been drawn.
                h.pSurface->AddToFrameList(&b.node);
            }
        }
    }
}

void worldEffects_Update(const WorldRenderView* pCamera, GameVisibleSectors* pVisible)
{
    (void)pCamera;
    // Styles come first because worldEffects_UpdateLightBlobs reads their values to set each
    // light's intensity.
    renderMain_UpdateLightStyles(stdClock.gameDelta);
    worldEffects_UpdateLightBlobs(pVisible);
    // While decals are switched off their ages stand still, and they carry on from there when
    // switched on again.
    if (!(renderOptions.detailFlags & RENDER_DETAIL_NODECALS)) worldEffects_UpdateDecals(stdClock.gameDeltaSec);
    worldEffects_UpdateTwinkle(stdClock.gameTime);
    // Things may be added to the lists only after this point and before worldEffects_Draw; what
    // was added earlier is lost.
    worldEffects_numHalos = 0;
    worldEffects_numTwinkles = 0;
    worldEffects_skyRect[0] = worldEffects_skyRect[1] = FLT_MAX;
    worldEffects_skyRect[2] = worldEffects_skyRect[3] = -FLT_MAX;
}

// ---- walk target, halos, twinkles -------------------------------------------------

void worldEffects_SetWalkTarget(const Vector3& position, GameSurface* pSurface)
{
    // Without a surface there is no plane to lay the marker on, and the previous marker simply
    // runs on.
    if (!pSurface) return;
    worldEffects_walkTarget.bActive = 1;
    worldEffects_walkTarget.pSurface = pSurface;
    worldEffects_walkTarget.position = position;
    // A new target restarts the shrinking from full size, even while an earlier marker is still
    // showing.
    worldEffects_walkTarget.age = 0.0f;
}

// Only stops the drawing. The surface pointer remains, which is why worldEffects_ForgetWorld tests
// the pointer and not bActive.
void worldEffects_ClearWalkTarget() { worldEffects_walkTarget.bActive = 0; }

void worldEffects_ForgetWorld(const GameWorld* pWorld)
{
    // The marker stands on a surface of one world; once that world goes the
    // surface goes with it.
    WorldWalkTarget& w = worldEffects_walkTarget;
    const GameSurface* s = w.pSurface;
    // The world is found by following the surface's own pointers, so this must be called before
    // that world is freed. A marker whose surface no longer leads to a sector is dropped as well.
    if (s && (!s->pGroup || !s->pGroup->pSector || s->pGroup->pSector->pWorld == pWorld)) w = {};
}

namespace {

// Whether the ray from the camera towards the thing, short of it by `shortBy`,
// meets a surface or a thing. Characters and props let it through, so a
// halo does not flicker as people walk past it.
bool ViewBlocked(const WorldRenderView* pCamera, GameThing* pThing, float shortBy)
{
    if (!pCamera || !pCamera->pRenderCamera || !pCamera->pInSector) return false;
    const Vector3 eye = pCamera->pRenderCamera->matrix.pos;
    Vector3 dir = mathVector_Diff3(pThing->matrix.pos, eye);
    const float distance = std::sqrt(mathVector_Dot3(dir, dir));
    // A thing exactly at the eye gives no direction to trace, and dividing by the distance would
    // fail, so it counts as visible.
    if (!(distance > 0.0f) || !std::isfinite(distance)) return false;
    mathVector_Scale3(&dir, 1.0f / distance);
    SimCollision query;
    query.Reset();
    query.flags = SIMCOLLISION_THINGS | SIMCOLLISION_SURFACES;
    query.pIgnore = pThing;
    query.kindMask = (1u << THING_TYPE_ACTOR) | (1u << THING_TYPE_PROP) | (1u << THING_TYPE_PLAYER);
    // The ray is never given a negative length: a thing nearer than shortBy gets a ray of length
    // 0.
    query.TraceRay(pCamera->pInSector, eye, dir, std::max(0.0f, distance - shortBy));
    return query.numHits > 0;
}

}  // namespace

void GameThing::UpdateHalo(const WorldRenderView* pCamera)
{
    if (!(renderFlags & THING_RENDER_HALO) || !pHaloMaterial) return;
    const bool hit = ViewBlocked(pCamera, this, 0.0f);
    // A halo fades by 500 per second of real time, so going from 0 to 255 takes about half a
    // second. This softens the change when something comes between it and the camera.
    const float step = stdClock.realDeltaSec * 500.0f;
    haloIntensity = hit ? std::max(0.0f, haloIntensity - step) : std::min(255.0f, haloIntensity + step);
    // The fade above runs even for a thing that finds the table full, so its brightness is up to
    // date when it gets a place again. The stored pointer is read in worldEffects_Draw, so the
    // thing must live until then.
    if (worldEffects_numHalos < WORLDEFFECTS_MAX_HALOS) worldEffects_apHaloThings[worldEffects_numHalos++] = this;
}

void GameThing::AddTwinkle(const WorldRenderView* pCamera)
{
    if (pAttachedTo || !(renderFlags & THING_RENDER_TWINKLE)) return;
    if (!worldEffects_twinkle.bOn || !worldEffects_pTwinkleMaterial) return;
    if (worldEffects_numTwinkles >= WORLDEFFECTS_MAX_TWINKLES) return;
    // The ray costs the most and is tested last. It stops 4 units short, so that a surface right
    // at the thing's origin does not hide the twinkle.
    if (ViewBlocked(pCamera, this, 4.0f)) return;
    const float v = worldEffects_twinkle.value;
    RasterHalo& h = worldEffects_aTwinkles[worldEffects_numTwinkles++];
    h = RasterHalo{};
    h.x = matrix.pos.x;
    h.y = matrix.pos.y;
    h.z = matrix.pos.z;
    // One strength goes into all four channels: a value of 0.5 gives 127, or 0x7F7F7F7F, and a
    // size of 14.
    const uint32_t b = static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f);
    h.color = (b << 24) | (b << 16) | (b << 8) | b;
    h.size = v * 28.0f;
}

namespace {

void DrawWalkTarget()
{
    WorldWalkTarget& w = worldEffects_walkTarget;
    if (!w.bActive || !w.pSurface || !w.pSurface->pGroup) return;
    // The marker ages in the draw and by real time, so every call to worldEffects_Draw brings it
    // nearer its end. It switches itself off after one second.
    w.age += stdClock.realDeltaSec;
    const float f = 1.0f - std::min(w.age, 1.0f);
    if (!(f > 0.0f)) {
        w.bActive = 0;
        return;
    }
    // s is half the side. At age 0 the square is 64 across at colour 255; at 0.25 seconds f is
    // 0.75, giving a half side of 24.05 and a colour of 191.25.
    const float s = f * 31.8f + 0.2f;
    const float c = f * 255.0f;
    Matrix34 frame;
    mathMatrix_FromDirection(&frame, worldEffects_SurfaceNormal(w.pSurface));
    frame.pos = w.position;
    const Vector3 local[4] = {{-s, 0, s}, {s, 0, s}, {s, 0, -s}, {-s, 0, -s}};
    float verts[12];
    for (int i = 0; i < 4; ++i) {
        Vector3 p;
        worldEffects_TransformPoint(&p, local[i], frame);
        verts[i * 3] = p.x;
        verts[i * 3 + 1] = p.y;
        verts[i * 3 + 2] = p.z;
    }
    const float uvs[8] = {0, 1, 0, 0, 1, 0, 1, 1};
    float colors[16];
    for (int i = 0; i < 4; ++i) {
        colors[i * 4] = colors[i * 4 + 1] = colors[i * 4 + 2] = c;
        colors[i * 4 + 3] = 255.0f;
    }
    funcDraw_Face(4, verts, 13, worldEffects_MaterialTexture(worldEffects_pWalkTargetMat), uvs, colors, 0);
}

uint32_t ScaleChannel(uint32_t color, int shift, float k)
{
    // Takes one byte out, scales it with rounding and puts it back in place with all other bits
    // zero, so the four results can be joined with OR. A byte of 0x80 scaled by 0.5 gives 0x40.
    const float v = static_cast<float>((color >> shift) & 0xFF) * k;
    return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)) << shift;
}

}  // namespace

void worldEffects_Draw(const WorldRenderView* pCamera, GameWorld* pWorld)
{
    (void)pCamera;
    (void)pWorld;
    DrawWalkTarget();
    // Twinkles share one material and go out in a single call. Halos may each have a material of
    // their own, so the loop below submits them one at a time.
    funcDraw_HaloList(worldEffects_pTwinkleMaterial, worldEffects_aTwinkles, worldEffects_numTwinkles, 0);
    for (uint32_t i = 0; i < worldEffects_numHalos; ++i) {
        GameThing* t = worldEffects_apHaloThings[i];
        const float k = std::clamp(t->haloIntensity, 0.0f, 255.0f) / 255.0f;
        RasterHalo h{};
        h.x = t->matrix.pos.x;
        h.y = t->matrix.pos.y;
        h.z = t->matrix.pos.z;
        h.color = ScaleChannel(t->haloColor, 24, k) | ScaleChannel(t->haloColor, 16, k) |
                  ScaleChannel(t->haloColor, 8, k) | ScaleChannel(t->haloColor, 0, k);
        h.size = t->haloSize;
        funcDraw_HaloList(t->pHaloMaterial, &h, 1, (t->renderFlags & THING_RENDER_HALOFLAG) ? 1 : 0);
    }
    // Animated materials advance here by real time, so a second draw in a frame would run them at
    // twice the speed.
    renderMaterial_UpdateAnimated(stdClock.realDeltaSec);
}

// Fills the flat outline of a mesh into the bitmap. boneMatrix must already lead to bitmap space:
// the resulting x is the column, z the row, and y is dropped. It is called for every corner of
// every face, since each corner may hang on a different bone.
void worldEffects_RasterizeMesh(RenderBitmap* bmp, const RenderModelMesh& mesh,
                                const std::function<Matrix34(uint32_t)>& boneMatrix)
{
    if (!bmp || !mesh.pVertices || !mesh.pFaces) return;
    const bool twoSided = mesh.pMaterial && (mesh.pMaterial->flags & 0x80);
    for (uint32_t f = 0; f < mesh.numFaces; ++f) {
        const RenderModelFace& face = mesh.pFaces[f];
        float pt[3][2];
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            // A face that names a vertex past the mesh's array is skipped whole.
            if (face.v[k] >= mesh.numVertices) {
                ok = false;
                break;
            }
            const RenderModelVertex& v = mesh.pVertices[face.v[k]];
            const Matrix34 m = boneMatrix(v.bone);
            Vector3 out;
            worldEffects_TransformPoint(&out, Vector3{v.pos[0], v.pos[1], v.pos[2]}, m);
            pt[k][0] = out.x;
            pt[k][1] = out.z;
        }
        if (!ok) continue;
        // The sign of the projected area tells which way the face looks. Corners (0,0), (0,1),
        // (1,0) give 1 and are filled; the reverse order gives -1 and is filled only for a
        // two-sided material. A zero area is dropped likewise.
        const float cross = (pt[2][0] - pt[0][0]) * (pt[1][1] - pt[0][1]) - (pt[2][1] - pt[0][1]) * (pt[1][0] - pt[0][0]);
        if (!twoSided && !(cross > 0.0f)) continue;
        worldEffects_RasterizeTriangle(bmp, pt[0], pt[1], pt[2]);
    }
}

// ---- shadows --------------------------------------------------------------------

void worldEffects_ResetShadowBudget() { worldEffects_shadowTotal = 0.0f; }

namespace {

// SHADOW_NOTHING stands for a full shadow that the current mode leaves out. It differs from
// SHADOW_NONE in that worldEffects_DrawShadow turns it into a silhouette beyond the full-shadow
// distance.
enum ShadowKind { SHADOW_NONE, SHADOW_DROP, SHADOW_SILHOUETTE, SHADOW_FULL, SHADOW_NOTHING };

float ThingHeight(const GameThing* t) { return t->collide == 2 ? t->height : t->radius; }
// A thing whose collide is 0 has radius 0, and each shadow kind takes that to mean there is
// nothing to cast.
float ThingRadius(const GameThing* t) { return t->collide ? t->radius : 0.0f; }

// Spreads the polygon into the flat arrays funcDraw_Face takes. The count must not exceed
// WORLDEFFECTS_DECAL_MAXVERTS, the size of the local buffers. Null shades mean full colour at
// every corner.
void DrawFace(uint32_t count, const Vector3* verts, const Vector2* uv, const float* shades, RasterTextureHandle tex)
{
    float pos[WORLDEFFECTS_DECAL_MAXVERTS * 3], uvf[WORLDEFFECTS_DECAL_MAXVERTS * 2], col[WORLDEFFECTS_DECAL_MAXVERTS * 4];
    for (uint32_t i = 0; i < count; ++i) {
        pos[i * 3] = verts[i].x;
        pos[i * 3 + 1] = verts[i].y;
        pos[i * 3 + 2] = verts[i].z;
        uvf[i * 2] = uv[i].x;
        uvf[i * 2 + 1] = uv[i].y;
        const float c = shades ? shades[i] : 255.0f;
        col[i * 4] = col[i * 4 + 1] = col[i * 4 + 2] = c;
        col[i * 4 + 3] = 255.0f;
    }
    funcDraw_Face(count, pos, 30, tex, uvf, col, 0);
}

// Lays a square blob on every surface that a sphere around the thing touches. No light is
// involved, and the blob gets smaller the farther the surface is from the sphere's centre.
int DrawDropShadow(GameThing* pThing)
{
    const float R = 1.25f * ThingRadius(pThing);
    if (!(R > 0.0f)) return 1;
    const Vector3 centre{pThing->matrix.pos.x, pThing->matrix.pos.y, pThing->matrix.pos.z + 4.0f};
    SimCollision query;
    query.Reset();
    query.flags = SIMCOLLISION_DRAWNONLY;
    const uint32_t n = query.SurfacesInSphere(centre, R, pThing->pSector);
    const RasterTextureHandle tex = worldEffects_MaterialTexture(worldEffects_pDropShadowMat);
    for (uint32_t k = 0; k < n; ++k) {
        if (!(query.aHits[k].flags & SIMCOLLISION_HIT_SURFACE)) continue;
        GameSurface* s = query.aHits[k].pSurface;
        const float dist = query.aHits[k].distance;
        Matrix34 frame, inverse;
        PlaneFrame(s, &frame, &inverse);
        Vector3 lc;
        worldEffects_TransformPoint(&lc, centre, inverse);
        // Half the side is the radius of the circle where the sphere cuts the plane: a sphere of
        // radius 5 at distance 3 gives 4. The maximum with 0 keeps rounding from putting a
        // negative number under the root.
        const float h = std::sqrt(std::max(0.0f, R * R - dist * dist));
        // The corners can stay at y = 0 in the plane frame, as ClipOntoSurface replaces the height
        // with that of the lifted plane.
        const Vector3 local[4] = {{lc.x - h, 0, lc.z + h}, {lc.x + h, 0, lc.z + h}, {lc.x + h, 0, lc.z - h},
                                  {lc.x - h, 0, lc.z - h}};
        const Vector2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        Vector3 corners[4];
        for (int i = 0; i < 4; ++i) worldEffects_TransformPoint(&corners[i], local[i], frame);
        Vector3 verts[WORLDEFFECTS_DECAL_MAXVERTS];
        Vector2 uv[WORLDEFFECTS_DECAL_MAXVERTS];
        const uint32_t count = ClipOntoSurface(s, corners, uvs, 4, 0.3f, verts, uv);
        if (count >= 3) DrawFace(count, verts, uv, nullptr, tex);
    }
    return 1;
}

// Throws a rectangle set in the light frame's x-z plane along the frame's y
// axis onto each receiving surface. Returns false when no surface receives.
bool ThrowShadow(GameThing* pThing, const Vector3& L, float radius, const Vector3* rect, const Vector2* uvs,
                 const float* shades, RasterTextureHandle tex)
{
    // Points from the light to the thing. All four corners are thrown along this one direction, so
    // the shadow keeps its size instead of spreading with distance.
    Vector3 dir = mathVector_Diff3(pThing->matrix.pos, L);
    worldRender_NormalizeFast(&dir, nullptr);
    const Vector3 centre{pThing->matrix.pos.x, pThing->matrix.pos.y, pThing->matrix.pos.z + 4.0f};
    // Only surfaces drawn this frame that face the light receive.
    static SimCollisionHit hits[WORLDEFFECTS_MAX_SHADOWSURFACES];
    const uint32_t n = simCollision_FacingSurfacesInSphere(centre, dir, renderMain_frameNum, radius, pThing->pSector,
                                                           WORLDEFFECTS_MAX_SHADOWSURFACES, hits);
    if (!n) return false;
    Matrix34 lightFrame;
    mathMatrix_FromDirection(&lightFrame, dir);
    lightFrame.pos = L;
    Vector3 corners[4];
    for (int i = 0; i < 4; ++i) worldEffects_TransformPoint(&corners[i], rect[i], lightFrame);
    for (uint32_t k = 0; k < n; ++k) {
        GameSurface* s = hits[k].pSurface;
        const Vector3 nrm = worldEffects_SurfaceNormal(s);
        const float pd = worldEffects_SurfacePlaneDist(s);
        // The cosine between the surface normal and the way back to the light. Zero or less means
        // that the surface faces away or lies edge-on.
        const float c = -mathVector_Dot3(dir, nrm);
        Vector3 thrown[4];
        bool ok = c > 0.0f;
        for (int i = 0; ok && i < 4; ++i) {
            float sd = mathVector_Dot3(nrm, corners[i]) - pd;
            if (std::fabs(sd) < 1e-5f) sd = 0.0f;
            // A corner behind the plane, or one needing a throw longer than 10000, rejects the
            // whole surface. The last test checks sd / c without dividing, which matters at
            // grazing angles where c is close to zero.
            if (sd < 0.0f || sd > 10000.0f || sd > 10000.0f * c) ok = false;
            // The distance along the ray follows from the height above the plane: a height of 10
            // with a cosine of 0.5 needs a throw of 20.
            const float t = sd == 0.0f ? 0.0f : sd / c;
            thrown[i] = {corners[i].x + dir.x * t, corners[i].y + dir.y * t, corners[i].z + dir.z * t};
        }
        if (!ok) continue;
        Matrix34 frame, inverse;
        PlaneFrame(s, &frame, &inverse);
        Vector3 poly[WORLDEFFECTS_DECAL_MAXVERTS];
        uint32_t polyCount = 0;
        if (!SurfacePolygon(s, inverse, poly, &polyCount)) continue;
        Vector3 verts[WORLDEFFECTS_DECAL_MAXVERTS];
        Vector2 uv[WORLDEFFECTS_DECAL_MAXVERTS];
        float shade[WORLDEFFECTS_DECAL_MAXVERTS];
        for (int i = 0; i < 4; ++i) {
            worldEffects_TransformPoint(&verts[i], thrown[i], inverse);
            uv[i] = uvs[i];
            shade[i] = shades[i];
        }
        // The shades are clipped along with the corners, so the fade continues evenly across the
        // border between two surfaces.
        const uint32_t count = worldEffects_ClipPolygonShaded(verts, uv, shade, 4, poly, polyCount);
        if (count < 3) continue;
        const float y = pd + 0.3f;
        for (uint32_t i = 0; i < count; ++i) {
            const Vector3 local{verts[i].x, y, verts[i].z};
            worldEffects_TransformPoint(&verts[i], local, frame);
        }
        DrawFace(count, verts, uv, shade, tex);
    }
    // True once the query found surfaces, even if each was then skipped, so the caller charges the
    // shadow to the budget in that case too.
    return true;
}

// The thing's model drawn from the light into the full-shadow bitmap.
bool RenderFullShadowBitmap(GameThing* pThing, const Matrix34& lightFrame, float W, float H, float radius)
{
    RenderBitmap* bmp = worldEffects_pFullShadowBmp;
    RenderModelInstance* inst = pThing->pRenderModel;
    if (!STD_ASSERT(pThing && pThing->pRenderModel && bmp)) return false;
    // The clear below writes two bytes for each of 128 by 128 pixels, so a bitmap of any other
    // shape is refused first.
    if (!bmp->pPixels || bmp->pixelType != 0 || bmp->width != 128 || bmp->height != 128) return false;
    std::memset(bmp->pPixels, 0, 128u * 128u * 2u);
    // Brings the bone states up to date before the loops below read their animated matrices.
    inst->ApplyMixer();
    Matrix34 inv, M;
    mathMatrix_InvertRigid(&inv, lightFrame);
    mathMatrix_Multiply(&M, inv, pThing->matrix);
    // M leads from the thing to the light frame. The shift moves x from -W/2..W/2 to 0..W and z
    // from -radius..H - radius to 0..H, the area of the rectangle thrown by
    // worldEffects_DrawShadow. With W = 32, a point at x = 0 moves to 16 and scales by 4 to column
    // 64.
    M.pos = {M.pos.x + W * 0.5f, M.pos.y, M.pos.z + radius};
    const Vector3 scale{128.0f / W, 1.0f, 128.0f / H};
    auto rasterize = [&](RenderModelInstance* owner, RenderModelInstance* src) {
        if (!src || !src->pModel || (src->flags & RENDERINSTANCE_HIDDEN)) return;
        RenderModel* model = src->pModel;
        // The faces come from the model's shadow instance, cut to the shadow
        // detail; the pose and the hidden meshes are the thing's own.
        RenderModelInstance* shadow = model->GetShadowInstance();
        for (uint32_t m = 0; m < model->numMeshes; ++m) {
            if (src->pMeshStates && (src->pMeshStates[m].flags & RENDERMESH_HIDDEN)) continue;
            // A copy, so that exchanging its face list and count leaves the model itself
            // unchanged.
            RenderModelMesh mesh = model->pMeshes[m];
            if (shadow && shadow->pMeshStates && shadow->pMeshStates[m].pFaces) {
                mesh.pFaces = shadow->pMeshStates[m].pFaces;
                mesh.numFaces = std::min(mesh.numFaces, shadow->pMeshStates[m].numFacesDrawn);
            }
            auto bone = [&](uint32_t b) {
                // M alone is the fallback for a bone without a pose, which then moves rigidly with
                // the thing. Otherwise the bind matrix is applied first, then the animated pose,
                // then M.
                Matrix34 bm = M;
                // The pose the thing's own instance holds this frame.
                if (owner->pMixer && owner->pBoneStates && b < owner->pModel->numBones && b < model->numBones) {
                    Matrix34 t;
                    mathMatrix_Multiply(&t, M, owner->pBoneStates[b].animated);
                    mathMatrix_Multiply(&bm, t, model->pBones[b].bind);
                }
                mathMatrix_PreScale(&bm, scale);
                return bm;
            };
            worldEffects_RasterizeMesh(bmp, mesh, bone);
        }
    };
    rasterize(inst, inst);
    // Sub-models bring their own meshes but follow the main instance's bones, which is why it is
    // passed as the owner each time.
    for (RenderModelInstance* sub : inst->apSubModels) rasterize(inst, sub);
    if (!bmp->hTexture) bmp->hTexture = funcTexture_PreCacheMipMap(bmp);
    // One bitmap serves every full shadow, so its texture is refreshed after each rendering, and
    // the shadow must be drawn before the next thing is rendered into it.
    if (bmp->hTexture) bmp->hTexture = funcTexture_RecacheHandle(bmp->hTexture);
    return true;
}

}  // namespace

// Fills the columns x0 to x1, both included, of one row of 16-bit pixels. Both ends are cut to the
// bitmap, and a span that is empty or lies outside writes nothing.
void worldEffects_FillSpan(RenderBitmap* bmp, int row, int x0, int x1)
{
    if (row < 0 || row >= bmp->height) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, static_cast<int>(bmp->width) - 1);
    uint16_t* line = reinterpret_cast<uint16_t*>(bmp->pPixels) + static_cast<size_t>(row) * bmp->width;
    for (int x = x0; x <= x1; ++x) line[x] = 0xFFFF;
}

void worldEffects_RasterizeTriangle(RenderBitmap* bmp, const float* a, const float* b, const float* c)
{
    // Points are (column, row). Out-of-range or non-finite points are left
    // out: the fixed-point steps below would overflow on them.
    for (const float* p : {a, b, c})
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || std::fabs(p[0]) > 16384.0f || std::fabs(p[1]) > 16384.0f)
            return;
    const float* v[3] = {a, b, c};
    // Sorted by row, the edge from the first to the last point spans the full height, and the
    // other two edges together form the opposite side.
    std::sort(v, v + 3, [](const float* p, const float* q) { return p[1] < q[1]; });
    // A row is filled when it lies at or below the top point and strictly above the bottom one:
    // points at 2.3 and 5.0 fill rows 3 and 4. Triangles that meet at a row thus do not both claim
    // it.
    const int top = static_cast<int>(std::ceil(v[0][1]));
    const int bottom = static_cast<int>(std::ceil(v[2][1]));
    // Returns the column in fixed point with 16 fraction bits. The limit of 16384 checked above
    // makes the largest value 2 to the power 30, which fits in 32 bits.
    auto edgeX = [](const float* p, const float* q, int y) -> int32_t {
        const float dy = q[1] - p[1];
        if (dy == 0.0f) return static_cast<int32_t>(p[0] * 65536.0f);
        const float t = (static_cast<float>(y) - p[1]) / dy;
        return static_cast<int32_t>((p[0] + (q[0] - p[0]) * t) * 65536.0f);
    };
    for (int y = std::max(top, 0); y < bottom && y < bmp->height; ++y) {
        const int32_t xl = edgeX(v[0], v[2], y);
        // The broken side follows the upper edge until the middle point's row and the lower edge
        // from there on. Which side is left depends on the triangle, hence the minimum and maximum
        // below.
        const int32_t xr = static_cast<float>(y) < v[1][1] ? edgeX(v[0], v[1], y) : edgeX(v[1], v[2], y);
        int32_t lo = std::min(xl, xr), hi = std::max(xl, xr);
        // The left end is rounded up and a right end on a whole column is left out: 2.25 to 6.0
        // fills columns 3 to 5, while 2.25 to 6.5 fills 3 to 6.
        worldEffects_FillSpan(bmp, y, (lo + 0xFFFF) >> 16, (hi >> 16) - ((hi & 0xFFFF) == 0 ? 1 : 0));
    }
}

// Casts one thing's shadow from one light, in the kind that the option, the thing's flags and the
// distance lead to. The result is 0 only when this light gives too little shadow or the budget is
// spent. Every other way out returns 1, whether or not anything was drawn.
int worldEffects_DrawShadow(const WorldRenderView* pCamera, GameThing* pThing, RenderLight* pLight)
{
    if (!pCamera || !pCamera->pRenderCamera || !pThing) return 1;
    const uint32_t mode = renderOptions.shadowMode;
    if (mode == 0 || !(pThing->renderFlags & (THING_RENDER_SHADOW | THING_RENDER_FULLSHADOW))) return 1;
    ShadowKind kind = (pThing->renderFlags & THING_RENDER_FULLSHADOW) ? SHADOW_FULL : SHADOW_SILHOUETTE;
    // Mode 1 makes every shadow a drop shadow and mode 2 makes each a silhouette. Mode 3 leaves
    // the choice to the thing's flag. From 4 up, things flagged for a full shadow get none at
    // close range, while the others keep their silhouette.
    if (mode == 1) kind = SHADOW_DROP;
    else if (mode == 2) kind = SHADOW_SILHOUETTE;
    else if (mode >= 4 && kind == SHADOW_FULL) kind = SHADOW_NOTHING;
    const float d = worldRender_Distance(pCamera->pRenderCamera->matrix.pos, pThing->matrix.pos);
    if (d > renderOptions.shadowMaxDist) return 1;
    if (d > renderOptions.shadowFullDist && (kind == SHADOW_FULL || kind == SHADOW_NOTHING)) kind = SHADOW_SILHOUETTE;
    // A thing whose sector was not drawn this frame casts nothing; ThrowShadow would accept only
    // surfaces drawn in this frame anyway.
    if (!pThing->pSector || pThing->pSector->lastDrawnFrame != renderMain_frameNum) return 1;
    if (kind == SHADOW_DROP) return DrawDropShadow(pThing);
    if (kind == SHADOW_NOTHING || !pLight) return 1;

    const float radius = ThingRadius(pThing);
    const float height = ThingHeight(pThing);
    const Vector3 p = pThing->matrix.pos;
    Vector3 L;
    if (pLight->type == RENDER_LIGHT_CONSTANT) {
        L = {p.x - 32.0f * pLight->direction[0], p.y - 32.0f * pLight->direction[1], p.z - 32.0f * pLight->direction[2]};
    } else {
        // A low light is raised to the thing's top, so that the shadow is not thrown upwards: a
        // light at z = 10 beside a thing of height 40 standing at 0 counts as being at 40.
        L = {pLight->position[0], pLight->position[1], std::max(pLight->position[2], p.z + height)};
    }
    float a;
    if (pLight->type == RENDER_LIGHT_CONSTANT) {
        // What is left of the budget is the strength: after shadows adding up to 100, the next one
        // gets 50. Past 150 constant lights throw no more until worldEffects_ResetShadowBudget is
        // called.
        a = 150.0f - worldEffects_shadowTotal;
        if (a < 0.0f) return 0;
        a = std::min(a, 255.0f);
    } else {
        // A light without a range reaches nothing.
        float t = pLight->range > 0.0f ? (worldRender_Distance(p, L) - radius) / pLight->range : 1.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        a = (1.0f - t) * 255.0f;
    }
    if (a < 2.0f) return 0;
    // The first and last corners of the rectangles below lie at the high-z end. They get a third
    // of the strength, so the shadow fades towards that end.
    const float shades[4] = {a / 3.0f, a, a, a / 3.0f};
    // A thing without size casts no shape (its shadow would be scaled by 1/0).
    if (!(radius > 0.0f) || !(height > 0.0f)) return 1;
    // Taller things look for receiving surfaces farther away, as their shadows fall longer.
    const float reach = renderOptions.shadowHeight * height;
    bool thrown;
    if (kind == SHADOW_SILHOUETTE) {
        const float W = 2.5f * radius, H = height;
        const Vector3 rect[4] = {{-W / 2, 0, H - 8}, {-W / 2, 0, -8}, {W / 2, 0, -8}, {W / 2, 0, H - 8}};
        const Vector2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        thrown = ThrowShadow(pThing, L, reach, rect, uvs, shades, worldEffects_MaterialTexture(worldEffects_pSilhouetteMat));
    } else {
        if (!pThing->pRenderModel) return 1;
        // These measures define both the picture and the rectangle it is thrown through. They must
        // be the same for RenderFullShadowBitmap and for rect, or the shadow would be stretched or
        // displaced.
        const float W = 4.0f * radius, H = 1.5f * height;
        Vector3 dir = mathVector_Diff3(p, L);
        worldRender_NormalizeFast(&dir, nullptr);
        Matrix34 lightFrame;
        mathMatrix_FromDirection(&lightFrame, dir);
        lightFrame.pos = L;
        if (!RenderFullShadowBitmap(pThing, lightFrame, W, H, radius)) return 1;
        const Vector3 rect[4] = {{-W / 2, 0, H - radius}, {-W / 2, 0, -radius}, {W / 2, 0, -radius}, {W / 2, 0, H - radius}};
        const Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        thrown = ThrowShadow(pThing, L, reach, rect, uvs, shades, worldEffects_pFullShadowBmp->hTexture);
    }
    // Only a shadow that found receiving surfaces is charged, so a thing in mid-air does not use
    // up the strength left for others.
    if (thrown) worldEffects_shadowTotal += a;
    return 1;
}
