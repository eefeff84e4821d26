/*
 * Draws one frame of a world, from the list of sectors visible to the camera. worldRender_Draw
 * builds that list, has the effects updated, draws what mirrors show, then sector surfaces, sky,
 * things, see-through things, particles and effects. Each thing picks its strongest lights into
 * one shared array, which the lighting and the shadows then read, so a thing is lit, drawn and
 * shadowed before the next one starts. See-through things wait in a shared list that must be
 * emptied at the end of every pass of things, while that pass's camera still holds. Sector, light
 * and thing pointers are kept between calls, so a world going away has to be forgotten first.
 */
#include "Game/World/worldRender.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameRegion.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Sim/simControl.h"
#include "Game/Sim/simParticle.h"
#include "Game/Services/cuiServices.h"
#include "Game/World/worldEffects.h"
#include "Render/renderCamera.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "Render/renderOptions.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "math/mathMatrix.h"

WorldRenderStats worldRender_stats = {};
// Outlives the frame: a frozen view draws from it again, and the choice of lights looks through
// its sectors. The mirror pass fills a list of its own, so this one stays intact for the main
// pass.
GameVisibleSectors worldRender_visibleSectors = {};
GameVisibleSectors worldRender_reflectionSectors = {};
// Holds the lights of one thing at a time. worldRender_ChooseThingLights overwrites it for the
// next thing, so it must be read before then.
WorldChosenLight worldRender_aChosenLights[RENDER_MAX_THINGLIGHTS] = {};
uint32_t worldRender_numChosenLights = 0;
uint32_t worldRender_locationFlags = 0;

namespace {

// GameThing::Render adds to this and worldRender_DrawDeferredThings empties it. The mirror pass
// and the main pass share it. Once it is full, further see-through things are left out of the
// pass.
GameThing* worldRender_apDeferred[WORLDRENDER_MAX_DEFERRED];
uint32_t worldRender_numDeferred = 0;
// The things of the sector being drawn, in the order they are drawn.
std::vector<GameThing*> worldRender_drawOrder;

// The one test of what counts as a carried light. Gathering and the direct walk of a sector both
// use it, so both find the same lights.
bool CarriesLight(const GameThing* t)
{
    return (t->flags & THING_FLAG_LIGHTON) && t->pDynamicLight && t->pDynamicLight->light.intensity > 0.0f;
}

// The lights the things of each visible sector carry, gathered once for a
// pass of things: every thing drawn weighs them all, and a crowd's sector
// would otherwise be walked whole for each of its things. Index i of the
// visible list holds aLights[aStart[i]] up to aStart[i + 1].
struct CarriedLights {
    // Tells a gathered list that turned out empty from one not gathered at all.
    bool bGathered = false;
    std::vector<RenderLight*> aLights;
    std::vector<uint32_t> aStart;

    // With two lights in the first sector and none in the second, aStart becomes 0, 2, 2. The
    // pointers lead into the things' own light records, so Forget has to run before those things
    // can go away.
    void Gather()
    {
        aLights.clear();
        aStart.clear();
        for (uint32_t i = 0; i < worldRender_visibleSectors.numSectors; ++i) {
            aStart.push_back(static_cast<uint32_t>(aLights.size()));
            for (GameThing* t = worldRender_visibleSectors.aSectors[i].pSector->pThings; t; t = t->pNextInSector)
                if (CarriesLight(t)) aLights.push_back(&t->pDynamicLight->light);
        }
        // The closing entry gives the last sector an end to its range, so aStart has one entry
        // more than there are sectors.
        aStart.push_back(static_cast<uint32_t>(aLights.size()));
        bGathered = true;
    }
    void Forget()
    {
        bGathered = false;
        aLights.clear();
        aStart.clear();
    }
};
CarriedLights worldRender_carriedLights;

// Whether the current frame's draw takes mirrors over (a mirror group is then
// left to the overlay); kept for the sector draws of one frame.
bool worldRender_ReflectionsOn()
{
    return !(renderOptions.detailFlags & RENDER_DETAIL_NOREFLECTIONS);
}

// While this holds, worldRender_Draw keeps the last sector list, and sectors are drawn without
// being clipped to their own rectangles.
bool worldRender_Frozen()
{
    return (mainPlatform_debugFlags & WORLDRENDER_DEBUG_FREEZE) != 0;
}

// The rectangle of a projected surface in viewport pixels, from the
// normalized device rectangle GetScreenBounds gives.
void worldRender_ToViewport(const RenderCamera* cam, const float* ndc, float* out)
{
    // With a half width of 320 and a centre of 320, -1 becomes 0 and 1 becomes 640.
    out[0] = ndc[0] * cam->clipHalfWidth + cam->clipCenterX;
    out[1] = ndc[1] * cam->clipHalfHeight + cam->clipCenterY;
    out[2] = ndc[2] * cam->clipHalfWidth + cam->clipCenterX;
    out[3] = ndc[3] * cam->clipHalfHeight + cam->clipCenterY;
}

void worldRender_ClipToRect(RenderCamera* cam, const float* rect)
{
    // Rectangles here run min x, min y, max x, max y, while SetClip takes both x values first,
    // hence the swapped order.
    cam->SetClip(rect[0], rect[2], rect[1], rect[3]);
}

void worldRender_ResetClip(RenderCamera* cam)
{
    if (cam->pCanvas) cam->ResetClip();
    funcCamera_SetClip(0);
}

// The depth of a point in front of the camera.
float worldRender_ViewDepth(const RenderCamera* cam, const Vector3& p)
{
    const Matrix34& v = cam->view;
    // The third component of the point taken through the view matrix. It is not divided by
    // anything and serves only to order things by distance.
    return v.x.z * p.x + v.y.z * p.y + v.z.z * p.z + v.pos.z;
}

bool worldRender_HasBakedLighting(const RenderModelInstance* inst)
{
    return inst && (inst->flags & RENDERINSTANCE_LIGHTING) && inst->pLighting;
}

void worldRender_DrawModel(GameThing* t, const Matrix34& m)
{
    uint32_t drawFlags = t == cui_GetRolloverThing() ? RENDERMODEL_DRAW_ROLLOVER : 0;
    // A model counts in the statistics only when its draw reports that something was drawn.
    if (t->pRenderModel->Draw(m, drawFlags)) ++worldRender_stats.numThings;
}

void worldRender_LightThing(GameThing* t)
{
    // A region is only marked on its model instance and has no lights chosen for it. Everything
    // else gets up to the configured number.
    if (t->type == THING_TYPE_REGION) t->pRenderModel->flags |= WORLDRENDER_INSTANCE_REGION;
    else worldRender_ChooseThingLights(t, renderOptions.maxThingLights);
}

// The light a thing casts its one shadow from when no light was chosen for it.
void worldRender_DefaultShadowLight(const GameThing* t, RenderLight* l)
{
    *l = RenderLight{};
    l->type = RENDER_LIGHT_POINT;
    l->color[0] = l->color[1] = l->color[2] = 255.0f;
    l->intensity = 350.0f;
    l->baseIntensity = 400.0f;
    // The offset of -50, 50, 100 puts the light about 122 units from the thing, well inside its
    // range of 350.
    l->position[0] = t->matrix.pos.x - 50.0f;
    l->position[1] = t->matrix.pos.y + 50.0f;
    l->position[2] = t->matrix.pos.z + 100.0f;
    l->range = 350.0f;
    l->falloff = 1.0f;
}

// Whether the thing may cast a shadow this frame (one that needs its lights).
bool worldRender_MayCastShadow(const WorldRenderView* pCamera, const GameThing* t)
{
    // These tests are cheap and come before any light is chosen, so a thing out of view that can
    // cast no shadow costs little.
    if (!renderOptions.maxThingShadows || !renderOptions.shadowMode) return false;
    if (!(t->renderFlags & (THING_RENDER_SHADOW | THING_RENDER_FULLSHADOW))) return false;
    if (!pCamera || !pCamera->pRenderCamera) return false;
    // The distance comes from the fast square root, so the limit is approximate. Written as a
    // negation, a distance that is not a number counts as near.
    return !(worldRender_Distance(pCamera->pRenderCamera->matrix.pos, t->matrix.pos) > renderOptions.shadowMaxDist);
}

void worldRender_CastShadows(const WorldRenderView* pCamera, GameThing* t)
{
    if (!renderOptions.maxThingShadows) return;
    worldEffects_ResetShadowBudget();
    // With no light chosen the thing still gets one shadow, from a made-up light that lives on the
    // stack only for this call.
    if (worldRender_numChosenLights == 0) {
        RenderLight def;
        worldRender_DefaultShadowLight(t, &def);
        worldEffects_DrawShadow(pCamera, t, &def);
        return;
    }
    // The budget counts shadows drawn, not lights tried. With three lights and one shadow allowed,
    // a first light that is too weak returns 0 and the second is tried; the loop ends at the first
    // success.
    uint32_t budget = std::min<uint32_t>(worldRender_numChosenLights, renderOptions.maxThingShadows);
    uint32_t drawn = 0;
    for (uint32_t i = 0; i < worldRender_numChosenLights && drawn < budget; ++i)
        if (worldEffects_DrawShadow(pCamera, t, worldRender_aChosenLights[i].pLight)) ++drawn;
}

void worldRender_DrawSky(GameWorld* pWorld, RenderCamera* cam)
{
    if (!pWorld) return;
    // The active scene's sky goes first; the static scene stands in when there is no active one.
    GameScene* scene = pWorld->pActiveScene ? pWorld->pActiveScene : pWorld->pStaticScene;
    if (!scene || !scene->pSkyModel || !cam->pCanvas) return;
    const RenderCanvas* cv = cam->pCanvas;
    float r[4];
    std::memcpy(r, worldEffects_skyRect, sizeof r);
    // The rectangle is widened as the sky surfaces of the sectors are met. When it lies wholly off
    // the canvas no sky can show, and the camera is left untouched.
    if (r[2] < cv->x0 || r[3] < cv->y0 || r[0] > cv->x1 || r[1] > cv->y1) return;
    r[0] = std::max(r[0], cv->x0);
    r[1] = std::max(r[1], cv->y0);
    r[2] = std::min(r[2], cv->x1);
    r[3] = std::min(r[3], cv->y1);
    // The far distance is pushed out for the sky model alone. It must be put back and the
    // projection rebuilt before anything else is drawn.
    const float savedFar = cam->fFar;
    cam->fFar = 100000.0f;
    worldRender_ClipToRect(cam, r);
    Matrix34 m = mathMatrix_identity;
    // The sky is centred on the eye but takes no rotation from it, so walking never brings it
    // nearer while turning still moves it across the view.
    m.pos = cam->matrix.pos;
    RenderModelInstance* sky = scene->pSkyModel;
    if (sky->pMixer) {
        // The sky's animation advances here, by the frame's game time, so a second call in one
        // frame would run it at double speed.
        sky->pMixer->Advance(stdClock.gameDeltaSec);
        sky->ApplyMixer();
    }
    renderMain_SetStateFlags(WORLDRENDER_STATE_SKY);
    sky->Draw(m, 0);
    renderMain_ClearStateFlags(WORLDRENDER_STATE_SKY);
    cam->fFar = savedFar;
    cam->BuildProjection();
    worldRender_ResetClip(cam);
}

// Collects the mirror surfaces that face the eye, reflects the camera in a plane, draws the scene
// from there, restores the camera and lays the mirror surfaces over the result. One plane serves
// the whole frame: that of the last facing surface found on screen.
void worldRender_DrawReflections(GameWorld* pWorld, const WorldRenderView* pCamera)
{
    (void)pWorld;
    RenderCamera* cam = pCamera->pRenderCamera;
    float clip[4];
    cam->GetClip(clip);
    // Starts inside out so that the first union yields just the first mirror. From a clip of 0, 0,
    // 640, 480 it starts as 640, 480, 0, 0, and joining 100, 50, 200, 150 gives exactly that
    // rectangle.
    float mirrorRect[4] = {clip[2], clip[3], clip[0], clip[1]};
    GamePlane plane{0, 0, 1, 0};
    GameSector* gathered[WORLDRENDER_MAX_MIRRORSECTORS];
    uint32_t numGathered = 0;
    const Vector3 eye = cam->matrix.pos;

    for (uint32_t i = 0; i < worldRender_visibleSectors.numSectors; ++i) {
        GameSector* s = worldRender_visibleSectors.aSectors[i].pSector;
        if (!(s->flags & SECTOR_HASREFLECTIONS)) continue;
        bool found = false;
        for (uint32_t g = 0; g < s->numGroups; ++g) {
            GameSurfaceGroup& grp = s->aGroups[g];
            if (!(grp.flags & SURFACEGROUP_MIRROR)) continue;
            for (uint32_t k = 0; k < grp.numSurfaces; ++k) {
                GameSurface& surf = grp.pSurfaces[k];
                // A surface whose plane index is past the sector's table is passed over rather
                // than read out of bounds.
                if (surf.planeIndex >= s->numSurfacePlanes) continue;
                const GamePlane& p = s->aSurfacePlanes[surf.planeIndex];
                // Keeps only planes with the eye on or in front of them. For a floor with normal
                // 0, 0, 1 and d 0, an eye at height 100 passes and one at -100 does not.
                if (!(p.d <= p.nx * eye.x + p.ny * eye.y + p.nz * eye.z)) continue;
                float ndc[4], vp[4];
                if (!surf.GetScreenBounds(cam->combined.m, ndc)) continue;
                worldRender_ToViewport(cam, ndc, vp);
                mathMisc_RectUnion(mirrorRect, vp, mirrorRect);
                plane = p;
                found = true;
            }
        }
        // A sector past the limit is not used as a starting point for the reflected view, though
        // its mirrors have already widened the rectangle.
        if (found && numGathered < WORLDRENDER_MAX_MIRRORSECTORS) gathered[numGathered++] = s;
    }
    // Nothing of the camera has changed up to here, so leaving needs no restoring.
    if (!numGathered) return;

    const Matrix34 savedMatrix = cam->matrix;
    float savedClip[4];
    cam->GetClip(savedClip);
    worldRender_ClipToRect(cam, mirrorRect);
    const Vector3 n{plane.nx, plane.ny, plane.nz};
    Matrix34 m = savedMatrix;
    // Moves the eye by twice its distance through the plane. With normal 0, 0, 1, d 0 and an eye
    // at height 100, k is -200 and the new height is -100.
    const float k = -2.0f * (mathVector_Dot3(n, m.pos) - plane.d);
    m.pos = {m.pos.x + k * n.x, m.pos.y + k * n.y, m.pos.z + k * n.z};
    for (Vector3* a : {&m.x, &m.y, &m.z}) {
        // The axes are directions, so the plane's d plays no part. Reflecting all three reverses
        // the handedness of the camera matrix.
        const float f = 2.0f * mathVector_Dot3(n, *a);
        *a = {a->x - f * n.x, a->y - f * n.y, a->z - f * n.z};
    }
    cam->SetMatrix(m);

    // The first sector starts the list and the others are added to it, so one list covers every
    // mirror gathered.
    GameSector::BeginVisibleList(&worldRender_reflectionSectors, cam, gathered[0], mirrorRect);
    for (uint32_t i = 1; i < numGathered; ++i)
        GameSector::AddVisibleSector(&worldRender_reflectionSectors, cam, gathered[i], mirrorRect);

    renderMain_SetStateFlags(WORLDRENDER_STATE_MIRROR);
    for (uint32_t i = 0; i < worldRender_reflectionSectors.numSectors; ++i) {
        GameVisibleSector& v = worldRender_reflectionSectors.aSectors[i];
        v.pSector->DrawClipped(pCamera, v.rect);
    }
    // This gathers from the main visible list, not the reflected one. A thing in a sector seen
    // only in the mirror has its own sector walked directly when its lights are chosen.
    worldRender_carriedLights.Gather();
    for (uint32_t i = 0; i < worldRender_reflectionSectors.numSectors; ++i) {
        GameVisibleSector& v = worldRender_reflectionSectors.aSectors[i];
        v.pSector->DrawThings(pCamera, v.rect, 1);
    }
    simParticle_DrawEmitters();
    // See-through things are sorted and tested against the camera, so they must be drawn before
    // its matrix is restored. This also leaves the list empty for the main pass.
    worldRender_DrawDeferredThings();
    worldRender_carriedLights.Forget();

    funcMain_Clear(0, 1);
    renderMain_ClearStateFlags(WORLDRENDER_STATE_MIRROR);
    // The overlay below is drawn from the real eye, so the camera comes back first.
    cam->SetMatrix(savedMatrix);
    worldRender_ResetClip(cam);

    // DrawSurfaces passes over mirror groups while reflections are on, so this is where they are
    // drawn.
    for (uint32_t i = 0; i < worldRender_visibleSectors.numSectors; ++i) {
        GameSector* s = worldRender_visibleSectors.aSectors[i].pSector;
        if (s->flags & SECTOR_HASREFLECTIONS) s->DrawReflections(cam);
    }
}

}  // namespace

// Tests a sphere around the model's box against the six sides of the view. It may pass a model
// that is out of sight but should not reject one in sight, so whatever it cannot judge counts as
// seen.
bool worldRender_InViewCone(const RenderCamera* cam, const GameThing* t, const Matrix34& m)
{
    const RenderModelInstance* inst = t->pRenderModel;
    if (!cam || !inst || !inst->pModel || !inst->pBoneStates || !inst->pModel->numBones) return true;
    // The model's box where its draw places it: through its root bone's
    // pose, as the draw's own test takes it.
    Matrix34 M = m;
    // The scale goes in before the pose, so the corners and the radius taken from them are those
    // of the scaled model.
    if (inst->flags & RENDERINSTANCE_SCALED) mathMatrix_PostScale(&M, inst->scale);
    Matrix34 root = M;
    if (inst->pMixer) {
        Matrix34 posed;
        mathMatrix_Multiply(&posed, M, inst->pBoneStates[0].animated);
        mathMatrix_Multiply(&root, posed, inst->pModel->pBones[0].bind);
    }
    Vector3 corners[8];
    mathMatrix_TransformPoints(root, inst->pModel->aCorners, corners, 8);
    Vector3 centre = {0.0f, 0.0f, 0.0f};
    for (const Vector3& c : corners) centre = mathVector_Sum3(centre, c);
    centre = mathVector_Scaled3(centre, 0.125f);
    float radius = 0.0f;
    for (const Vector3& c : corners) radius = std::max(radius, mathVector_Length3(mathVector_Diff3(c, centre)));
    // A broken pose gives no usable sphere, so the model is passed on to its draw instead of being
    // dropped.
    if (!std::isfinite(radius) || !std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(centre.z))
        return true;
    radius = radius * 1.001f + 0.01f;  // room for rounding
    // The sides of the view as planes of the combined matrix's rows (x, y
    // and z each between -w and w): a sphere wholly behind one is unseen.
    const float* c = cam->combined.m;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            const float a = c[3] + sign * c[axis], b = c[7] + sign * c[4 + axis], e = c[11] + sign * c[8 + axis],
                        d = c[15] + sign * c[12 + axis];
            const float len = std::sqrt(a * a + b * b + e * e);
            // A side with no direction can reject nothing.
            if (!(len > 0.0f)) continue;
            // The plane is not normalized, so the radius is scaled by its length instead. With
            // length 2 and radius 5, a sum of -11 rejects the sphere and -9 keeps it.
            if (a * centre.x + b * centre.y + e * centre.z + d < -radius * len) return false;
        }
    return true;
}

// ---- numeric helpers -------------------------------------------------------------

float worldRender_InvSqrt(float x)
{
    // Works on the bits of the float, copied with memcpy because a pointer cast would break the
    // aliasing rules. The input must be positive.
    int32_t i;
    std::memcpy(&i, &x, sizeof i);
    i = 0x5f3759df - (i >> 1);
    float y;
    std::memcpy(&y, &i, sizeof y);
    // One Newton step refines the guess to within about 0.2 percent: an input of 4 gives about
    // 0.499.
    return y * (1.5f - 0.5f * x * y * y);
}

float worldRender_NormalizeFast(Vector3* v, float* pLength)
{
    const float sq = v->x * v->x + v->y * v->y + v->z * v->z;
    // A zero vector has no direction: it stays zero with length 0 rather
    // than becoming infinite.
    if (!(sq > 0.0f)) {
        // A sum that is not a number also takes this way out, and the vector keeps its components.
        if (pLength) *pLength = 0.0f;
        return 0.0f;
    }
    const float r = worldRender_InvSqrt(sq);
    v->x *= r;
    v->y *= r;
    v->z *= r;
    // The squared length times its inverse root is the length. For 3, 4, 0 the sum is 25, the
    // inverse root about 0.2 and the length about 5.
    const float len = sq * r;
    if (pLength) *pLength = len;
    return len;
}

float worldRender_Distance(const Vector3& a, const Vector3& b)
{
    Vector3 d{a.x - b.x, a.y - b.y, a.z - b.z};
    return worldRender_NormalizeFast(&d, nullptr);
}

int mathMisc_RectUnion(float* pResult, const float* pRect1, const float* pRect2)
{
    if (!STD_ASSERT(pResult && pRect1 && pRect2)) return 0;
    float r[4] = {std::min(pRect1[0], pRect2[0]), std::min(pRect1[1], pRect2[1]), std::max(pRect1[2], pRect2[2]),
                  std::max(pRect1[3], pRect2[3])};
    // Tells whether the first rectangle reaches outside the second. 0, 0, 10, 10 against 0, 0, 20,
    // 20 gives 0; 0, 0, 30, 10 gives 1. The comparison comes before the copy because the result
    // may be the same array as an input.
    const int differs = r[0] != pRect2[0] || r[1] != pRect2[1] || r[2] != pRect2[2] || r[3] != pRect2[3];
    std::memcpy(pResult, r, sizeof r);
    return differs;
}

// ---- lights ---------------------------------------------------------------------

float worldRender_LightWeight(const RenderLight& light, const Vector3& p, float r)
{
    // A style number comes from a level file or a template; one past the
    // table reads as off.
    const float s = light.style ? renderMain_GetLightStyleValue(light.style) : 1.0f;
    // A constant light ignores its style, so a flickering style number has no effect on it.
    const float I = light.type == RENDER_LIGHT_CONSTANT ? light.baseIntensity : s * light.baseIntensity;
    if (I == 0.0f || !std::isfinite(I)) return 0.0f;
    Vector3 v{p.x - light.position[0], p.y - light.position[1], p.z - light.position[2]};
    switch (light.type) {
        // Measured to the edge of the thing's sphere, not its centre. Base intensity 300, distance
        // 120, radius 20 and falloff 2 give 300 - 100 * 2 = 100. Far away the result turns
        // negative, which the chooser discards.
        case RENDER_LIGHT_POINT: return I - (worldRender_Distance(p, Vector3{light.position[0], light.position[1], light.position[2]}) - r) * light.falloff;
        case RENDER_LIGHT_SPOT: {
            float len;
            worldRender_NormalizeFast(&v, &len);
            const float d = len - r;
            if (!(d < light.range)) return 0.0f;
            Vector3 dir{light.direction[0], light.direction[1], light.direction[2]};
            worldRender_NormalizeFast(&dir, nullptr);
            // A thing at the light's own position is in its cone.
            const float c = len > 0.0f ? mathVector_Dot3(v, dir) : 1.0f;
            // The vector runs from the light to the thing, so the cosine is 1 on the axis and
            // shrinks towards the cone's edge.
            if (!(c >= light.coneThreshold)) return 0.0f;
            // Intensity 300 at distance 100 with falloff 1 and a cosine of 0.9 weighs 180.
            return (I - d * light.falloff) * c;
        }
        case RENDER_LIGHT_CONSTANT: return light.baseIntensity;
        case RENDER_LIGHT_INVSQUARE: {
            float len;
            worldRender_NormalizeFast(&v, &len);
            const float d = len - r;
            if (!(d <= light.range)) return 0.0f;
            // Inside the thing's radius, or with no falloff, the square law
            // would divide by zero: the light then weighs its full intensity.
            const float den = d * d * light.falloff;
            if (!(den > 1e-6f)) return I;
            // Intensity 400 at distance 10 with falloff 0.5 weighs 400 / 50 = 8.
            return I / den;
        }
        default: return 0.0f;
    }
}

// Constant lights sort behind all others whatever their weight; within each kind the heavier comes
// first. Equal weights return 0, so a stable sort keeps them in the order they were considered.
int worldRender_CompareLights(const WorldChosenLight* a, const WorldChosenLight* b)
{
    const bool ca = a->pLight->type == RENDER_LIGHT_CONSTANT;
    const bool cb = b->pLight->type == RENDER_LIGHT_CONSTANT;
    if (ca != cb) return ca ? 1 : -1;
    if (a->weight > b->weight) return -1;
    if (a->weight < b->weight) return 1;
    return 0;
}

namespace {

// Offers lights one by one for a thing at p with radius r, keeping the heaviest in the shared
// array. That array is unsorted until worldRender_ChooseThingLights sorts it.
struct LightChooser {
    uint32_t maxLights;
    Vector3 p;
    float r;

    void Consider(RenderLight* l)
    {
        const float w = worldRender_LightWeight(*l, p, r);
        // Drops weights of zero and below, and those that are not numbers.
        if (!(w > 0.0f)) return;
        if (worldRender_numChosenLights < maxLights) {
            worldRender_aChosenLights[worldRender_numChosenLights++] = {l, w};
            return;
        }
        // With no lights allowed the array is empty and has no weakest entry to compare with.
        if (!maxLights) return;
        uint32_t weakest = 0;
        for (uint32_t i = 1; i < worldRender_numChosenLights; ++i)
            if (worldRender_aChosenLights[i].weight < worldRender_aChosenLights[weakest].weight) weakest = i;
        // Only a strictly heavier light takes a place, so on a tie the earlier one stays. With 50
        // and 80 held and two allowed, 60 replaces 50, but another 50 does not.
        if (w > worldRender_aChosenLights[weakest].weight) worldRender_aChosenLights[weakest] = {l, w};
    }

    void ConsiderThingsOf(GameSector* s)
    {
        for (GameThing* t = s->pThings; t; t = t->pNextInSector)
            if (CarriesLight(t)) Consider(&t->pDynamicLight->light);
    }
};

}  // namespace

void worldRender_ChooseThingLights(GameThing* pThing, uint32_t maxLights)
{
    // Clearing comes before every early return, so a thing without a sector ends up with no lights
    // rather than those of the previous thing.
    renderMain_ClearLights();
    worldRender_numChosenLights = 0;
    if (!STD_ASSERT(pThing)) return;
    // The shared array has RENDER_MAX_THINGLIGHTS entries, and a larger limit would write past it.
    if (!STD_ASSERT(maxLights <= RENDER_MAX_THINGLIGHTS)) maxLights = RENDER_MAX_THINGLIGHTS;
    GameSector* sector = pThing->pSector;
    if (!sector) return;
    // A thing that does not collide is weighed as a point, with radius 0.
    LightChooser c{maxLights, pThing->matrix.pos, pThing->collide ? pThing->radius : 0.0f};
    // A model with baked lighting takes no light from the sector's own list nor the world light,
    // only carried ones, unless the render flag turns baked lighting off.
    const bool staticLights = !worldRender_HasBakedLighting(pThing->pRenderModel) ||
                              (renderOptions.renderFlags & RENDER_FLAG_NOPRELIT);
    if (staticLights && sector->aLights)
        for (uint32_t i = 0; i < sector->numLights; ++i) c.Consider(&sector->aLights[i]);
    CarriedLights& carried = worldRender_carriedLights;
    // The gathered ranges are numbered by position in the visible list, so they are used only when
    // their count matches it: three sectors need four entries.
    if (carried.bGathered && carried.aStart.size() == worldRender_visibleSectors.numSectors + 1u) {
        // The same lights in the same order as walking the sectors' things.
        auto considerSector = [&c, &carried](uint32_t i) {
            for (uint32_t k = carried.aStart[i]; k < carried.aStart[i + 1]; ++k) c.Consider(carried.aLights[k]);
        };
        // The number of sectors stands for "not found", since no valid index reaches it.
        uint32_t own = worldRender_visibleSectors.numSectors;
        for (uint32_t i = 0; i < worldRender_visibleSectors.numSectors && own == worldRender_visibleSectors.numSectors; ++i)
            if (worldRender_visibleSectors.aSectors[i].pSector == sector) own = i;
        // The thing's own sector goes first. Ties favour the earlier light, so changing this order
        // could change which lights win.
        if (own < worldRender_visibleSectors.numSectors) considerSector(own);
        else c.ConsiderThingsOf(sector);
        for (uint32_t i = 0; i < worldRender_visibleSectors.numSectors; ++i)
            if (worldRender_visibleSectors.aSectors[i].pSector != sector) considerSector(i);
    } else {
        c.ConsiderThingsOf(sector);
        for (uint32_t i = 0; i < worldRender_visibleSectors.numSectors; ++i) {
            GameSector* s = worldRender_visibleSectors.aSectors[i].pSector;
            if (s != sector) c.ConsiderThingsOf(s);
        }
    }
    // The world light comes last and only into a free place, so it never pushes out a nearer
    // light.
    if ((sector->flags & SECTOR_WORLDLIGHT) && staticLights && sector->pWorld &&
        worldRender_numChosenLights < maxLights)
        c.Consider(&sector->pWorld->worldLight);

    std::stable_sort(worldRender_aChosenLights, worldRender_aChosenLights + worldRender_numChosenLights,
                     [](const WorldChosenLight& a, const WorldChosenLight& b) {
                         return worldRender_CompareLights(&a, &b) < 0;
                     });
    // Added in sorted order, heaviest first and constant lights last.
    for (uint32_t i = 0; i < worldRender_numChosenLights; ++i)
        renderMain_AddLight(renderMain_pCurrentCamera, worldRender_aChosenLights[i].pLight);
}

// ---- sectors --------------------------------------------------------------------

uint32_t GameSector::DrawSurfaces(RenderCamera* pRenderCamera)
{
    if (!STD_ASSERT(pRenderCamera)) return 0;
    std::memcpy(drawMatrix, pRenderCamera->combined.m, sizeof drawMatrix);
    if (aVertices) funcDraw_SetVertexPool(&aVertices[0].x, numVertices);
    const bool reflections = worldRender_ReflectionsOn();
    const uint32_t rflags = renderOptions.renderFlags;
    uint32_t faces = 0;
    for (uint32_t g = 0; g < numGroups; ++g) {
        GameSurfaceGroup& grp = aGroups[g];
        const bool mirror = (grp.flags & SURFACEGROUP_MIRROR) != 0;
        // With reflections on, the mirror overlay draws these groups; with them off, they are
        // drawn here like any other surface.
        if (mirror && reflections) continue;
        if (grp.flags & SURFACEGROUP_SKIPSPHERE) {
            if (!mirror) continue;
            // A mirror group reached here has no reflection to show, so one without a material is
            // given the black one. The pointer is stored in the group, so the lookup happens once.
            if (!grp.pMaterial && renderMaterial_bStartup) grp.pMaterial = renderMaterial_Get("black", 0);
        }
        if ((rflags & RENDER_FLAG_FOGCLEAR) && !(grp.flags & SURFACEGROUP_FLOOR)) continue;
        if ((grp.flags & SURFACEGROUP_SKY) && !(rflags & RENDER_FLAG_SKYASGROUPS)) {
            // Sky surfaces are not drawn. Their screen rectangles widen the area that
            // worldRender_DrawSky fills later, so the sectors have to be drawn before the sky.
            for (uint32_t k = 0; k < grp.numSurfaces; ++k) {
                float ndc[4], vp[4];
                if (!grp.pSurfaces[k].GetScreenBounds(pRenderCamera->combined.m, ndc)) continue;
                worldRender_ToViewport(pRenderCamera, ndc, vp);
                worldEffects_AddSkyRect(vp);
            }
            continue;
        }
        uint32_t mode = WORLDRENDER_GROUP_OPAQUE;
        // The always-mode-0 flag wins over both the see-through flags and a translucent material.
        if (!(grp.flags & SURFACEGROUP_ALWAYSMODE0) &&
            ((grp.flags & (SURFACEGROUP_SEETHROUGH1 | SURFACEGROUP_SEETHROUGH2)) ||
             (grp.pMaterial && (grp.pMaterial->flags & WORLDRENDER_MATERIAL_TRANSLUCENT))))
            mode = WORLDRENDER_GROUP_TRANSLUCENT;
        const int n = funcDraw_SurfaceGroup(&grp, mode);
        // Only a positive result counts as faces; adding a negative one to an unsigned total would
        // wrap it.
        if (n > 0) faces += static_cast<uint32_t>(n);
    }
    return faces;
}

void GameSector::DrawClipped(const WorldRenderView* pCamera, const float* rect)
{
    if (!numGroups) return;
    RenderCamera* cam = pCamera->pRenderCamera;
    // Sectors are held to their own rectangles only with the debug flag set and the view not
    // frozen; otherwise the whole view is open.
    if ((mainPlatform_debugFlags & WORLDRENDER_DEBUG_CLIPSECTORS) && !worldRender_Frozen()) {
        worldRender_ClipToRect(cam, rect);
    } else {
        worldRender_ResetClip(cam);
    }
    worldRender_stats.numFaces += DrawSurfaces(cam);
    // Flushed once per sector, before the next one sets its own clip and vertex pool.
    funcDraw_FlushCache(0);
}

void GameSector::DrawThings(const WorldRenderView* pCamera, const float* rect, int bMirror)
{
    (void)rect;
    float amb[3];
    float ambScaled[3];
    for (int i = 0; i < 3; ++i) {
        const float w = pWorld ? pWorld->ambient[i] : 0.0f;
        // Each channel takes the brighter of the sector's and the world's ambient light, so the
        // world's value is a lower bound.
        amb[i] = std::max(ambient[i], w);
        // Scales the ambient down for the renderer: 255 becomes about 0.65.
        ambScaled[i] = amb[i] * 0.0025510204f;
    }
    renderMain_SetAmbient(ambScaled);
    const uint32_t passFlags = bMirror ? 1u : 0u;
    // Nearest first: what a nearer thing hides then fails the depth test
    // before it is shaded, which a crowd seen from behind its first rank
    // needs. Solid things cover what is there, so their order changes
    // nothing drawn; see-through ones are deferred and drawn farthest first.
    std::vector<GameThing*>& order = worldRender_drawOrder;
    order.clear();
    // Carried things are left out because GameThing::Render draws them with their carrier; listing
    // them here would draw them twice.
    for (GameThing* t = pThings; t; t = t->pNextInSector)
        if (!t->pAttachedTo) order.push_back(t);
    if (const RenderCamera* cam = pCamera ? pCamera->pRenderCamera : nullptr)
        std::stable_sort(order.begin(), order.end(), [cam](const GameThing* a, const GameThing* b) {
            return worldRender_ViewDepth(cam, a->matrix.pos) < worldRender_ViewDepth(cam, b->matrix.pos);
        });
    // The list is shared by all sectors, so nothing called from this loop may start another
    // DrawThings, which would clear it.
    for (size_t i = 0; i < order.size(); ++i) {
        GameThing* t = order[i];
        if (t->pRenderModel) {
            // Items never fall below 100 in any channel, so they stay visible in the dark: an
            // ambient of 30 becomes 100, while 140 stays 140.
            for (int i = 0; i < 3; ++i)
                t->pRenderModel->lightColor[i] = t->IsItem() ? std::max(amb[i], 100.0f) : amb[i];
        }
        t->Render(pCamera, passFlags);
    }
    order.clear();  // nothing of this frame's is kept past it
    // The count is held to the size of the region array.
    const uint32_t nRegions = std::min<uint32_t>(numRegions, SECTOR_MAX_REGIONS);
    for (uint32_t i = 0; i < nRegions; ++i) {
        GameThing* t = aRegions[i];
        if (!t || t->type != THING_TYPE_REGION) continue;
        GameRegion* r = static_cast<GameRegion*>(t);
        if (!((r->regionFlags & REGION_FLAG_DRAWN) || (renderOptions.renderFlags & RENDER_FLAG_DRAWREGIONS))) continue;
        // The stamp lets a region be rendered only once per frame, even when several sectors list
        // it.
        if (r->frameStamp == renderMain_frameNum) continue;
        r->frameStamp = renderMain_frameNum;
        r->Render(pCamera, 0);
    }
}

void GameSector::DrawReflections(RenderCamera* pRenderCamera)
{
    if (!STD_ASSERT(flags & SECTOR_HASREFLECTIONS)) return;
    (void)pRenderCamera;
    for (uint32_t g = 0; g < numGroups; ++g)
        if (aGroups[g].flags & SURFACEGROUP_MIRROR) funcDraw_SurfaceGroup(&aGroups[g], WORLDRENDER_GROUP_MIRROROVERLAY);
}

// ---- things ---------------------------------------------------------------------

void GameThing::Render(const WorldRenderView* pCamera, uint32_t renderPassFlags)
{
    // Hiding a thing also hides everything it carries, along with its halo and twinkle.
    if (renderFlags & THING_RENDER_HIDDEN) return;
    // Comes before the tests on the model, so an emitter is touched even when the thing's model is
    // not drawn.
    if (pEmitter) pEmitter->Touch();
    const bool mirror = (renderPassFlags & 1) != 0;
    bool drawModel = pRenderModel != nullptr;
    if (mirror && (flags & THING_FLAG_NOTINMIRROR)) drawModel = false;
    // The thing the first-person camera looks out of is left out of the direct view but still
    // appears in mirrors.
    if (!mirror && (renderFlags & THING_RENDER_FIRSTPERSON)) drawModel = false;
    if (drawModel) {
        // A thing the controlled actor cannot perceive is not drawn, nor what
        // it carries; one it barely perceives is drawn see-through.
        if (GameActor* pViewer = GetCurrentControl(); pViewer && !IsVisibleTo(pViewer)) return;
        // The view test below reads the root bone's animated pose, so the mixer is applied before
        // it.
        pRenderModel->ApplyMixer();
        if ((renderFlags & THING_RENDER_TRANSLUCENT) || pRenderModel->fAlpha < 1.0f) {
            // A deferred thing has no lights chosen yet and casts no shadow. What it carries is
            // still rendered right away, further down.
            if (worldRender_numDeferred < WORLDRENDER_MAX_DEFERRED) worldRender_apDeferred[worldRender_numDeferred++] = this;
        } else {
            // A thing moving together with a partner is placed by the partner's matrix.
            const Matrix34& m = pMotionPartner && pMotionPartner != this ? pMotionPartner->matrix : matrix;
            // Out of the view, nothing of the model goes to the driver; but a
            // shadow thrown from out of view may fall in it, so one that may
            // cast a shadow still chooses its lights and casts it.
            const bool seen = worldRender_InViewCone(renderMain_pCurrentCamera, this, m);
            if (seen || worldRender_MayCastShadow(pCamera, this)) {
                // Lights are chosen before the draw that uses them, and the shadows after it read
                // the same choice.
                worldRender_LightThing(this);
                if (seen) worldRender_DrawModel(this, m);
                worldRender_CastShadows(pCamera, this);
            }
        }
    }
    // This flag ends the work for the thing altogether: nothing attached is drawn, and no halo or
    // twinkle is added.
    if (pRenderModel && (pRenderModel->flags & WORLDRENDER_INSTANCE_NOATTACH)) return;
    // Carried things are left out of their sector's pass and drawn with their
    // carrier, in its light (a carrier never carries itself, so this ends);
    // the carrier the first-person camera looks out of shows none of them.
    const uint32_t nAttached = (renderFlags & THING_RENDER_FIRSTPERSON) ? 0 : GetNumAttachments();
    for (uint32_t i = 0; i < nAttached; ++i) {
        GameThing* a = GetNthAttachment(i);
        if (!a) continue;
        // The carrier's light colour is copied down before the carried thing renders, so in a
        // chain of carried things it reaches the last one.
        if (a->pRenderModel && pRenderModel)
            for (int c = 0; c < 3; ++c) a->pRenderModel->lightColor[c] = pRenderModel->lightColor[c];
        a->Render(pCamera, renderPassFlags);
    }
    if (renderFlags & THING_RENDER_HALO) UpdateHalo(pCamera);
    if ((renderFlags & THING_RENDER_TWINKLE) && !pAttachedTo) AddTwinkle(pCamera);
}

void worldRender_DrawDeferredThings()
{
    const RenderCamera* cam = renderMain_pCurrentCamera;
    if (cam) {
        // Sorted nearest first and then walked backwards, so the farthest is drawn first and
        // nearer ones blend over it. Without a camera they are drawn in reverse order of being
        // added.
        std::stable_sort(worldRender_apDeferred, worldRender_apDeferred + worldRender_numDeferred,
                         [cam](GameThing* a, GameThing* b) {
                             return worldRender_ViewDepth(cam, a->matrix.pos) < worldRender_ViewDepth(cam, b->matrix.pos);
                         });
    }
    for (uint32_t i = worldRender_numDeferred; i-- > 0;) {
        GameThing* t = worldRender_apDeferred[i];
        if (!t->pRenderModel) continue;
        // The view test was put off when the thing was deferred and is made here.
        if (!worldRender_InViewCone(cam, t, t->matrix)) continue;
        if (!worldRender_HasBakedLighting(t->pRenderModel)) worldRender_LightThing(t);
        worldRender_DrawModel(t, t->matrix);
    }
    // Emptied even when things were skipped, so none of this pass's pointers reach the next one.
    worldRender_numDeferred = 0;
}

// Must run while the world's sectors still exist, because each listed sector is asked for its
// world.
void worldRender_ForgetWorld(const GameWorld* pWorld)
{
    worldRender_carriedLights.Forget();
    for (GameVisibleSectors* l : {&worldRender_visibleSectors, &worldRender_reflectionSectors}) {
        bool ours = false;
        // One sector of the world, or a null entry, is enough to empty the whole list. An empty
        // visible list also makes a frozen view build a new one.
        for (uint32_t i = 0; i < l->numSectors && !ours; ++i)
            ours = !l->aSectors[i].pSector || l->aSectors[i].pSector->pWorld == pWorld;
        if (ours) l->numSectors = 0;
    }
}

// ---- the frame ------------------------------------------------------------------

void worldRender_Draw(GameWorld* pWorld, const WorldRenderView* pCamera)
{
    // Reset before the checks, so a frame that cannot be drawn reports zeros and not the last
    // frame's numbers.
    worldRender_stats = {};
    if (!STD_ASSERT(pCamera) || !STD_ASSERT(pCamera->pRenderCamera) || !STD_ASSERT(pCamera->pInSector)) return;
    RenderCamera* cam = pCamera->pRenderCamera;
    if (!cam->pCanvas) return;
    const uint32_t rflags = renderOptions.renderFlags;
    const uint32_t dflags = renderOptions.detailFlags;

    // A freeze keeps the last frame's sectors; with none kept (a new world)
    // the list is built as in any frame.
    if (!worldRender_Frozen() || worldRender_visibleSectors.numSectors == 0) {
        cam->SetCurrent();
        if ((worldRender_locationFlags & WORLDRENDER_LOCATION_FOGCLEAR) || (rflags & RENDER_FLAG_FOGCLEAR) ||
            (dflags & RENDER_DETAIL_NOHWTRANSFORM))
            funcMain_Clear(renderMain_fogColor, 0);
        else
            funcMain_Clear(0, 1);
        // The camera's own sector starts with the whole canvas as its rectangle.
        const float whole[4] = {0.0f, 0.0f, cam->pCanvas->x1, cam->pCanvas->y1};
        GameSector::BeginVisibleList(&worldRender_visibleSectors, cam, pCamera->pInSector, whole);
        for (uint32_t i = 0; i < worldRender_visibleSectors.numSectors; ++i)
            worldRender_visibleSectors.aSectors[i].pSector->lastDrawnFrame = renderMain_frameNum;
        // Runs before any surface is drawn, because decals and light blobs are drawn through the
        // surface groups. A frozen frame skips it, so the effects stand still with the sectors.
        worldEffects_Update(pCamera, &worldRender_visibleSectors);
    }
    worldRender_stats.numSectors = worldRender_visibleSectors.numSectors;

    // The mirrored scene has to come before the ordinary surfaces, since it clears and resets the
    // camera when it is done.
    if (!(dflags & RENDER_DETAIL_NOREFLECTIONS)) worldRender_DrawReflections(pWorld, pCamera);

    if (!(rflags & RENDER_FLAG_NOWORLD)) {
        for (uint32_t i = 0; i < worldRender_visibleSectors.numSectors; ++i) {
            GameVisibleSector& v = worldRender_visibleSectors.aSectors[i];
            if (!v.pSector->numGroups) continue;
            if ((mainPlatform_debugFlags & WORLDRENDER_DEBUG_CLIPSECTORS) && !worldRender_Frozen())
                worldRender_ClipToRect(cam, v.rect);
            else
                worldRender_ResetClip(cam);
            worldRender_stats.numFaces += v.pSector->DrawSurfaces(cam);
            funcDraw_FlushCache(0);
        }
    }

    // Comes after every sector has added its sky surfaces to the sky rectangle.
    if (!(dflags & RENDER_DETAIL_NOHWTRANSFORM) && !(rflags & RENDER_FLAG_NOSKYMODEL)) worldRender_DrawSky(pWorld, cam);
    cam->ResetClip();

    // Despite its name, this flag decides whether the main pass draws things at all; the mirror
    // pass does not ask for it.
    if (mainPlatform_debugFlags & WORLDRENDER_DEBUG_DRAWTHINGS) {
        // Gathered anew, because the mirror pass forgets its lights when it ends. Forgetting them
        // below keeps no pointer to a thing's light past the frame.
        worldRender_carriedLights.Gather();
        for (uint32_t i = 0; i < worldRender_visibleSectors.numSectors; ++i) {
            GameVisibleSector& v = worldRender_visibleSectors.aSectors[i];
            v.pSector->DrawThings(pCamera, v.rect, 0);
        }
        // Waits until all sectors have drawn their solid things, so see-through ones blend over a
        // finished scene and are sorted across sectors.
        worldRender_DrawDeferredThings();
        worldRender_carriedLights.Forget();
    }
    funcDraw_SortedGroups(0, 0, 0);
    simParticle_UpdateEmitters();
    worldEffects_Draw(pCamera, pWorld);
    const float black[3] = {0.0f, 0.0f, 0.0f};
    // Ambient light still holds the last sector's values, so it is set to black for whatever is
    // drawn next.
    renderMain_SetAmbient(black);
    funcDraw_FlushCache(1);
}
