#pragma once
// The path network of a level and the path search over it.
//
// Nodes are convex floor regions bounded by 2D planes; a link is the edge a
// node shares with a neighbour. A search gives a route as crossing points on
// the shared edges, each chosen as near the straight start-goal line as the
// walker's radius allows, and points square in front of or behind an opening
// where a straight leg to or from its crossing would take the walker's girth
// round a post.

#include <cstdint>

#include "math/mathVector.h"

class StdByteReader;
struct GameWorld;
struct GameSurface;
class GameThing;

constexpr uint16_t PATHLINK_WALL_START = 0x1;  // the edge's start end is a wall
constexpr uint16_t PATHLINK_WALL_END = 0x2;    // the edge's far end is a wall
constexpr uint16_t PATHLINK_PLAYERS_ONLY = 0x4;
constexpr uint16_t PATHLINK_NO_POINT = 0x8;

constexpr uint32_t PATHNODE_OPEN = 0x1;
constexpr uint32_t PATHNODE_REACHED = 0x2;
constexpr uint32_t PATHNODE_NO_POINT = 0x4;

constexpr uint32_t PATH_MAX_POINTS = 256;

struct GamePathNode;

struct GamePathLink {
    GamePathNode* pFrom;
    GamePathNode* pTo;  // null when the file's index is out of range
    Vector3 origin;
    Vector3 direction;  // unit
    float length;
    uint16_t flags;
    int32_t targetIndex;  // as read
};

struct GamePathPlane {
    float nx, ny, d;  // (x, y) inside with margin r when x*nx + y*ny - d >= r
};

struct GamePathNode {
    uint8_t numLinks;
    GamePathLink* aLinks;
    uint8_t numPlanes;
    GamePathPlane* aPlanes;
    uint32_t searchStamp;
    uint32_t flags;
    float h;
    float g;
    float f;
    GamePathLink* pParentLink;
    Vector3 position;
    GamePathNode* pNextOpen;
    GamePathNode* pPrevOpen;

    // Pushes p inside the node's planes by radius (at most 4 passes) and puts
    // it on the surface's plane; false when it could not be brought inside.
    bool ClampPosition(Vector3* p, float radius, const GameSurface* surface) const;
};

struct GamePathPoint {
    // The link by which the point's node was entered; null for a point in
    // front of or behind an opening, where the walker turns to go through it
    // square, clear of its posts.
    GamePathLink* pLink;
    Vector3 point;
};

struct GamePath {
    uint32_t numPoints = 0;
    uint32_t capacity = 0;
    GamePathPoint* aPoints = nullptr;

    GamePath() = default;
    GamePath(const GamePath&) = delete;
    GamePath& operator=(const GamePath&) = delete;
    ~GamePath() { delete[] aPoints; }

    void Reserve(uint32_t n);
    void Append(const GamePath& other);
};

// How near, across the floor, a straight walk from a to b passes the wall
// ends (the door posts) of the link's edge; infinite for an edge without.
float gamePath_PostClearance(const GamePathLink* pLink, const Vector3& a, const Vector3& b);

// Reads the network section; false on a short read or on nodes that use
// more links or planes than the section's totals (the world keeps nothing).
bool gamePath_Read(GameWorld* pWorld, StdByteReader& fh);
void gamePath_Link(GameWorld* pWorld);
void gamePath_Free(GameWorld* pWorld);

// A route for a walking thing: its radius counts when it collides, and a
// non-player actor may not take links flagged 0x4. No walker: radius 0.
// 2: start and goal in one node; 1: a route was written into path; 0: none.
int gamePath_FindPath(GamePath* path, const Vector3* pStart, const GameSurface* startSurface,
                      const GameSurface* goalSurface, const Vector3* pEnd, const GameThing* walker, float maxCost);
// The same for a walker given by its radius and whether it is a non-player
// actor.
// A route from the start point on startSurface to the end point on
// goalSurface for a walker of that radius (the link flag 0x4 bars
// non-player actors). 2: start and goal in one node; 1: a route was written
// into path; 0: none.
int gamePath_FindPathFor(GamePath* path, const Vector3* pStart, const GameSurface* startSurface,
                         const GameSurface* goalSurface, const Vector3* pEnd, float radius, bool bNonPlayerActor,
                         float maxCost);
