#include "Game/Gamelib/gameSector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <emmintrin.h>
#include <utility>
#include <vector>

#include "Game/Gamelib/gamePath.h"
#include "Game/Gamelib/gameWorld.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "base/stdBytes.h"
#include "base/stdDebug.h"

uint32_t gameSector_curVisFrame = 0;

namespace {

// Smallest sizes of the records that counts are checked against before
// anything is allocated.
constexpr uint64_t GROUP_MIN_BYTES = 2 + 4 + 1 + 4 + 2;
constexpr uint64_t SURFACE_BYTES = 2 + 1 + 4;
constexpr uint64_t PORTAL_BYTES = 96;
constexpr uint64_t LIGHT_BYTES = 72;

// Deepest chain of floods the visible-sector list follows; a list never
// holds more than 255 sectors, so only rectangles growing round a loop of
// portals could go further.
constexpr int VIS_MAX_DEPTH = 1024;

Vector3 StoreVec3(__m128 v)
{
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    return {f[0], f[1], f[2]};
}

// The box around the vertices a group's records name (every index already
// checked against the sector's vertices, which are followed by room for a
// sixteen-byte read of the last).
void GroupBounds(GameSurfaceGroup& g, const GameSectorVert* records, const Vector3* vertices)
{
    g.boundsMin = g.boundsMax = Vector3{0, 0, 0};
    if (g.numSectorVerts == 0) return;
    // A vertex in the first three lanes, the fourth whatever follows it.
    const auto load = [vertices](const GameSectorVert& record) {
        return _mm_loadu_ps(&vertices[record.vertexIndex].x);
    };
    __m128 lo = load(records[0]), hi = lo;
    for (const GameSectorVert* rec = records + 1; rec != records + g.numSectorVerts; ++rec) {
        // minps and maxps give their second operand unless the first is
        // smaller (larger): the box stays as it is against a NaN or an equal
        // value, as std::min and max would keep it.
        const __m128 v = load(*rec);
        lo = _mm_min_ps(v, lo);
        hi = _mm_max_ps(v, hi);
    }
    g.boundsMin = StoreVec3(lo);
    g.boundsMax = StoreVec3(hi);
}

// n records, checked to fit, whose layout in memory is the file's own
// (little-endian fields in the file's order, no padding): copied whole.
template <typename T>
void CopyRecords(StdByteReader& r, T* a, uint32_t n)
{
    static_assert(std::endian::native == std::endian::little, "records are copied as the file stores them");
    static_assert(std::is_trivially_copyable_v<T>);
    if (n) std::memcpy(a, r.Here(), sizeof(T) * n);
    r.Skip(sizeof(T) * n);
}
static_assert(sizeof(GamePlane) == 16 && sizeof(Vector3) == 12);
static_assert(offsetof(GamePortal, normal) == offsetof(GamePortal, corners) + 4 * sizeof(Vector3));

// The largest vertex index of n vertex records at p (the index is a record's
// first two bytes), four records at a time: the four indices lie at bytes 0,
// 24, 48 and 72 of each 96, the first lanes of the first, fourth and (by 8
// bytes) second and fifth 16 bytes of them. The compares are signed, so the
// indices are taken with their top bit flipped.
uint16_t LargestVertexIndex(const uint8_t* p, uint32_t n)
{
    static_assert(sizeof(GameSectorVert) == 24 && offsetof(GameSectorVert, vertexIndex) == 0);
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    __m128i a = _mm_set1_epi16(static_cast<short>(0x8000)), b = a;
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4, p += 96) {
        const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
        const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 64));
        a = _mm_max_epi16(a, _mm_max_epi16(_mm_xor_si128(r0, flip), _mm_xor_si128(r2, flip)));
        b = _mm_max_epi16(b, _mm_max_epi16(_mm_xor_si128(r1, flip), _mm_xor_si128(r3, flip)));
    }
    uint16_t largest = static_cast<uint16_t>(std::max(_mm_extract_epi16(a, 0) ^ 0x8000, _mm_extract_epi16(b, 4) ^ 0x8000));
    for (; i < n; ++i, p += 24) largest = std::max(largest, stdBytes_U16At(p));
    return largest;
}

bool TreeIsAcyclic(const GameTreeNode* nodes, uint32_t n, std::vector<uint8_t>& state,
                   std::vector<std::pair<uint32_t, int>>& stack)
{
    if (n == 0) return true;
    // Trees as they are written list each branch before its children. Then
    // no walk comes back to a node it passed, and one reaches a branch twice
    // only where two branches (or both sides of one) name it, which one pass
    // over the nodes tells. Every child is in range already.
    state.assign(n, 0);
    bool ordered = true;
    for (uint32_t i = 0; i < n && ordered; ++i) {
        const GameTreeNode& t = nodes[i];
        if (t.flags & TREENODE_LEAF) continue;
        if (t.front <= i || t.back <= i) {
            ordered = false;
            break;
        }
        for (const uint16_t c : {t.front, t.back})
            if (!(nodes[c].flags & TREENODE_LEAF) && state[c]++) ordered = false;
    }
    if (ordered) return true;
    // Any other order is walked: 0 unvisited, 1 on the current path, 2 done;
    // an explicit stack of (node, next child) keeps a deep tree off the call
    // stack.
    state.assign(n, 0);
    stack.clear();
    stack.reserve(n);   // a path visits each node once at most
    stack.push_back({0, 0});
    state[0] = 1;
    while (!stack.empty()) {
        auto& [node, child] = stack.back();
        const GameTreeNode& t = nodes[node];
        if ((t.flags & TREENODE_LEAF) || child == 2) {
            state[node] = 2;
            stack.pop_back();
            continue;
        }
        uint32_t next = child == 0 ? t.front : t.back;
        ++child;
        if (state[next] == 1) return false;
        // Leaves may be shared, but a branch reached a second time would have
        // every walk below it repeated, doubling with each level of sharing.
        if (state[next] == 2 && !(nodes[next].flags & TREENODE_LEAF)) return false;
        if (state[next] == 0) {
            state[next] = 1;
            stack.push_back({next, 0});
        }
    }
    return true;
}

// ---- clipping -------------------------------------------------------------

struct Clip4 {
    float x, y, z, w;
};

struct Pt2 {
    float x, y;
};

constexpr int CLIP_MAX = 640;

// Cuts a polygon in clip space against w = nearW; returns the count kept.
int ClipNear(const Clip4* in, int n, Clip4* out, float nearW)
{
    int m = 0;
    for (int i = 0; i < n && m < CLIP_MAX - 1; ++i) {
        const Clip4& a = in[i];
        const Clip4& b = in[(i + 1) % n];
        float d0 = a.w - nearW;
        float d1 = b.w - nearW;
        if (d0 >= 0) out[m++] = a;
        if ((d0 >= 0) != (d1 >= 0)) {
            float t = d0 / (d0 - d1);
            out[m++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                        a.w + (b.w - a.w) * t};
        }
    }
    return m;
}

// Keeps the part of a 2D polygon where sign * (coord - limit) <= 0.
int ClipSide(const Pt2* in, int n, Pt2* out, int axis, float limit, float sign)
{
    int m = 0;
    for (int i = 0; i < n && m < CLIP_MAX - 1; ++i) {
        const Pt2& a = in[i];
        const Pt2& b = in[(i + 1) % n];
        float d0 = sign * ((axis ? a.y : a.x) - limit);
        float d1 = sign * ((axis ? b.y : b.x) - limit);
        if (d0 <= 0) out[m++] = a;
        if ((d0 <= 0) != (d1 <= 0)) {
            float t = d0 / (d0 - d1);
            out[m++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        }
    }
    return m;
}

void Box(const Pt2* p, int n, float* box)
{
    for (int i = 0; i < n; ++i) {
        if (p[i].x < box[0]) box[0] = p[i].x;
        if (p[i].y < box[1]) box[1] = p[i].y;
        if (p[i].x > box[2]) box[2] = p[i].x;
        if (p[i].y > box[3]) box[3] = p[i].y;
    }
}

Clip4 Transform(const float* m, const Vector3& p)
{
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14], m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]};
}

// Clips the projected polygon to the sides of rect that its box crosses,
// in the order right, left, bottom, top; false when nothing is left.
bool ClipToSides(Pt2* a, Pt2* b, int n, const float* box, const float* rect, float* out)
{
    Pt2* cur = a;
    Pt2* nxt = b;
    struct Side {
        int axis;
        float sign;
        bool crossed;
        float limit;
    } sides[4] = {{0, 1.f, box[2] > rect[2], rect[2]},
                  {0, -1.f, box[0] < rect[0], rect[0]},
                  {1, 1.f, box[3] > rect[3], rect[3]},
                  {1, -1.f, box[1] < rect[1], rect[1]}};
    for (const Side& s : sides) {
        if (!s.crossed) continue;
        n = ClipSide(cur, n, nxt, s.axis, s.limit, s.sign);
        if (n < 3) return false;
        Pt2* t = cur;
        cur = nxt;
        nxt = t;
    }
    float r[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    Box(cur, n, r);
    out[0] = r[0] < rect[0] ? rect[0] : r[0];
    out[1] = r[1] < rect[1] ? rect[1] : r[1];
    out[2] = r[2] > rect[2] ? rect[2] : r[2];
    out[3] = r[3] > rect[3] ? rect[3] : r[3];
    return true;
}

// ---- the visible-sector list ----------------------------------------------

bool InList(const GameVisibleSectors* list, const GameSector* s)
{
    return s->lastVisibleFrame == gameSector_curVisFrame && s->lastVisibleIndex < list->numSectors &&
           list->aSectors[s->lastVisibleIndex].pSector == s;
}

bool Enter(GameVisibleSectors* list, GameSector* s)
{
    // The list holds at most SECTOR_MAX_VISIBLE - 1 sectors; a further one is
    // left out of this frame.
    if (!STD_ASSERT(list->numSectors < SECTOR_MAX_VISIBLE - 1)) return false;
    STD_ASSERT(s->lastVisibleFrame != gameSector_curVisFrame);
    s->lastVisibleFrame = gameSector_curVisFrame;
    s->lastVisibleIndex = list->numSectors;
    list->aSectors[list->numSectors].pSector = s;
    ++list->numSectors;
    return true;
}

float* RectOf(GameVisibleSectors* list, GameSector* s)
{
    STD_ASSERT(s->lastVisibleFrame == gameSector_curVisFrame);
    STD_ASSERT(list->aSectors[s->lastVisibleIndex].pSector == s);
    return list->aSectors[s->lastVisibleIndex].rect;
}

void Flood(GameVisibleSectors* list, const RenderCamera* camera, GameSector* s, int depth)
{
    if (!STD_ASSERT(InList(list, s))) return;
    if (depth > VIS_MAX_DEPTH) return;
    for (uint32_t i = 0; i < s->numPortals; ++i) {
        GamePortal& portal = s->aPortals[i];
        if (portal.flags & PORTAL_CLOSED) continue;
        GameSector* t = portal.pLinkedSector;
        if (!t) continue;
        if (!portal.IsVisible(camera)) continue;
        float clipped[4];
        // The rectangle is copied: entering sectors may not move it, but a
        // nested flood rewrites other entries.
        float srect[4];
        std::memcpy(srect, RectOf(list, s), sizeof srect);
        if (!portal.ClipToRect(camera, srect, clipped)) continue;
        if (!InList(list, t)) {
            if (!Enter(list, t)) continue;
            std::memcpy(RectOf(list, t), clipped, sizeof clipped);
            Flood(list, camera, t, depth + 1);
            continue;
        }
        float* tr = RectOf(list, t);
        if (clipped[0] < tr[0] || clipped[1] < tr[1] || clipped[2] > tr[2] || clipped[3] > tr[3]) {
            if (clipped[0] < tr[0]) tr[0] = clipped[0];
            if (clipped[1] < tr[1]) tr[1] = clipped[1];
            if (clipped[2] > tr[2]) tr[2] = clipped[2];
            if (clipped[3] > tr[3]) tr[3] = clipped[3];
            Flood(list, camera, t, depth + 1);
        }
    }
}

// Linking: turning the file's indices into pointers, while a sector is read
// and again when a world is relinked.

// A group's links within its sector and to the world's materials, its
// records from recordPos and its surfaces from surfaceNum; false when its
// material index is out of range.
bool LinkGroup(GameSector& s, GameSurfaceGroup& g, uint32_t recordPos, uint32_t surfaceNum)
{
    const GameWorld* w = s.pWorld;
    if (g.flags & SURFACEGROUP_MIRROR) s.flags |= SECTOR_HASREFLECTIONS;
    if (g.materialIndex >= 0 && static_cast<uint32_t>(g.materialIndex) >= w->numMaterials) return false;
    g.pVertexRecords = s.aSectorVerts ? s.aSectorVerts + recordPos : nullptr;
    g.pSurfaces = s.aSurfaces ? s.aSurfaces + surfaceNum : nullptr;
    g.pSector = &s;
    g.pFrameList = nullptr;
    g.frameListFrame = 0;
    g.pDecals = nullptr;
    g.pMaterial = g.materialIndex >= 0 ? w->aMaterials[g.materialIndex] : nullptr;
    return true;
}

bool LinkLayer(GameSurfaceLayer& layer, const GameWorld* w)
{
    const int32_t li = layer.lightMapIndex;
    if (li >= 0 && static_cast<uint32_t>(li) >= w->numLightMaps) return false;
    layer.pLightMap = li >= 0 ? w->aLightMaps[li] : nullptr;
    return true;
}

// A surface's links within its sector, its records from recordPos of the
// sector's (records null when it has none). The sector's fields come as
// values: stores to the surface cannot change them under a loop.
void LinkSurface(GameSurface& su, GameSurfaceGroup& g, GameSectorVert* records, uint32_t recordPos, uint32_t sectorId,
                 uint32_t surfaceNum)
{
    su.pVertexRecords = records ? records + recordPos : nullptr;
    su.listFrame = 0;
    su.pGroup = &g;
    su.id = (sectorId << 22) | (surfaceNum & 0x7FFFF);
}

// A group's surfaces from their file records at p, taking the sector's
// vertex records from recordPos on and numbered from firstSurface; their
// path nodes are linked once the file is read. *pNextPos is where the next
// group's records begin, *pAnyPath whether any surface names a path node.
// False when a surface names a plane the sector lacks or the records run
// past its own.
// Kept apart from the sector's read so the loop holds its few values in
// registers.
bool ReadGroupSurfaces(GameSurface* out, GameSurfaceGroup& g, const uint8_t* p, GameSectorVert* records,
                       uint32_t recordPos, uint32_t recordCount, uint32_t planes, uint32_t sectorId,
                       uint32_t firstSurface, uint32_t* pNextPos, bool* pAnyPath)
{
    // Records null means the sector has none (and recordPos is 0): then no
    // surface may take any.
    GameSectorVert* rec = records ? records + recordPos : nullptr;
    uint32_t left = recordCount - recordPos;
    const uint32_t idHigh = sectorId << 22;
    uint32_t number = firstSurface;
    // Every path node index negative keeps the sign bit of their AND.
    int32_t allNoPath = -1;
    const uint32_t n = g.numSurfaces;
    for (uint32_t k = 0; k < n; ++k, p += SURFACE_BYTES, ++number) {
        const uint16_t plane = stdBytes_U16At(p);
        const uint8_t vertexCount = p[2];
        const int32_t pathNode = static_cast<int32_t>(stdBytes_U32At(p + 3));
        if (plane >= planes || vertexCount > left) return false;
        left -= vertexCount;
        GameSurface& su = out[k];
        su.pGroup = &g;
        su.planeIndex = plane;
        su.numVertices = vertexCount;
        su.pVertexRecords = rec;
        su.listFrame = 0;
        su.drawnFrame = 0;
        su.pPathNode = nullptr;
        su.id = idHigh | (number & 0x7FFFF);
        su.pathNodeIndex = pathNode;
        rec += vertexCount;
        allNoPath &= pathNode;
    }
    *pNextPos = recordCount - left;
    *pAnyPath = allNoPath >= 0;
    return true;
}

bool LinkPathNode(GameSurface& su, const GameWorld* w)
{
    if (su.pathNodeIndex < 0) {
        su.pPathNode = nullptr;
        return true;
    }
    if (static_cast<uint32_t>(su.pathNodeIndex) >= w->numPathNodes) return false;
    su.pPathNode = &w->pPathNodes[su.pathNodeIndex];
    return true;
}

bool LinkPortal(GamePortal& p, const GameWorld* w)
{
    p.visFrame = 0;
    if (p.linkedSectorIndex < 0) {
        p.pLinkedSector = nullptr;
        p.pLinkedPortal = nullptr;
        return true;
    }
    if (static_cast<uint32_t>(p.linkedSectorIndex) >= w->numSectors) return false;
    GameSector* t = &w->aSectors[p.linkedSectorIndex];
    if (p.linkedPortalIndex < 0 || static_cast<uint32_t>(p.linkedPortalIndex) >= t->numPortals) return false;
    p.pLinkedSector = t;
    p.pLinkedPortal = &t->aPortals[p.linkedPortalIndex];
    return true;
}

}  // namespace

// ---- reading ----------------------------------------------------------------

// A light's fields lie in memory as in the file: little-endian, in the
// file's order, with no padding.
static_assert(sizeof(RenderLight) == LIGHT_BYTES && std::is_trivially_copyable_v<RenderLight> &&
              offsetof(RenderLight, falloff) == LIGHT_BYTES - 4);

void gameSector_ReadLight(StdByteReader& r, RenderLight* l)
{
    // The record in one read: zeros past the end of the file, as every
    // field read gives them.
    uint8_t b[LIGHT_BYTES];
    r.Bytes(b, sizeof b);
    std::memcpy(l, b, sizeof b);
}

bool GameSector::Read(StdByteReader& r, GameSectorLinks& links, uint32_t* pByteCounter)
{
    if (!STD_ASSERT(pWorld)) return false;
    uint32_t bytes = 0;
    flags = r.U32();
    ambient[0] = r.F32();
    ambient[1] = r.F32();
    ambient[2] = r.F32();

    numPlanes = r.U8();
    if (!r.Ok() || !r.CanHold(numPlanes, 16)) return false;
    aPlanes = pWorld->sectorArrays.New<GamePlane>(numPlanes, false);
    CopyRecords(r, aPlanes, numPlanes);
    bytes += numPlanes * sizeof(GamePlane);

    numSurfacePlanes = r.U16();
    if (!r.Ok() || numSurfacePlanes > SECTOR_MAX_SURFACEPLANES || !r.CanHold(numSurfacePlanes, 16))
        return false;
    aSurfacePlanes = pWorld->sectorArrays.New<GamePlane>(numSurfacePlanes, false);
    CopyRecords(r, aSurfacePlanes, numSurfacePlanes);
    bytes += numSurfacePlanes * sizeof(GamePlane);

    numTreeNodes = r.U16();
    if (!r.Ok() || !r.CanHold(numTreeNodes, 8)) return false;
    aTreeNodes = pWorld->sectorArrays.New<GameTreeNode>(numTreeNodes, false);
    // The nodes are checked in the file's bytes, which are in the cache, not
    // in the copy whose stores may still wait for their memory.
    const uint8_t* const treeBytes = r.Here();
    CopyRecords(r, aTreeNodes, numTreeNodes);
    for (uint32_t i = 0; i < numTreeNodes; ++i) {
        GameTreeNode n;
        std::memcpy(&n, treeBytes + sizeof n * i, sizeof n);
        // A branch must name a plane and two nodes of this sector.
        if (!(n.flags & TREENODE_LEAF) &&
            (n.planeIndex >= numSurfacePlanes || n.front >= numTreeNodes || n.back >= numTreeNodes))
            return false;
    }
    // The collision queries walk the tree from node 0 by recursion: a branch
    // that leads back to itself would never end, and one shared by two
    // parents would be walked once per path to it.
    if (!TreeIsAcyclic(aTreeNodes, numTreeNodes, links.treeState, links.treeStack)) return false;
    bytes += numTreeNodes * sizeof(GameTreeNode);

    numVertices = r.U16();
    if (!r.Ok() || numVertices >= SECTOR_MAX_VERTS) return false;
    // A sector may have no vertices (a room of portals only): then it has no
    // vertex records either, as every record must name a vertex.
    if (!r.CanHold(numVertices, 12)) return false;
    // One vertex more than the sector's, kept zero: the group bounds below
    // read each vertex sixteen bytes at a time.
    aVertices = numVertices ? pWorld->sectorArrays.New<Vector3>(numVertices + 1, false) : nullptr;
    CopyRecords(r, aVertices, numVertices);
    if (aVertices) aVertices[numVertices] = Vector3{0, 0, 0};
    bytes += numVertices * sizeof(Vector3);

    numSectorVerts = r.U16();
    if (!r.Ok() || numSectorVerts >= SECTOR_MAX_VERTS || !r.CanHold(numSectorVerts, 24)) return false;
    aSectorVerts = pWorld->sectorArrays.New<GameSectorVert>(numSectorVerts, false);
    // Every record must name a vertex: the largest index is checked, from
    // the file's bytes rather than from the copy's stores still on their way.
    const uint16_t largestIndex = LargestVertexIndex(r.Here(), numSectorVerts);
    CopyRecords(r, aSectorVerts, numSectorVerts);
    if (numSectorVerts && largestIndex >= numVertices) return false;
    bytes += numSectorVerts * sizeof(GameSectorVert);

    const uint8_t* p;
    uint32_t surfaceCount = r.U32();
    if (!r.Ok() || surfaceCount >= SECTOR_MAX_SURFACES || !r.CanHold(surfaceCount, SURFACE_BYTES))
        return false;
    numSurfaces = surfaceCount;
    // Every field of a surface is written below or, for its path node, once
    // the file is read.
    aSurfaces = pWorld->sectorArrays.New<GameSurface>(numSurfaces, false);
    bytes += numSurfaces * sizeof(GameSurface);

    numGroups = r.U16();
    if (!r.Ok() || numGroups >= SECTOR_MAX_GROUPS || !r.CanHold(numGroups, GROUP_MIN_BYTES)) return false;
    aGroups = pWorld->sectorArrays.New<GameSurfaceGroup>(numGroups, true);
    uint32_t groupSurfaces = 0;
    for (uint32_t i = 0; i < numGroups; ++i) {
        GameSurfaceGroup& g = aGroups[i];
        g.numSurfaces = r.U16();
        g.materialIndex = r.I32();
        uint8_t layers = r.U8();
        g.flags = r.U32();
        g.numSectorVerts = r.U16();
        if (!r.Ok() || layers > SECTOR_MAX_LAYERS) return false;
        g.numLayers = layers;
        for (uint32_t l = 0; l < layers; ++l) {
            g.layers[l].lightMapIndex = r.I32();
            g.layers[l].value = r.U16();
        }
        // Counts that add up past the sector's surfaces would hand the
        // groups surfaces that do not exist.
        groupSurfaces += g.numSurfaces;
        if (groupSurfaces > numSurfaces) return false;
    }
    if (!r.Ok() || groupSurfaces != numSurfaces) return false;
    bytes += numGroups * sizeof(GameSurfaceGroup);

    // Each surface takes the next vertex records; each group's records must
    // lie within the sector's. Groups and surfaces are linked here, while
    // their records are fresh in the cache; what they name further on in the
    // file is left in links.
    if (!r.CanHold(numSurfaces, SURFACE_BYTES)) return false;
    p = r.Here();
    r.Skip(SURFACE_BYTES * numSurfaces);
    uint32_t recordPos = 0;
    uint32_t s = 0;
    for (uint32_t gi = 0; gi < numGroups; ++gi) {
        GameSurfaceGroup& g = aGroups[gi];
        if (recordPos + g.numSectorVerts > numSectorVerts) return false;
        GroupBounds(g, aSectorVerts + recordPos, aVertices);
        // An index out of range is told once the file is read, as every
        // link is: a record damaged further on is told first.
        if (!LinkGroup(*this, g, recordPos, s)) links.bad = true;
        for (uint32_t l = 0; l < g.numLayers; ++l) {
            if (g.layers[l].lightMapIndex >= 0) links.lightMapLayers.push_back(&g.layers[l]);
            else g.layers[l].pLightMap = nullptr;
        }
        uint32_t nextPos;
        bool anyPath;
        if (!ReadGroupSurfaces(aSurfaces + s, g, p, aSectorVerts, recordPos, numSectorVerts, numSurfacePlanes, id, s,
                               &nextPos, &anyPath))
            return false;
        if (anyPath)
            for (uint32_t k = 0; k < g.numSurfaces; ++k)
                if (static_cast<int32_t>(stdBytes_U32At(p + SURFACE_BYTES * k + 3)) >= 0)
                    links.pathSurfaces.push_back(&aSurfaces[s + k]);
        recordPos = nextPos;
        s += g.numSurfaces;
        p += SURFACE_BYTES * g.numSurfaces;
    }
    if (!r.Ok()) return false;

    numPortals = r.U8();
    if (!r.Ok() || !r.CanHold(numPortals, PORTAL_BYTES)) return false;
    const int32_t self = static_cast<int32_t>(this - pWorld->aSectors);
    aPortals = pWorld->sectorArrays.New<GamePortal>(numPortals, true);
    p = r.Here();
    r.Skip(PORTAL_BYTES * numPortals);
    for (uint32_t i = 0; i < numPortals; ++i, p += PORTAL_BYTES) {
        GamePortal& portal = aPortals[i];
        portal.flags = stdBytes_U32At(p);
        portal.unused = stdBytes_U32At(p + 4);
        portal.linkedPortalIndex = static_cast<int32_t>(stdBytes_U32At(p + 8));
        portal.linkedSectorIndex = static_cast<int32_t>(stdBytes_U32At(p + 12));
        // The corners and the normal, as the file lays them out: 60 bytes in
        // four 16-byte moves, the last overlapping the third.
        static_assert(sizeof portal.corners + sizeof portal.normal == 60);
        uint8_t* const corners = reinterpret_cast<uint8_t*>(portal.corners);
        for (const int at : {0, 16, 32, 44})
            _mm_storeu_si128(reinterpret_cast<__m128i*>(corners + at),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 + at)));
        // Then the visibility stamp of the tool that wrote the file and 16
        // bytes kept.
        // A portal into this sector or one read before is linked now.
        const int32_t target = portal.linkedSectorIndex;
        if (target > self && static_cast<uint32_t>(target) < pWorld->numSectors) links.portals.push_back(&portal);
        else if (!LinkPortal(portal, pWorld)) links.bad = true;
    }
    bytes += numPortals * sizeof(GamePortal);

    numLights = r.U16();
    if (!r.Ok() || !r.CanHold(numLights, LIGHT_BYTES)) return false;
    aLights = pWorld->sectorArrays.New<RenderLight>(numLights, false);
    CopyRecords(r, aLights, numLights);
    bytes += numLights * sizeof(RenderLight);

    if (pByteCounter) *pByteCounter += bytes;
    return r.Ok();
}


// ---- linking ------------------------------------------------------------------

bool GameSector::Link()
{
    if (!STD_ASSERT(pWorld)) return false;
    uint32_t recordPos = 0;
    uint32_t surfaceNum = 0;
    for (uint32_t gi = 0; gi < numGroups; ++gi) {
        GameSurfaceGroup& g = aGroups[gi];
        if (recordPos + g.numSectorVerts > numSectorVerts) return false;
        if (!LinkGroup(*this, g, recordPos, surfaceNum)) return false;
        for (uint32_t l = 0; l < g.numLayers; ++l)
            if (!LinkLayer(g.layers[l], pWorld)) return false;
        for (uint32_t k = 0; k < g.numSurfaces; ++k) {
            if (surfaceNum >= numSurfaces) return false;
            GameSurface& su = aSurfaces[surfaceNum];
            if (recordPos + su.numVertices > numSectorVerts) return false;
            LinkSurface(su, g, aSectorVerts, recordPos, id, surfaceNum);
            if (!LinkPathNode(su, pWorld)) return false;
            recordPos += su.numVertices;
            ++surfaceNum;
        }
    }
    if (!STD_ASSERT(surfaceNum == numSurfaces)) return false;
    for (uint32_t i = 0; i < numPortals; ++i)
        if (!LinkPortal(aPortals[i], pWorld)) return false;
    return true;
}

bool gameSector_LinkRest(GameWorld* w, const GameSectorLinks& links)
{
    if (links.bad) return false;
    for (GameSurfaceLayer* layer : links.lightMapLayers)
        if (!LinkLayer(*layer, w)) return false;
    for (GameSurface* su : links.pathSurfaces)
        if (!LinkPathNode(*su, w)) return false;
    for (GamePortal* p : links.portals)
        if (!LinkPortal(*p, w)) return false;
    return true;
}

void GameSector::Destroy()
{
    // The arrays go with the world's blocks.
    aSectorVerts = nullptr;
    aSurfaces = nullptr;
    aVertices = nullptr;
    aGroups = nullptr;
    aPortals = nullptr;
    aSurfacePlanes = nullptr;
    aPlanes = nullptr;
    aTreeNodes = nullptr;
    aLights = nullptr;
    numSurfaces = numVertices = numSectorVerts = numLights = numTreeNodes = numSurfacePlanes = numGroups = 0;
    numPortals = numPlanes = 0;
    for (GameSoundNode** head : {&pSectorSounds, &pPointSounds}) {
        GameSoundNode* n = *head;
        while (n) {
            GameSoundNode* next = n->pNext;
            delete n;
            n = next;
        }
        *head = nullptr;
    }
}

// ---- sound lists ------------------------------------------------------------------

namespace {

void PushSound(GameSoundNode** head, void* record)
{
    if (!STD_ASSERT(record)) return;
    GameSoundNode* pRef = new GameSoundNode{record, nullptr, *head};
    if (*head) (*head)->pPrev = pRef;
    *head = pRef;
}

void RemoveSound(GameSoundNode** head, void* record)
{
    GameSoundNode* n = *head;
    while (n) {
        GameSoundNode* next = n->pNext;
        if (n->pRecord == record) {
            if (n->pPrev) n->pPrev->pNext = n->pNext;
            else *head = n->pNext;
            if (n->pNext) n->pNext->pPrev = n->pPrev;
            delete n;
        }
        n = next;
    }
}

}  // namespace

void GameSector::AddPointSound(void* record)
{
    PushSound(&pPointSounds, record);
}

void GameSector::AddSectorSound(void* record)
{
    PushSound(&pSectorSounds, record);
}

void GameSector::RemovePointSound(void* record)
{
    RemoveSound(&pPointSounds, record);
}

void GameSector::RemoveSectorSound(void* record)
{
    RemoveSound(&pSectorSounds, record);
}

// ---- visibility -------------------------------------------------------------------

void GameSector::BeginVisibleList(GameVisibleSectors* list, const RenderCamera* camera, GameSector* startSector,
                                  const float* rect)
{
    if (!STD_ASSERT(list && camera && startSector && rect)) return;
    gameSector_curVisFrame = gameSector_curVisFrame == 0xFFFFFFFFu ? 1 : gameSector_curVisFrame + 1;
    list->numSectors = 0;
    if (!Enter(list, startSector)) return;
    std::memcpy(RectOf(list, startSector), rect, 4 * sizeof(float));
    Flood(list, camera, startSector, 0);
}

void GameSector::AddVisibleSector(GameVisibleSectors* list, const RenderCamera* camera, GameSector* sector,
                                  const float* rect)
{
    if (!STD_ASSERT(list && camera && sector && rect)) return;
    if (!InList(list, sector) && !Enter(list, sector)) return;
    std::memcpy(RectOf(list, sector), rect, 4 * sizeof(float));
    Flood(list, camera, sector, 0);
}

namespace {

// The sine of the angle from the camera's forward axis out to its view's
// corner. A portal's plane can be in view only while the camera faces away
// from it by less than that: beyond, no line of sight reaches the plane.
float gameSector_FacingLimit(const RenderCamera* camera)
{
    const RenderCanvas* c = camera->pCanvas;
    if (!c || !(camera->fFocal > 0.0f)) return 1.0f;
    const float hw = (c->x1 - c->x0 + 1.0f) * 0.5f, hh = (c->y1 - c->y0 + 1.0f) * 0.5f;
    const float diag2 = hw * hw + hh * hh;
    return std::sqrt(diag2 / (diag2 + camera->fFocal * camera->fFocal));
}

}  // namespace

bool GamePortal::IsVisible(const RenderCamera* camera)
{
    if (visFrame == gameSector_curVisFrame) return !(flags & PORTAL_INVISIBLE);
    visFrame = gameSector_curVisFrame;
    const Vector3 p = camera->matrix.pos;
    const Vector3 f = camera->matrix.y;
    Vector3 d{p.x - corners[0].x, p.y - corners[0].y, p.z - corners[0].z};
    bool visible = mathVector_Dot3(d, normal) >= 0 &&
                   mathVector_Dot3(f, normal) <= gameSector_FacingLimit(camera) * std::sqrt(mathVector_Dot3(normal, normal));
    if (visible) {
        float whole[4], out[4];
        camera->GetClip(whole);
        visible = ClipToRect(camera, whole, out);
    }
    if (visible) flags &= ~PORTAL_INVISIBLE;
    else flags |= PORTAL_INVISIBLE;
    return visible;
}

bool GamePortal::ClipToRect(const RenderCamera* camera, const float* rect, float* out) const
{
    const float* m = camera->combined.m;
    const float far = camera->fFar;
    Clip4 c[4];
    int behind = 0, beyond = 0;
    for (int i = 0; i < 4; ++i) {
        c[i] = Transform(m, corners[i]);
        if (c[i].w - 0.01f < 0) ++behind;
        if (c[i].w > far) ++beyond;
    }
    if (behind == 4 || beyond == 4) return false;
    Clip4 clipped[CLIP_MAX];
    const Clip4* poly = c;
    int n = 4;
    if (behind) {
        n = ClipNear(c, 4, clipped, 0.01f);
        poly = clipped;
        if (n < 3) return false;
    }
    const float cx = camera->clipCenterX, cy = camera->clipCenterY;
    const float hw = camera->clipHalfWidth, hh = camera->clipHalfHeight;
    Pt2 a[CLIP_MAX], b[CLIP_MAX];
    float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    for (int i = 0; i < n; ++i) {
        a[i].x = (poly[i].x / poly[i].w) * hw + cx;
        a[i].y = -(poly[i].y / poly[i].w) * hh + cy;
    }
    Box(a, n, box);
    float x0 = box[0] > rect[0] ? box[0] : rect[0];
    float y0 = box[1] > rect[1] ? box[1] : rect[1];
    float x1 = box[2] < rect[2] ? box[2] : rect[2];
    float y1 = box[3] < rect[3] ? box[3] : rect[3];
    if (x0 >= x1 || y0 >= y1) return false;
    return ClipToSides(a, b, n, box, rect, out);
}

bool GameSurface::GetScreenBounds(const float* m, float* out) const
{
    if (!STD_ASSERT(pGroup && pGroup->pSector)) return false;
    const GameSector* s = pGroup->pSector;
    if (numVertices < 3 || !pVertexRecords) return false;
    Clip4 c[CLIP_MAX], clipped[CLIP_MAX];
    int n = 0;
    int behind = 0;
    for (uint32_t i = 0; i < numVertices && n < CLIP_MAX / 2; ++i) {
        c[n] = Transform(m, s->aVertices[pVertexRecords[i].vertexIndex]);
        if (c[n].w < 0.1f) ++behind;
        ++n;
    }
    if (behind == n) return false;
    const Clip4* poly = c;
    if (behind) {
        n = ClipNear(c, n, clipped, 0.1f);
        poly = clipped;
        if (n < 3) return false;
    }
    Pt2 a[CLIP_MAX], b[CLIP_MAX];
    float box[4] = {1, 1, -1, -1};
    for (int i = 0; i < n; ++i) {
        a[i].x = poly[i].x / poly[i].w;
        a[i].y = -poly[i].y / poly[i].w;
    }
    Box(a, n, box);
    static const float square[4] = {-1, -1, 1, 1};
    return ClipToSides(a, b, n, box, square, out);
}

void GameSurface::AddToFrameList(GameSurfaceListNode* node)
{
    if (!STD_ASSERT(pGroup) || !node) return;
    if (pGroup->frameListFrame != renderMain_frameNum) {
        pGroup->pFrameList = nullptr;
        pGroup->frameListFrame = renderMain_frameNum;
    }
    listFrame = renderMain_frameNum;
    node->pSurface = this;
    node->pNext = pGroup->pFrameList;
    pGroup->pFrameList = node;
}

void GameSurface::AddDecal(GameSurfaceDecal* decal)
{
    if (!STD_ASSERT(pGroup) || !decal) return;
    decal->pNext = pGroup->pDecals;
    if (pGroup->pDecals) pGroup->pDecals->pPrev = decal;
    decal->pSurface = this;
    decal->pPrev = nullptr;
    pGroup->pDecals = decal;
}

void GameSurface::RemoveDecal(GameSurfaceDecal* decal)
{
    if (!STD_ASSERT(pGroup) || !decal) return;
    if (decal->pPrev) decal->pPrev->pNext = decal->pNext;
    if (decal->pNext) decal->pNext->pPrev = decal->pPrev;
    if (pGroup->pDecals == decal) pGroup->pDecals = decal->pNext;
    decal->pPrev = decal->pNext = nullptr;
}
