#pragma once
// Writer of level files (.kil, version 27), built from a short description.
//
// A level is described as plain records (rooms, portals, planes, lights, a
// path network, light maps); kilWriter_Write lays them out byte for byte.
// Every count field the writer emits is remembered by name in KilFile::at so
// that a test can patch it and make a malformed variant, for example
//     file.PatchU16("sector0.numVertices", 0);
// Box rooms joined by portals can be made with KilRooms. No gtest here:
// tools link this too.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using KilVec3 = std::array<float, 3>;

struct KilLight {
    uint32_t kind = 0;  // 0 point, 1 spot, 2 constant, 3 inverse square
    uint32_t style = 0;
    KilVec3 color{1, 1, 1};
    float intensity = 1;
    float baseIntensity = 1;
    KilVec3 direction{0, 0, -1};
    KilVec3 position{0, 0, 0};
    float cone = 0;
    float range = 100;
    float falloff = 1;
};

struct KilPlane {
    float nx = 0, ny = 0, nz = 0, d = 0;
};

struct KilTreeNode {
    uint16_t plane = 0;
    uint8_t flags = 0;  // bit 0 leaf, bit 1 solid leaf
    uint16_t front = 0;
    uint16_t back = 0;
};

// One vertex record: the vertex it names and its texture and light-map
// coordinates (the drawing data of the record: f32 u, v, lu, lv, then
// six bytes kept as zero).
struct KilVertRec {
    uint16_t vertex = 0;
    float u = 0, v = 0;
    float lu = 0, lv = 0;
};

struct KilSurface {
    uint16_t plane = 0;
    std::vector<KilVertRec> verts;
    int32_t pathNode = -1;
};

struct KilLayer {
    int32_t lightMap = -1;
    uint16_t value = 0;
};

struct KilGroup {
    int32_t material = -1;
    uint32_t flags = 0;
    std::vector<KilLayer> layers;
    std::vector<KilSurface> surfaces;
};

struct KilPortal {
    uint32_t flags = 0;  // bit 0 closed
    int32_t linkedPortal = 0;
    int32_t linkedSector = -1;
    std::array<KilVec3, 4> corners{};
    KilVec3 normal{0, 0, 0};  // points into the portal's own sector
};

struct KilSector {
    uint32_t flags = 0;
    KilVec3 ambient{0, 0, 0};
    std::vector<KilPlane> planes;         // bounding planes, normals inward
    std::vector<KilPlane> surfacePlanes;  // indexed by surfaces and tree nodes
    std::vector<KilTreeNode> treeNodes;
    std::vector<KilVec3> vertices;
    std::vector<KilGroup> groups;
    std::vector<KilPortal> portals;
    std::vector<KilLight> lights;
};

struct KilPathLink {
    uint16_t flags = 0;  // 1 start end is a wall, 2 far end is a wall, 4 players only, 8 no route point
    int32_t target = -1;
    float length = 0;
    KilVec3 direction{1, 0, 0};
    KilVec3 origin{0, 0, 0};
};

struct KilPathPlane {
    float nx = 0, ny = 0, d = 0;
};

struct KilPathNode {
    std::vector<KilPathLink> links;
    std::vector<KilPathPlane> planes;
};

struct KilLightMap {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint16_t> pixels;  // width * height, row by row
};

struct KilLevel {
    uint32_t tag = 0x4C494B00;
    uint32_t version = 27;
    KilLight worldLight;
    KilVec3 ambient{0, 0, 0};
    std::vector<std::string> materials;
    std::vector<KilSector> sectors;
    std::vector<KilPathNode> pathNodes;
    std::vector<KilLightMap> lightMaps;
};

struct KilFile {
    std::vector<uint8_t> bytes;
    std::map<std::string, size_t> at;  // offset of each named count and index field

    size_t Offset(const std::string& field) const;
    void PatchU8(const std::string& field, uint8_t v);
    void PatchU16(const std::string& field, uint16_t v);
    void PatchU32(const std::string& field, uint32_t v);
};

KilFile kilWriter_Write(const KilLevel& level);

// Light-map pixels as stored: a 0 pixel is followed by a u16 count of the
// zeros after it, which are not stored.
std::vector<uint16_t> kilWriter_EncodeLightMap(const std::vector<uint16_t>& pixels);

// Turns a level's geometry about the origin by the rotation r (row-major):
// vertices, bounding and surface planes, portals, the sectors' lights and the
// world light. The path network lies in the floor's plane, so it is turned
// with the rest by a turn about the vertical axis only; a level to be tilted
// is best built without paths.
void kilWriter_Turn(KilLevel& level, const double r[3][3]);

// Box rooms joined by portals: each room becomes one sector with six inward
// bounding planes and one surface group (material, optional light map on
// layer 0) holding the floor, ceiling and four walls, or, with floorApart,
// two: the floor's, then the walls and ceiling without the floor flag, as a
// level compiler groups them; a wall that a join
// opens is cut into strips around the opening. The sector's plane tree puts
// solid space behind each of the six walls, as a level compiler's would. With paths on, each room's
// floor also becomes a path node (planes of its four walls) and each join a
// link between the two nodes along the bottom edge of the opening.
struct KilBoxRoom {
    KilVec3 min{0, 0, 0};
    KilVec3 max{100, 100, 100};
    int32_t material = -1;
    int32_t lightMap = -1;
    uint32_t groupFlags = 0x1000;
    bool floorApart = false;
    uint32_t sectorFlags = 0;
    std::vector<KilLight> lights;
    // A ramp: the floor climbs by rise along riseAxis (0 x, 1 y) from the
    // room's min z at its low end, toward +axis when rise is positive and
    // toward -axis when negative. The end walls stand on the floor's height
    // there; the side walls' bottom edges follow the slope, so openings go
    // only into the end walls.
    float rise = 0;
    int riseAxis = 0;

    // The floor's height at a point of the room's plan, and at the end of
    // the rise axis on side 0 (min) or 1 (max).
    float FloorAt(float x, float y) const;
    float EndFloor(int side) const;
    // The floor's plane, normal up (into the room).
    KilPlane FloorPlane() const;
};

struct KilRooms {
    struct Join {
        int a = 0, b = 0;
        int axis = 0;  // 0: the rooms meet at an x plane, 1: at a y plane
        float a0 = 0, a1 = 0, z0 = 0, z1 = 0;
        uint32_t portalFlags = 0;
        // An opening in a wall ends at the wall's jambs on both sides: the
        // path's crossing points keep a walker's girth off them.
        uint16_t linkFlags = 0x3;
    };
    // A room of any convex plan: vertical walls on the edges of its corners
    // (counter-clockwise seen from above), a flat floor and ceiling. A plan
    // turned off the axes makes a turned room.
    struct Prism {
        std::vector<std::array<float, 2>> corners;
        float z0 = 0, z1 = 100;
        int32_t material = -1;
        int32_t lightMap = -1;
        std::vector<KilLight> lights;
    };
    // An opening in edge `edge` of prism `prism` (from its corner `edge` to
    // the next), u0 to u1 along the edge from that corner and z0 to z1 up,
    // into the room on the other side: a box (toBox) whose wall holds the
    // edge, or the prism whose edge runs the other way between the same
    // corners.
    struct PrismJoin {
        int prism = 0, edge = 0;
        bool toBox = false;
        int other = 0;
        float u0 = 0, u1 = 0, z0 = 0, z1 = 0;
    };
    std::vector<KilBoxRoom> rooms;
    std::vector<Join> joins;
    std::vector<Prism> prisms;  // sectors after the boxes'
    std::vector<PrismJoin> prismJoins;
    bool paths = true;

    int AddRoom(const KilBoxRoom& room);
    // The opening spans [a0, a1] along the other horizontal axis and [z0, z1] up.
    void JoinRooms(int a, int b, int axis, float a0, float a1, float z0, float z1, uint32_t portalFlags = 0);
    // Appends the rooms as sectors (and path nodes) to the level; false when a
    // join names rooms that do not share the wall.
    bool Build(KilLevel& level) const;
};

// The rooms most suites and fuzz targets stand things in: two box rooms 100
// wide, deep and high, side by side along x (0 to 100 and 100 to 200) with
// floors at z 0, joined by a doorway in their shared wall (y 30 to 70, z 0 to 80).
KilRooms kilWriter_TwoRooms();
// A grid of nx by ny box rooms, each `room` wide and deep and 100 high with
// its floor at z 0: room j * nx + i spans x from i * room and y from j * room,
// and each is joined to the next along x and along y by a doorway 30 to 70
// into the shared wall and 0 to 80 up.
KilRooms kilWriter_GridRooms(int nx, int ny, float room);
// A level of a hall (0..200 by 0..160, floor z 0, 120 high), a ramp room
// east of it (200..360 by 40..120) whose floor climbs 40 eastward, an upper
// room beyond (360..460 by 20..140, floor z 40), and a flight of four steps
// from the hall's north side (steps 8 high and 20 deep, 60..140 along x,
// from y 160) up to a landing at z 32 (y 240..300). Every join is a doorway
// 80 high over the floor of its higher side. West of the hall a wedge
// (prism 0) leads from an opening in its wall (y 50 to 110) to a room turned
// 20 degrees off the axes (prism 1, 100 by 80, its near edge from (-40, 30)
// toward (-5.8, 124)), both 100 high on z 0.
KilRooms kilWriter_RampAndSteps();
// The turn about z by yaw, then about x by pitch (radians), row-major for
// kilWriter_Turn.
void kilWriter_TurnMatrix(double yaw, double pitch, double r[3][3]);
