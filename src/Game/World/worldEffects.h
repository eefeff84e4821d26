#pragma once
// The effects world drawing lays over the level: the animated light styles,
// light blobs (pools of light that things carrying a light throw on nearby
// surfaces), decals that fade, the walk-target marker, halos and lens-flare
// twinkles, and drop shadows. Decals and blobs are records the raster driver
// reads through the surface groups' lists (declared in Render/renderWorld.h);
// halos and twinkles go to it as halo lists.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "Game/Gamelib/gameSector.h"
#include "Render/renderWorld.h"
#include "Render/rasterLib.h"
#include "math/mathMatrix.h"
#include "math/mathVector.h"

struct GameWorld;
struct WorldRenderView;
struct RenderMaterial;
struct RenderModelMesh;
class GameThing;

constexpr uint32_t WORLDEFFECTS_MAX_HALOS = 32;
constexpr uint32_t WORLDEFFECTS_MAX_TWINKLES = 32;
constexpr uint32_t WORLDEFFECTS_MAX_SHADOWSURFACES = 2048;

constexpr uint32_t LIGHTSTYLE_TORCH1 = 1;
constexpr uint32_t LIGHTSTYLE_TORCH3 = 3;
constexpr uint32_t LIGHTSTYLE_PULSE1 = 4;
constexpr uint32_t LIGHTSTYLE_PULSE3 = 6;
constexpr uint32_t LIGHTSTYLE_FLUORO1 = 7;
constexpr uint32_t LIGHTSTYLE_FLUORO3 = 9;


struct WorldWalkTarget {
    uint32_t bActive;
    GameSurface* pSurface;
    Vector3 position;
    float age;  // seconds of real time
};

struct WorldTwinkleTimer {
    uint32_t bOn;
    uint32_t startTime, endTime, nextStart;  // game ms
    float value;                             // 0..1
};

extern uint32_t worldEffects_bStartup;
extern WorldDecal worldEffects_aDecals[WORLDEFFECTS_MAX_DECALS];
extern WorldLightBlob worldEffects_aBlobs[WORLDEFFECTS_MAX_BLOBS];
extern uint32_t worldEffects_numBlobs;
extern WorldWalkTarget worldEffects_walkTarget;
extern WorldTwinkleTimer worldEffects_twinkle;
extern GameThing* worldEffects_apHaloThings[WORLDEFFECTS_MAX_HALOS];
extern uint32_t worldEffects_numHalos;
extern RasterHalo worldEffects_aTwinkles[WORLDEFFECTS_MAX_TWINKLES];
extern uint32_t worldEffects_numTwinkles;
extern float worldEffects_skyRect[4];  // min x, min y, max x, max y
// Style state by style number; element 0 mirrors the twinkle value.
extern float worldEffects_aStyleValue[10];

extern RenderMaterial* worldEffects_pLightBlobMaterial;
extern RenderMaterial* worldEffects_pDropShadowMat;
extern RenderMaterial* worldEffects_pSilhouetteMat;
extern RenderMaterial* worldEffects_pWalkTargetMat;
extern RenderMaterial* worldEffects_pTwinkleMaterial;
extern RenderBitmap* worldEffects_pFullShadowBmp;

int worldEffects_Startup();
int worldEffects_Shutdown();
// Registers the nine animated light styles on, at intensity 0.
void worldEffects_RegisterLightStyles();
float worldEffects_TorchStyle(uint32_t style, uint32_t delta);
float worldEffects_PulseStyle(uint32_t style, uint32_t delta);
float worldEffects_FluoroStyle(uint32_t style, uint32_t delta);

void worldEffects_ResetTwinkle();
void worldEffects_ClearDecals();
int worldEffects_AddDecal(GameSector* pSector, const Vector3& normal, const Vector3& position, float rotation,
                          float size, uint32_t lifetime, RenderMaterial* pMaterial);
void worldEffects_SetWalkTarget(const Vector3& position, GameSurface* pSurface);
void worldEffects_ClearWalkTarget();
// Drops the walk-target marker when it stands in a world being destroyed.
void worldEffects_ForgetWorld(const GameWorld* pWorld);

void worldEffects_Update(const WorldRenderView* pCamera, GameVisibleSectors* pVisible);
void worldEffects_UpdateLightBlobs(GameVisibleSectors* pVisible);
void worldEffects_UpdateDecals(float gameDeltaSec);
void worldEffects_UpdateTwinkle(uint32_t gameTime);
void worldEffects_Draw(const WorldRenderView* pCamera, GameWorld* pWorld);

// Widens the frame's sky rectangle by a rectangle x0, y0, x1, y1.
void worldEffects_AddSkyRect(const float* rect);

// Clips a polygon (x, y, z triples; only x and z are used) with its texture
// coordinates in place against the convex polygon; returns the count left,
// 0 when fewer than 3 remain. The result never exceeds 64 vertices.
uint32_t worldEffects_ClipPolygon(Vector3* pVerts, Vector2* pUVs, uint32_t count, const Vector3* pPolygon,
                                  uint32_t polyCount);
// The same, carrying a shade per vertex along.
uint32_t worldEffects_ClipPolygonShaded(Vector3* pVerts, Vector2* pUVs, float* pShades, uint32_t count,
                                        const Vector3* pPolygon, uint32_t polyCount);
void worldEffects_TransformPoint(Vector3* pOut, const Vector3& point, const Matrix34& m);
Vector3 worldEffects_SurfaceNormal(const GameSurface* pSurface);
float worldEffects_SurfacePlaneDist(const GameSurface* pSurface);
// The texture of a material's current bitmap, made when it has none.
RasterTextureHandle worldEffects_MaterialTexture(RenderMaterial* pMaterial);

// Before each thing's shadows; then one shadow of the thing from the light (or
// the drop shadow that needs none). 1: drawn or none due; 0: light too weak.
void worldEffects_ResetShadowBudget();
int worldEffects_DrawShadow(const WorldRenderView* pCamera, GameThing* pThing, RenderLight* pLight);

// The software rasterizer of full shadows: a mesh's faces filled with 0xFFFF
// into the 16-bit bitmap, column from the transformed x, row from z.
void worldEffects_RasterizeMesh(RenderBitmap* bmp, const RenderModelMesh& mesh,
                                const std::function<Matrix34(uint32_t)>& boneMatrix);
// Points are (column, row) pairs.
void worldEffects_RasterizeTriangle(RenderBitmap* bmp, const float* a, const float* b, const float* c);
void worldEffects_FillSpan(RenderBitmap* bmp, int row, int x0, int x1);
