#pragma once
// The world's records that the raster driver reads in place: sectors, their
// surface groups, surfaces, vertex records and planes, and the decals and
// light blobs that world effects hang on a group's lists. They are declared
// here, with the driver's interface, so that the driver needs nothing of the
// game; the game's modules (gameSector, worldEffects) use them from here and
// add their behaviour. The records are plain: the driver and the game share
// one layout.

#include <cstddef>
#include <cstdint>

#include "Render/rasterLib.h"
#include "math/mathVector.h"

class StdByteReader;
class GameThing;
struct GameWorld;
struct GameSector;
struct GameSurface;
struct GamePathNode;
struct GamePortal;
struct GameTreeNode;
struct GameSoundNode;
struct GameVisibleSectors;
struct GameSectorLinks;
struct RenderMaterial;
struct RenderCamera;
struct WorldRenderView;

constexpr uint32_t SECTOR_MAX_LAYERS = 4;
constexpr uint32_t SECTOR_MAX_REGIONS = 32;

constexpr uint32_t WORLDEFFECTS_MAX_DECALS = 500;
constexpr uint32_t WORLDEFFECTS_DECAL_MAXVERTS = 64;
constexpr uint32_t WORLDEFFECTS_MAX_BLOBS = 2048;

struct GamePlane {
    float nx, ny, nz, d;  // inside (or in front) when n.p - d >= 0
};


// A vertex record: the vertex it names, then the drawing data (f32 u, v of
// the texture and lu, lv of the light map at bytes 0..15 of aData, then six
// bytes kept).
struct GameSectorVert {
    uint16_t vertexIndex;
    uint8_t aData[22];
};
static_assert(sizeof(GameSectorVert) == 24);

struct GameSurfaceLayer {
    RenderMaterial* pLightMap;  // null when the index is negative
    int32_t lightMapIndex;
    uint16_t value;
};

// A node of a group's per-frame surface list: world effects' records start
// with these two words.
struct GameSurfaceListNode {
    GameSurface* pSurface;
    GameSurfaceListNode* pNext;
};

// The links a decal record carries after its first word.
struct GameSurfaceDecal {
    uint32_t word0;
    GameSurface* pSurface;
    GameSurfaceDecal* pPrev;
    GameSurfaceDecal* pNext;
};

struct GameSurfaceGroup {
    GameSector* pSector;
    RenderMaterial* pMaterial;  // null when the index is negative or the material could not be had
    GameSectorVert* pVertexRecords;
    GameSurface* pSurfaces;
    GameSurfaceLayer layers[SECTOR_MAX_LAYERS];
    uint16_t numLayers;
    uint16_t numSurfaces;
    uint16_t numSectorVerts;
    int32_t materialIndex;
    uint32_t flags;
    GameSurfaceListNode* pFrameList;
    uint32_t frameListFrame;
    GameSurfaceDecal* pDecals;
    Vector3 boundsMin;
    Vector3 boundsMax;
};

struct GameSurface {
    GameSurfaceGroup* pGroup;
    uint16_t planeIndex;
    uint8_t numVertices;
    GameSectorVert* pVertexRecords;
    uint32_t listFrame;
    uint32_t drawnFrame;
    GamePathNode* pPathNode;
    uint32_t id;  // (sector index << 22) | (surface index & 0x7FFFF)
    int32_t pathNodeIndex;  // as read

    // Bounding rectangle of the polygon in normalized device coordinates
    // through the 4x4 matrix (x0, y0, x1, y1); false when nothing is in view.
    bool GetScreenBounds(const float* matrix44, float* out) const;
    void AddToFrameList(GameSurfaceListNode* node);
    void AddDecal(GameSurfaceDecal* decal);
    void RemoveDecal(GameSurfaceDecal* decal);

    // Collision (simCollision): the polygon tested in 2D on its plane's two
    // dominant axes.
    bool ContainsPoint(const Vector3& p) const;
    bool CircleOverlaps(const Vector3& p, float r) const;
    bool RayHitsPlane(const Vector3& start, const Vector3& dir, float length, float* pT) const;
    bool SweepSphereToPlane(const Vector3& a, const Vector3& b, float r, Vector3* pContact) const;
};

struct GameSector {
    GameWorld* pWorld;
    uint32_t flags;
    uint32_t id;
    uint32_t numSurfaces;
    uint16_t numVertices;
    uint16_t numSectorVerts;
    uint16_t numLights;
    uint16_t numTreeNodes;
    uint16_t numRegions;
    uint16_t numSurfacePlanes;
    uint16_t numGroups;
    uint8_t numPortals;
    uint8_t numPlanes;
    GameSectorVert* aSectorVerts;
    GameSurface* aSurfaces;
    Vector3* aVertices;
    GameSurfaceGroup* aGroups;
    GamePortal* aPortals;
    GamePlane* aSurfacePlanes;
    GamePlane* aPlanes;
    GameTreeNode* aTreeNodes;
    GameThing* pThings;
    GameThing* aRegions[SECTOR_MAX_REGIONS];
    uint32_t visitStamp;
    uint32_t lastDrawnFrame;
    uint32_t lastVisibleFrame;
    uint32_t lastVisibleIndex;
    RenderLight* aLights;
    float ambient[3];
    GameSoundNode* pSectorSounds;
    GameSoundNode* pPointSounds;

    // Reads one sector record of a world's (pWorld and id set, the sectors
    // before it read) and links what it can; false on a short read or a
    // count or index that the sector's own arrays cannot hold (its arrays
    // are the world's, freed with it). What it names further on in the
    // file, and any index out of range, is left in links.
    bool Read(StdByteReader& file, GameSectorLinks& links, uint32_t* pByteCounter);
    // Turns the file's indices into pointers; false on any index out of range.
    bool Link();
    void Destroy();

    void AddPointSound(void* record);
    void AddSectorSound(void* record);
    void RemovePointSound(void* record);
    void RemoveSectorSound(void* record);

    // World drawing (worldRender): the sector's surface groups (faces drawn
    // returned), the same clipped to its rectangle, and its things.
    uint32_t DrawSurfaces(RenderCamera* pRenderCamera);
    void DrawClipped(const WorldRenderView* pCamera, const float* rect);
    void DrawThings(const WorldRenderView* pCamera, const float* rect, int bMirror);
    void DrawReflections(RenderCamera* pRenderCamera);
    float drawMatrix[16];  // the camera's combined matrix when the surfaces were last drawn

    // Collision (simCollision).
    bool ContainsPoint(const Vector3& p) const;
    GameSector* LocatePoint(const Vector3& p);
    bool SphereTouchesSolid(const Vector3& centre, float r) const;
    // Clips a ray to the bounding planes: the start moves forward by *pEnter
    // and *pLength shrinks; false when nothing of the ray is inside.
    bool ClipSegment(Vector3* pStart, const Vector3& dir, float* pLength, float* pEnter) const;

    static void BeginVisibleList(GameVisibleSectors* list, const RenderCamera* camera, GameSector* startSector,
                                 const float* rect);
    static void AddVisibleSector(GameVisibleSectors* list, const RenderCamera* camera, GameSector* sector,
                                 const float* rect);
};

// A decal as the raster driver reads it from a group's decal list: the list
// links first, then the polygon lying on its surface.
struct WorldDecal {
    GameSurfaceDecal link;  // word0: in use
    RenderMaterial* pMaterial;  // counted reference
    uint32_t numVertices;       // 3..64
    float aVertices[WORLDEFFECTS_DECAL_MAXVERTS * 3];
    float aUVs[WORLDEFFECTS_DECAL_MAXVERTS * 2];
    uint32_t createTime;  // game ms
    uint32_t lifetime;    // ms
    float lifeLeft;       // 1 at creation, 0 at the end
    float color[4];       // r, g, b, a 0..255
};
static_assert(offsetof(WorldDecal, link) == 0);

// A pool of light on one surface, on the surface's group frame list.
struct WorldLightBlob {
    GameSurfaceListNode node;
    RenderLight light;
    RenderMaterial* pMaterial;
    Vector3 point;
    float distance;
};
static_assert(offsetof(WorldLightBlob, node) == 0);
