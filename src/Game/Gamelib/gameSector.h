#pragma once
// Sectors, surfaces, surface groups and portals of a world, and the
// visible-sector list: a flood from the camera's sector through the portals
// it can see, each sector carrying the screen rectangle it is seen through.
//
// The records the raster driver reads in place (sectors, surface groups,
// surfaces, vertex records, planes) are declared with its interface, in
// Render/renderWorld.h.

#include <cstdint>
#include <utility>
#include <vector>

#include "Render/rasterLib.h"
#include "Render/renderWorld.h"
#include "math/mathVector.h"

class StdByteReader;
struct GameWorld;
struct GameSector;
struct GameSurface;
struct GamePathNode;
struct RenderMaterial;
struct RenderCamera;
class GameThing;
struct WorldRenderView;

constexpr uint32_t SECTOR_MAX_VERTS = 16384;
constexpr uint32_t SECTOR_MAX_SURFACES = 4096;
constexpr uint32_t SECTOR_MAX_GROUPS = 512;
// Surface planes index the collision queries' 4096-entry mark table.
constexpr uint32_t SECTOR_MAX_SURFACEPLANES = 4096;
// A point nearer a plane than this counts as lying on it, in the plane tests
// of rays and of the sector clip alike.
constexpr float SECTOR_PLANE_TOLERANCE = 1e-5f;
constexpr uint32_t SECTOR_MAX_VISIBLE = 256;

constexpr uint32_t SECTOR_HASREFLECTIONS = 0x2;
constexpr uint32_t SECTOR_WORLDLIGHT = 0x10000;

constexpr uint32_t SURFACEGROUP_NOTSOLID = 0x4;
constexpr uint32_t SURFACEGROUP_SKIPSPHERE = 0x8;
constexpr uint32_t SURFACEGROUP_FLOOR = 0x1000;
constexpr uint32_t SURFACEGROUP_SEETHROUGH1 = 0x2000;
constexpr uint32_t SURFACEGROUP_SEETHROUGH2 = 0x4000;
constexpr uint32_t SURFACEGROUP_MIRROR = 0x8000;

constexpr uint32_t PORTAL_CLOSED = 0x1;
constexpr uint32_t PORTAL_INVISIBLE = 0x4;

constexpr uint8_t TREENODE_LEAF = 0x1;
constexpr uint8_t TREENODE_SOLID = 0x2;

struct GameTreeNode {
    uint16_t planeIndex;
    uint8_t flags;
    uint8_t unused;
    uint16_t front;
    uint16_t back;
};
static_assert(sizeof(GameTreeNode) == 8);


struct GamePortal {
    uint32_t flags;
    uint32_t unused;
    GamePortal* pLinkedPortal;
    GameSector* pLinkedSector;
    Vector3 corners[4];
    Vector3 normal;  // points into the portal's own sector
    uint32_t visFrame;
    int32_t linkedPortalIndex;  // as read
    int32_t linkedSectorIndex;  // as read

    bool IsVisible(const RenderCamera* camera);
    bool ClipToRect(const RenderCamera* camera, const float* rect, float* out) const;
};

struct GameSoundNode {
    void* pRecord;
    GameSoundNode* pPrev;
    GameSoundNode* pNext;
};

struct GameVisibleSector {
    GameSector* pSector;
    float rect[4];  // x0, y0, x1, y1
};

struct GameVisibleSectors {
    uint32_t numSectors;
    GameVisibleSector aSectors[SECTOR_MAX_VISIBLE];
};


// What the sectors of a level name beyond themselves as they are read: the
// light maps and path nodes come after the sectors in the file, and a portal
// may lead to a sector not read yet. Once the whole file is read,
// gameSector_LinkRest links them; false when any index the sectors hold
// (these or one met while reading) is out of range.
struct GameSectorLinks {
    std::vector<GameSurfaceLayer*> lightMapLayers;
    std::vector<GameSurface*> pathSurfaces;
    std::vector<GamePortal*> portals;
    bool bad = false;  // an index out of range met while reading
    // Room for the check of each sector's tree, kept from one sector to
    // the next.
    std::vector<uint8_t> treeState;
    std::vector<std::pair<uint32_t, int>> treeStack;
};
bool gameSector_LinkRest(GameWorld* w, const GameSectorLinks& links);

// Reads one 72-byte light record of a level file.
void gameSector_ReadLight(StdByteReader& r, RenderLight* light);

// Numbers visibility frames; never 0.
extern uint32_t gameSector_curVisFrame;
