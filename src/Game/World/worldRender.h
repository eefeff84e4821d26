#pragma once
// Drawing of the running location once a frame: the sectors seen from the
// camera's sector, a mirror image where a mirror is in view, the surface
// groups, the sky model, the things with their lights and shadows, then the
// world effects. Also the choice of the lights that light each thing, and
// three small numeric helpers that collision and walking share.
//
// The world camera does not exist yet: worldRender_Draw takes the render
// camera and the sector it stands in from the caller.

#include <cstdint>

#include "Game/Gamelib/gameSector.h"
#include "Render/rasterLib.h"
#include "Render/renderOptions.h"
#include "math/mathVector.h"

struct GameWorld;
struct Matrix34;
struct RenderCamera;
class GameThing;

// What worldRender_Draw needs of a camera: its render camera and the sector
// it stands in.
struct WorldRenderView {
    RenderCamera* pRenderCamera;
    GameSector* pInSector;
};

// Surface-group flags read by world drawing (beside those of gameSector.h).
constexpr uint32_t SURFACEGROUP_SKY = 0x200;
constexpr uint32_t SURFACEGROUP_ALWAYSMODE0 = 0x4000000;

// Material flags that make a group translucent.
constexpr uint32_t WORLDRENDER_MATERIAL_TRANSLUCENT = 0x40 | 0x2000000;

// renderFlags of the render options read here.
constexpr uint32_t RENDER_FLAG_FOGCLEAR = 0x20;      // clear with the fog colour; flagged groups only
constexpr uint32_t RENDER_FLAG_NOWORLD = 0x40;
constexpr uint32_t RENDER_FLAG_SKYASGROUPS = 0x100;
constexpr uint32_t RENDER_FLAG_NOSKYMODEL = 0x200;
constexpr uint32_t RENDER_FLAG_DRAWREGIONS = 0x800;

// Developer display toggles (mainPlatform_debugFlags).
constexpr uint32_t WORLDRENDER_DEBUG_CLIPSECTORS = 0x8;
constexpr uint32_t WORLDRENDER_DEBUG_DRAWTHINGS = 0x10;
constexpr uint32_t WORLDRENDER_DEBUG_FREEZE = 0x40;

// Thing renderFlags read here.
constexpr uint32_t THING_RENDER_HALO = 0x1;
constexpr uint32_t THING_RENDER_HIDDEN = 0x2;
constexpr uint32_t THING_RENDER_SHADOW = 0x4;
constexpr uint32_t THING_RENDER_FULLSHADOW = 0x8;
constexpr uint32_t THING_RENDER_HALOFLAG = 0x10;
constexpr uint32_t THING_RENDER_TWINKLE = 0x20;
constexpr uint32_t THING_RENDER_TRANSLUCENT = 0x40;
constexpr uint32_t THING_RENDER_FIRSTPERSON = 0x80;
// A thing flag: not drawn in the mirror pass.
constexpr uint32_t THING_FLAG_NOTINMIRROR = 0x10;

constexpr uint32_t WORLDRENDER_MAX_DEFERRED = 256;
constexpr uint32_t WORLDRENDER_MAX_MIRRORSECTORS = 8;
// Model-instance flags read here.
constexpr uint32_t WORLDRENDER_INSTANCE_REGION = 0x2;
constexpr uint32_t WORLDRENDER_INSTANCE_NOATTACH = 0x10000;

// Render-state flags set around the sky model and the mirror pass.
constexpr uint32_t WORLDRENDER_STATE_SKY = 6;
constexpr uint32_t WORLDRENDER_STATE_MIRROR = 8;

// Draw modes of funcDraw_SurfaceGroup.
constexpr uint32_t WORLDRENDER_GROUP_OPAQUE = 0;
constexpr uint32_t WORLDRENDER_GROUP_TRANSLUCENT = 32;
constexpr uint32_t WORLDRENDER_GROUP_MIRROROVERLAY = 192;

struct WorldRenderStats {
    uint32_t numSectors;
    uint32_t numThings;
    uint32_t numFaces;
};

// One chosen light of the thing being drawn.
struct WorldChosenLight {
    RenderLight* pLight;
    float weight;
};

extern WorldRenderStats worldRender_stats;
extern GameVisibleSectors worldRender_visibleSectors;
extern GameVisibleSectors worldRender_reflectionSectors;
extern WorldChosenLight worldRender_aChosenLights[RENDER_MAX_THINGLIGHTS];
extern uint32_t worldRender_numChosenLights;
// The current location's flags (0x40: clear with the fog colour) and the
// thing under the cursor; set by whoever enters the location and by the game
// screens' pick.
extern uint32_t worldRender_locationFlags;
constexpr uint32_t WORLDRENDER_LOCATION_FOGCLEAR = 0x40;

void worldRender_Draw(GameWorld* pWorld, const WorldRenderView* pCamera);
void worldRender_DrawDeferredThings();
// Called as a world goes: the visible-sector lists (which a frozen frame
// draws again) let go of its sectors.
void worldRender_ForgetWorld(const GameWorld* pWorld);
void worldRender_ChooseThingLights(GameThing* pThing, uint32_t maxLights);
// Whether any of a thing's model drawn with matrix m may show in the
// camera's view: false only when a sphere about its box, placed as its draw
// places it, lies wholly outside one side of the view. True without a camera
// or a model.
bool worldRender_InViewCone(const RenderCamera* cam, const GameThing* pThing, const Matrix34& m);
// qsort-style order of chosen lights: constant lights last, then stronger first.
int worldRender_CompareLights(const WorldChosenLight* a, const WorldChosenLight* b);
// The weight of one light for a thing at p with radius r; 0 or below: unused.
float worldRender_LightWeight(const RenderLight& light, const Vector3& p, float r);

float worldRender_InvSqrt(float x);
float worldRender_NormalizeFast(Vector3* v, float* pLength);
float worldRender_Distance(const Vector3& a, const Vector3& b);

// Union of two rectangles (x0, y0, x1, y1); 1 when the result differs from pRect2.
int mathMisc_RectUnion(float* pResult, const float* pRect1, const float* pRect2);
