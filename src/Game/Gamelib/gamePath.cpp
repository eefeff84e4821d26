#include "Game/Gamelib/gamePath.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "base/stdBytes.h"
#include "base/stdDebug.h"

namespace {

constexpr uint64_t LINK_BYTES = 34;
constexpr uint64_t PLANE_BYTES = 12;

// A search expands each node a handful of times at most on a sound
// network; this only stops a crafted one from running without end.
constexpr uint32_t PATH_MAX_EXPANSIONS = 1u << 20;

uint32_t gamePath_searchStamp = 0;
GamePathNode* gamePath_pOpenHead = nullptr;
uint32_t gamePath_numOpen = 0;

Vector3 Normalized(const Vector3& v)
{
    float l = mathVector_Length3(v);
    if (l == 0) return v;
    return {v.x / l, v.y / l, v.z / l};
}

void OpenRemove(GamePathNode* n)
{
    if (!(n->flags & PATHNODE_OPEN)) return;
    if (n->pPrevOpen) n->pPrevOpen->pNextOpen = n->pNextOpen;
    else gamePath_pOpenHead = n->pNextOpen;
    if (n->pNextOpen) n->pNextOpen->pPrevOpen = n->pPrevOpen;
    n->pNextOpen = n->pPrevOpen = nullptr;
    n->flags &= ~PATHNODE_OPEN;
    if (gamePath_numOpen) --gamePath_numOpen;
}

// Before the first entry whose f is greater, so that equal keys keep the
// order in which they were opened.
void OpenInsert(GamePathNode* n)
{
    GamePathNode* prev = nullptr;
    GamePathNode* at = gamePath_pOpenHead;
    while (at && at->f <= n->f) {
        prev = at;
        at = at->pNextOpen;
    }
    n->pPrevOpen = prev;
    n->pNextOpen = at;
    if (prev) prev->pNextOpen = n;
    else gamePath_pOpenHead = n;
    if (at) at->pPrevOpen = n;
    n->flags |= PATHNODE_OPEN;
    ++gamePath_numOpen;
}

bool InChain(const GamePathNode* n, const GamePathNode* target, uint32_t maxSteps)
{
    while (n && n->pParentLink && maxSteps--) {
        n = n->pParentLink->pFrom;
        if (n == target) return true;
    }
    return false;
}

// Where the link's edge is crossed: the point of the edge nearest the
// straight line from S along u, kept off wall ends by the radius.
float CrossingT(const GamePathLink& L, const Vector3& S, const Vector3& u, float radius)
{
    Vector3 p = mathVector_CrossOf3(L.direction, u);
    if (mathVector_Length3(p) < 0.001f) return 0;
    Vector3 q = Normalized(mathVector_CrossOf3(Normalized(p), u));
    float e = mathVector_Dot3(q, L.direction);
    // A damaged link's direction may leave no crossing to find.
    if (e == 0.0f) return 0;
    float t = -mathVector_Dot3(mathVector_Diff3(L.origin, S), q) / e;
    float lo = (L.flags & PATHLINK_WALL_START) ? radius : 0.f;
    float hi = (L.flags & PATHLINK_WALL_END) ? L.length - radius : L.length;
    if (lo <= hi) {
        if (t < lo) t = lo;
        if (t > hi) t = hi;
    } else {
        // Walls closer than the walker is wide: it still squeezes through.
        if (t < 0) return 0.5f;
        if (t > L.length) t = L.length;
    }
    if (t < 0.5f) t = 0.5f;
    else if (t > L.length - 0.5f) t = L.length - 0.5f;
    return t;
}

// How near, across the floor, the centre line from A to B passes the edge's
// wall ends (the door posts).
float LegClearance(const GamePathLink& L, const Vector3& A, const Vector3& B)
{
    auto segDist = [](float px, float py, const Vector3& a, const Vector3& b) {
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float len2 = dx * dx + dy * dy;
        float k = len2 > 0.0f ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0.0f;
        k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
        return std::hypot(px - (a.x + k * dx), py - (a.y + k * dy));
    };
    float least = INFINITY;
    for (int end = 0; end < 2; ++end) {
        if (!(L.flags & (end ? PATHLINK_WALL_END : PATHLINK_WALL_START))) continue;
        const float along = end ? L.length : 0.0f;
        least = std::fmin(least, segDist(L.origin.x + along * L.direction.x, L.origin.y + along * L.direction.y, A, B));
    }
    return least;
}

// The same for the centre line from X through the crossing at t on to G.
float PostClearance(const GamePathLink& L, float t, const Vector3& X, const Vector3& G)
{
    const Vector3 C{L.origin.x + t * L.direction.x, L.origin.y + t * L.direction.y, 0.0f};
    return std::fmin(LegClearance(L, X, C), LegClearance(L, C, G));
}

// How much less room than the widest, as a part of it, a crossing may give
// where none keeps the walker's girth off the posts.
constexpr float kClearanceSlack = 0.1f;

// A walker coming at an opening aslant would cut the corner of a post on its
// way to the crossing, or on its way on toward the goal, though the crossing
// itself keeps the radius from it. The crossing moves along the edge, no
// further than it must, until both legs keep the radius from the posts; where
// no crossing does, it takes the nearest that passes them about as wide as
// the widest.
float KeepOffPosts(const GamePathLink& L, float t, float radius, const Vector3& X, const Vector3& G)
{
    // Within the stretch the crossing may take: off the walls, and half a
    // unit off either end.
    const float lo = std::fmax((L.flags & PATHLINK_WALL_START) ? radius : 0.f, 0.5f);
    const float hi = std::fmin((L.flags & PATHLINK_WALL_END) ? L.length - radius : L.length, L.length - 0.5f);
    if (radius <= 0.0f || !(L.flags & (PATHLINK_WALL_START | PATHLINK_WALL_END)) || !(lo < hi)) return t;
    const float straight = PostClearance(L, t, X, G);
    if (!(straight < radius)) return t;
    constexpr int kSteps = 64;
    float clearances[kSteps + 1];
    float nearest = -1.0f, widest = t, widestClearance = straight;
    for (int k = 0; k <= kSteps; ++k) {
        const float tk = lo + (hi - lo) * static_cast<float>(k) / kSteps;
        const float c = clearances[k] = PostClearance(L, tk, X, G);
        if (c >= radius && (nearest < 0.0f || std::fabs(tk - t) < std::fabs(nearest - t))) nearest = tk;
        if (c > widestClearance) {
            widestClearance = c;
            widest = tk;
        }
    }
    // None clears: a crossing that passes the posts about as wide as the
    // widest does, the nearest of them to the straight one (the widest may
    // lie across the opening for a hair's more room: the walker went over
    // to the far post and came back along the wall).
    if (nearest < 0.0f) {
        const float enough = widestClearance * (1.0f - kClearanceSlack);
        float best = straight >= enough ? t : widest;
        for (int k = 0; k <= kSteps; ++k) {
            const float tk = lo + (hi - lo) * static_cast<float>(k) / kSteps;
            if (std::fabs(tk - t) < std::fabs(best - t) && clearances[k] >= enough) best = tk;
        }
        return best;
    }
    // Between the clipping crossing and the nearest clear one of the scan.
    float a = t, b = nearest;
    for (int i = 0; i < 16; ++i) {
        const float m = 0.5f * (a + b);
        if (PostClearance(L, m, X, G) >= radius) b = m;
        else a = m;
    }
    return b;
}

// The unit normal of the edge, across the floor, into the node on the side
// of `side` (the node's own plane along the edge when it has one).
Vector3 IntoNode(const GamePathLink& L, const GamePathNode* n, const Vector3& C, const Vector3& side)
{
    const float ex = L.origin.x + L.length * L.direction.x, ey = L.origin.y + L.length * L.direction.y;
    for (uint32_t k = 0; n && k < n->numPlanes; ++k) {
        const GamePathPlane& pl = n->aPlanes[k];
        if (std::fabs(L.origin.x * pl.nx + L.origin.y * pl.ny - pl.d) < 0.5f &&
            std::fabs(ex * pl.nx + ey * pl.ny - pl.d) < 0.5f)
            return {pl.nx, pl.ny, 0.0f};
    }
    Vector3 m{-L.direction.y, L.direction.x, 0.0f};
    const float l = std::hypot(m.x, m.y);
    if (!(l > 0.0f)) return {0.0f, 0.0f, 0.0f};
    m = {m.x / l, m.y / l, 0.0f};
    if ((side.x - C.x) * m.x + (side.y - C.y) * m.y < 0.0f) m = {-m.x, -m.y, 0.0f};
    return m;
}

bool InsideNode(const GamePathNode* n, float x, float y)
{
    for (uint32_t k = 0; n && k < n->numPlanes; ++k)
        if (x * n->aPlanes[k].nx + y * n->aPlanes[k].ny - n->aPlanes[k].d < -0.1f) return false;
    return n != nullptr;
}

// A point square in front of the crossing C, on the side of the node n
// along the normal `into`, no deeper than it must be for the straight leg
// between it and `far` to keep the radius off the posts (or, where `far`
// itself stands nearer a post, to come no nearer it than `far` does); false
// when the leg from C itself does, or no such point lies in the node.
bool SquarePoint(const GamePathLink& L, const GamePathNode* n, const Vector3& C, const Vector3& into,
                 const Vector3& far, float radius, Vector3* pOut)
{
    const float keep = std::fmin(radius, LegClearance(L, far, far));
    if (!(LegClearance(L, C, far) < keep - 0.01f) || (into.x == 0.0f && into.y == 0.0f)) return false;
    // Coming back toward a far point close behind a post, the leg clears it
    // only from a point deeper in than the far point by about the girth.
    const float farDepth = (far.x - C.x) * into.x + (far.y - C.y) * into.y;
    const float deepest = std::fmax(farDepth, 0.0f) + radius;
    auto at = [&](float k) { return Vector3{C.x + k * into.x, C.y + k * into.y, C.z + k * into.z}; };
    if (!(LegClearance(L, at(deepest), far) >= keep - 0.01f)) return false;
    float lo = 0.0f, hi = deepest;
    for (int i = 0; i < 20; ++i) {
        const float m = 0.5f * (lo + hi);
        if (LegClearance(L, at(m), far) >= keep) hi = m;
        else lo = m;
    }
    const Vector3 p = at(hi);
    if (!InsideNode(n, p.x, p.y)) return false;
    // On the floor between the crossing and the far point.
    const float dx = far.x - C.x, dy = far.y - C.y, len2 = dx * dx + dy * dy;
    const float k = len2 > 0.0f ? ((p.x - C.x) * dx + (p.y - C.y) * dy) / len2 : 0.0f;
    *pOut = {p.x, p.y, C.z + std::fmin(std::fmax(k, 0.0f), 1.0f) * (far.z - C.z)};
    return true;
}

// Coming at an opening from close along the wall it is in, or going on to a
// point close along the wall on its far side, no crossing lets a straight
// leg keep the walker's girth off the post: the route then gains a point
// square in front of the opening, where the walker turns to go through it,
// or one behind it, where it turns toward where it goes on to.
void SquareUpAtPosts(GamePath* path, const Vector3& S, const Vector3& G, float radius)
{
    if (!(radius > 0.0f) || !path->numPoints) return;
    std::vector<GamePathPoint> out;
    out.reserve(path->numPoints * 3);
    Vector3 prev = S;
    for (uint32_t i = 0; i < path->numPoints; ++i) {
        const GamePathPoint P = path->aPoints[i];
        const GamePathLink* L = P.pLink;
        const Vector3 next = i + 1 < path->numPoints ? path->aPoints[i + 1].point : G;
        // Only where the crossing itself keeps the girth off the posts: in an
        // opening narrower than the walker it squeezes through as it can.
        bool square = L && (L->flags & (PATHLINK_WALL_START | PATHLINK_WALL_END));
        if (square) {
            const float t = (P.point.x - L->origin.x) * L->direction.x + (P.point.y - L->origin.y) * L->direction.y +
                            (P.point.z - L->origin.z) * L->direction.z;
            square = !((L->flags & PATHLINK_WALL_START) && t < radius - 0.01f) &&
                     !((L->flags & PATHLINK_WALL_END) && t > L->length - radius + 0.01f);
        }
        Vector3 q;
        if (square && SquarePoint(*L, L->pFrom, P.point, IntoNode(*L, L->pFrom, P.point, prev), prev, radius, &q))
            out.push_back({nullptr, q});
        out.push_back(P);
        prev = P.point;
        if (square && SquarePoint(*L, L->pTo, P.point, IntoNode(*L, L->pTo, P.point, next), next, radius, &q)) {
            out.push_back({nullptr, q});
            prev = q;
        }
    }
    if (out.size() == path->numPoints) return;
    GamePathPoint* a = new GamePathPoint[out.size()];
    std::memcpy(a, out.data(), out.size() * sizeof(GamePathPoint));
    delete[] path->aPoints;
    path->aPoints = a;
    path->numPoints = path->capacity = static_cast<uint32_t>(out.size());
}

}  // namespace

float gamePath_PostClearance(const GamePathLink* pLink, const Vector3& a, const Vector3& b)
{
    return pLink ? LegClearance(*pLink, a, b) : INFINITY;
}

bool gamePath_Read(GameWorld* pWorld, StdByteReader& fh)
{
    if (!STD_ASSERT(pWorld)) return false;
    uint32_t numNodes = fh.U32();
    if (!fh.Ok()) return false;
    if (numNodes == 0) return true;
    uint32_t totalLinks = fh.U32();
    uint32_t totalPlanes = fh.U32();
    // Each node takes at least its two counts.
    if (!fh.Ok() || !fh.CanHold(numNodes, 2) || !fh.CanHold(totalLinks, LINK_BYTES) ||
        !fh.CanHold(totalPlanes, PLANE_BYTES))
        return false;
    pWorld->numPathNodes = numNodes;
    pWorld->pPathNodes = new GamePathNode[numNodes]();
    pWorld->numPathLinks = totalLinks;
    // Links and planes are not zeroed: they are reached only through the
    // nodes, and each one a node names is written whole below (a link's ends
    // by gamePath_Link).
    pWorld->pPathLinks = totalLinks ? new GamePathLink[totalLinks] : nullptr;
    pWorld->numPathPlanes = totalPlanes;
    pWorld->pPathPlanes = totalPlanes ? new GamePathPlane[totalPlanes] : nullptr;

    uint32_t curLink = 0, curPlane = 0;
    for (uint32_t i = 0; i < numNodes; ++i) {
        GamePathNode& n = pWorld->pPathNodes[i];
        uint8_t numLinks = fh.U8();
        if (!fh.Ok() || curLink + numLinks > totalLinks) goto fail;
        n.numLinks = numLinks;
        n.aLinks = numLinks ? &pWorld->pPathLinks[curLink] : nullptr;
        // A node's links, then its planes, each run checked to fit and then
        // read from the bytes.
        if (!fh.CanHold(numLinks, LINK_BYTES)) goto fail;
        const uint8_t* q = fh.Here();
        fh.Skip(numLinks * LINK_BYTES);
        for (uint32_t k = 0; k < numLinks; ++k, q += LINK_BYTES) {
            GamePathLink& l = pWorld->pPathLinks[curLink++];
            l.flags = stdBytes_U16At(q);
            l.targetIndex = static_cast<int32_t>(stdBytes_U32At(q + 2));
            l.length = stdBytes_F32At(q + 6);
            l.direction = {stdBytes_F32At(q + 10), stdBytes_F32At(q + 14), stdBytes_F32At(q + 18)};
            l.origin = {stdBytes_F32At(q + 22), stdBytes_F32At(q + 26), stdBytes_F32At(q + 30)};
            if (l.flags & PATHLINK_NO_POINT) n.flags |= PATHNODE_NO_POINT;
        }
        uint8_t numPlanes = fh.U8();
        if (!fh.Ok() || curPlane + numPlanes > totalPlanes || !fh.CanHold(numPlanes, PLANE_BYTES)) goto fail;
        n.numPlanes = numPlanes;
        n.aPlanes = numPlanes ? &pWorld->pPathPlanes[curPlane] : nullptr;
        q = fh.Here();
        fh.Skip(numPlanes * PLANE_BYTES);
        for (uint32_t k = 0; k < numPlanes; ++k, q += PLANE_BYTES) {
            GamePathPlane& p = pWorld->pPathPlanes[curPlane++];
            p.nx = stdBytes_F32At(q);
            p.ny = stdBytes_F32At(q + 4);
            p.d = stdBytes_F32At(q + 8);
        }
        if (!fh.Ok()) goto fail;
    }
    return true;
fail:
    gamePath_Free(pWorld);
    return false;
}

void gamePath_Link(GameWorld* pWorld)
{
    if (!STD_ASSERT(pWorld)) return;
    for (uint32_t i = 0; i < pWorld->numPathNodes; ++i) {
        GamePathNode& n = pWorld->pPathNodes[i];
        for (uint32_t k = 0; k < n.numLinks; ++k) {
            GamePathLink& l = n.aLinks[k];
            l.pFrom = &n;
            // A link to a node that is not there, or back to its own, leads nowhere.
            l.pTo = (l.targetIndex >= 0 && static_cast<uint32_t>(l.targetIndex) < pWorld->numPathNodes &&
                     static_cast<uint32_t>(l.targetIndex) != i)
                        ? &pWorld->pPathNodes[l.targetIndex]
                        : nullptr;
        }
    }
}

void gamePath_Free(GameWorld* pWorld)
{
    if (!STD_ASSERT(pWorld)) return;
    delete[] pWorld->pPathNodes;
    delete[] pWorld->pPathLinks;
    delete[] pWorld->pPathPlanes;
    pWorld->pPathNodes = nullptr;
    pWorld->pPathLinks = nullptr;
    pWorld->pPathPlanes = nullptr;
    pWorld->numPathNodes = pWorld->numPathLinks = pWorld->numPathPlanes = 0;
    gamePath_pOpenHead = nullptr;
    gamePath_numOpen = 0;
}

int gamePath_FindPathFor(GamePath* path, const Vector3* pStart, const GameSurface* startSurface,
                         const GameSurface* goalSurface, const Vector3* pEnd, float radius, bool bNonPlayerActor,
                         float maxCost)
{
    if (!STD_ASSERT(pStart) || !STD_ASSERT(pEnd) || !path) return 0;
    if (!startSurface || !goalSurface) return 0;
    GamePathNode* A = startSurface->pPathNode;
    GamePathNode* B = goalSurface->pPathNode;
    if (A && A == B) return 2;
    if (!A || !B) return 0;

    gamePath_searchStamp = gamePath_searchStamp + 1 == 0 ? 1 : gamePath_searchStamp + 1;
    const Vector3 S = *pStart;
    const Vector3 u = Normalized(mathVector_Diff3(*pEnd, S));

    gamePath_pOpenHead = nullptr;
    gamePath_numOpen = 0;
    A->searchStamp = gamePath_searchStamp;
    A->flags &= ~(PATHNODE_OPEN | PATHNODE_REACHED);
    A->g = 0;
    A->h = A->f = mathVector_Length3(mathVector_Diff3(*pEnd, S));
    A->position = S;
    A->pParentLink = nullptr;
    A->pNextOpen = A->pPrevOpen = nullptr;
    OpenInsert(A);

    const uint32_t chainLimit = SECTOR_MAX_VISIBLE * 1024;
    uint32_t expansions = 0;
    while (gamePath_pOpenHead) {
        GamePathNode* N = gamePath_pOpenHead;
        if (N == B) {
            uint32_t count = 0;
            for (GamePathNode* n = B; n && n != A && n->pParentLink; n = n->pParentLink->pFrom) {
                if (!(n->flags & PATHNODE_NO_POINT)) ++count;
                if (count >= PATH_MAX_POINTS) break;
            }
            gamePath_numOpen = 0;
            gamePath_pOpenHead = nullptr;
            if (count >= PATH_MAX_POINTS) return 0;
            path->Reserve(count);
            path->numPoints = count;
            uint32_t i = count;
            for (GamePathNode* n = B; n && n != A && n->pParentLink && i > 0; n = n->pParentLink->pFrom) {
                if (n->flags & PATHNODE_NO_POINT) continue;
                --i;
                path->aPoints[i].pLink = n->pParentLink;
                path->aPoints[i].point = n->position;
            }
            SquareUpAtPosts(path, S, *pEnd, radius);
            return 1;
        }
        OpenRemove(N);
        if (++expansions > PATH_MAX_EXPANSIONS) break;
        for (uint32_t k = 0; k < N->numLinks; ++k) {
            GamePathLink& L = N->aLinks[k];
            GamePathNode* M = L.pTo;
            if (!M) continue;
            if (!STD_ASSERT(M != N)) continue;
            if ((L.flags & PATHLINK_PLAYERS_ONLY) && bNonPlayerActor) continue;
            if (InChain(N, M, chainLimit)) continue;

            float t = KeepOffPosts(L, CrossingT(L, S, u, radius), radius, N->position, *pEnd);
            Vector3 C{L.origin.x + t * L.direction.x, L.origin.y + t * L.direction.y, L.origin.z + t * L.direction.z};
            float g = N->g + mathVector_Length3(mathVector_Diff3(C, N->position));
            // Written so that a NaN from a corrupt link is skipped too.
            if (!(g <= maxCost)) continue;
            float h = mathVector_Length3(mathVector_Diff3(*pEnd, C));
            float f = g + h + 10.0f;
            if (!std::isfinite(f)) continue;
            if (M->searchStamp == gamePath_searchStamp) {
                if (M->f <= f) continue;
            } else {
                M->searchStamp = gamePath_searchStamp;
                M->pParentLink = nullptr;
                M->pNextOpen = M->pPrevOpen = nullptr;
                M->flags &= ~(PATHNODE_OPEN | PATHNODE_REACHED);
            }
            M->g = g;
            M->h = h;
            M->f = f;
            M->pParentLink = &L;
            M->position = C;
            OpenRemove(M);
            OpenInsert(M);
        }
    }
    gamePath_numOpen = 0;
    gamePath_pOpenHead = nullptr;
    return 0;
}

int gamePath_FindPath(GamePath* path, const Vector3* pStart, const GameSurface* startSurface,
                      const GameSurface* goalSurface, const Vector3* pEnd, const GameThing* walker, float maxCost)
{
    float radius = 0;
    bool actor = false;
    if (walker) {
        if (walker->collide != 0) radius = walker->radius;
        actor = walker->GetType() == THING_TYPE_ACTOR;
    }
    return gamePath_FindPathFor(path, pStart, startSurface, goalSurface, pEnd, radius, actor, maxCost);
}

bool GamePathNode::ClampPosition(Vector3* p, float radius, const GameSurface* surface) const
{
    if (!p) return false;
    float x = p->x, y = p->y;
    int moves = 0;
    for (int pass = 0; pass < 4; ++pass) {
        bool moved = false;
        for (uint32_t i = 0; i < numPlanes; ++i) {
            const GamePathPlane& pl = aPlanes[i];
            float v = x * pl.nx + y * pl.ny - pl.d - radius;
            if (v < -0.1f) {
                x -= v * pl.nx;
                y -= v * pl.ny;
                moved = true;
                break;
            }
        }
        if (!moved) break;
        ++moves;
    }
    if (moves == 4) return false;
    if (moves == 0) return true;
    float z = p->z;
    if (surface && surface->pGroup && surface->pGroup->pSector) {
        const GameSector* s = surface->pGroup->pSector;
        if (surface->planeIndex < s->numSurfacePlanes) {
            const GamePlane& sp = s->aSurfacePlanes[surface->planeIndex];
            if (sp.nz != 0) z = -(x * sp.nx + y * sp.ny - sp.d) / sp.nz;
        }
    }
    p->x = x;
    p->y = y;
    p->z = z;
    return true;
}

void GamePath::Reserve(uint32_t n)
{
    if (n <= capacity && aPoints) return;
    delete[] aPoints;
    aPoints = n ? new GamePathPoint[n]() : nullptr;
    capacity = n;
    numPoints = 0;
}

void GamePath::Append(const GamePath& other)
{
    if (!other.numPoints) return;
    uint32_t total = numPoints + other.numPoints;
    if (total > capacity) {
        GamePathPoint* a = new GamePathPoint[total]();
        if (numPoints) std::memcpy(a, aPoints, numPoints * sizeof(GamePathPoint));
        delete[] aPoints;
        aPoints = a;
        capacity = total;
    }
    std::memcpy(aPoints + numPoints, other.aPoints, other.numPoints * sizeof(GamePathPoint));
    numPoints = total;
}
