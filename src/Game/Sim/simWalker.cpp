// The walk, track and physics steps of things: the module's own step and the
// GameThing members it runs (see simWalker.h).

#include "Game/Sim/simWalker.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <queue>
#include <vector>

#include "Game/AI/aiMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gamePath.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Sim/simCollision.h"
#include "Game/World/worldEffects.h"
#include "Game/World/worldRender.h"
#include "Render/renderMaterial.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "math/mathMisc.h"

namespace {

// Foley modes of moving things.
constexpr uint32_t FOLEY_STARTMOVE = 2;
constexpr uint32_t FOLEY_STOPMOVE = 3;
constexpr uint32_t FOLEY_MOVING = 4;
constexpr uint32_t FOLEY_SCUFF = 46;  // + the floor material's surface sound

constexpr float WALK_MIN_DISTANCE = 0.1f;
constexpr float WALK_PATH_LIMIT = 5000.0f;
constexpr int DETOUR_TRIES = 16;
// A walker that has detoured this often without reaching a point of its
// walk cannot get there: it stops rather than wander for ever.
constexpr uint32_t WALK_MAX_DETOURS = 8;
// Waits for a companion making way before the walker goes round.
constexpr uint32_t WALK_MAX_WAITS = 6;
// How far along its route to a goal beyond its floor region a blocked
// walker plans its way round: past a group of things at the opening.
constexpr float WAYROUND_REACH = 192.0f;

void TakeRoute(SimWalkState& w, GamePath& route)
{
    w.Free();
    w.aRoutePoints = route.aPoints;
    w.numRoutePoints = route.numPoints;
    w.routeCapacity = route.capacity;
    route.aPoints = nullptr;
    route.numPoints = route.capacity = 0;
}

// The point a walk from `from` along the route's points and on to the goal
// comes to after `reach`; the goal when the walk is shorter.
Vector3 AlongRoute(const Vector3& from, const GamePath& route, const Vector3& goal, float reach)
{
    Vector3 at = from;
    for (uint32_t k = 0; k <= route.numPoints; ++k) {
        const Vector3 next = k < route.numPoints ? route.aPoints[k].point : goal;
        const float len = mathVector_Length3(mathVector_Diff3(next, at));
        if (len >= reach && len > 0.0f)
            return mathVector_Sum3(at, mathVector_Scaled3(mathVector_Diff3(next, at), reach / len));
        reach -= len;
        at = next;
    }
    return goal;
}

// Whether the character is making way for the walker: asked to and about
// to step aside (its think comes a moment later), or on its feet and
// walking away from it.
bool MakesWayFor(GameThing* t, GameThing* walker)
{
    if (!t->IsActor() || t->moveType != THING_MOVE_WALK || gameActor_IsDead(t)) return false;
    const AIState* ai = static_cast<GameActor*>(t)->pAIState;
    if (ai && ai->makeWayRequester && ai->makeWayRequester == walker->GetGUID()) return true;
    const SimWalkState& w = t->WalkState();
    if (!(w.walkFlags & THING_WALKER_WALKING) || (w.walkFlags & THING_WALKER_PAUSED)) return false;
    const float ax = t->matrix.pos.x - walker->matrix.pos.x, ay = t->matrix.pos.y - walker->matrix.pos.y;
    return w.direction.x * ax + w.direction.y * ay > 0.0f;
}

void StopFoleys(GameThing* t)
{
    t->PlayFoley(FOLEY_STOPMOVE, nullptr, nullptr, 0);
    const RenderMaterial* m = t->pFloor && t->pFloor->pGroup ? t->pFloor->pGroup->pMaterial : nullptr;
    if (m && m->surfaceSound < RENDERMATERIAL_NUM_SOUNDS) t->PlayFoley(FOLEY_SCUFF + m->surfaceSound, nullptr, nullptr, 0);
}

GameThing* BlockerAt(GameThing* t, const Vector3& p)
{
    SimCollision q;
    q.Reset();
    return q.FindBlockingThing(t, p);
}

// How near the walker's girth standing at p comes to a wall, up to its
// radius (nothing nearer: the radius). Walls are the solid surfaces that are
// not near level (a room's floor and walls may share a group), met by a
// sphere of the walker's radius at its middle.
float WallClearance(GameThing* t, const Vector3& p)
{
    const float r = t->collide ? t->radius : 0.0f;
    if (!(r > 0.0f) || !t->pSector) return r;
    const float up = t->collide == 2 ? std::max(0.5f * t->height, r + 1.0f) : r + 1.0f;
    SimCollision q;
    q.Reset();
    q.flags = SIMCOLLISION_SKIPNOTSOLID;
    const uint32_t n = q.SurfacesInSphere({p.x, p.y, p.z + up}, r, t->pSector);
    float nearest = r;
    for (uint32_t i = 0; i < n; ++i) {
        const SimCollisionHit& h = q.aHits[i];
        if (!(h.flags & SIMCOLLISION_HIT_SURFACE) || !h.pSurface) continue;
        const GamePlane* pl = simCollision_SurfacePlane(h.pSurface);
        if (!pl || std::fabs(pl->nz) > 0.7f) continue;
        nearest = std::min(nearest, std::max(h.distance, 0.0f));
    }
    return nearest;
}

// How near the straight walk from p to the walker's target passes the posts
// of the openings about its place on its route: the one it has just come
// through, the one it walks to and the one after (its target may be the
// point square in front of it). Off a route, nothing: its radius.
float RoutePostClearance(GameThing* t, const Vector3& p)
{
    const SimWalkState& w = t->WalkState();
    float least = t->collide ? t->radius : 0.0f;
    if (!(w.walkFlags & THING_WALKER_ROUTE) || !w.aRoutePoints) return least;
    const uint32_t first = w.waypointIndex ? w.waypointIndex - 1 : 0;
    for (uint32_t k = first; k <= w.waypointIndex + 1 && k < w.numRoutePoints; ++k)
        least = std::min(least, gamePath_PostClearance(w.aRoutePoints[k].pLink, p, w.target));
    return least;
}

// A way round what blocks a walker, planned over a grid of the floor about
// it: a random detour to one side gets round one thing, but a group of
// things standing closer together than the walker's girth (two crates with
// a gap between) sends every such detour back into the group. The floor is
// the walker's path node and the nodes its links lead to near by, so that
// a group standing at a doorway is gone round through the opening. The
// cells are those where the walker's body, a little grown, meets no thing
// that would block it and keeps its girth off the nodes' walls (an edge
// that opens to the next node is no wall, but for the girth at its posts);
// the way found is pulled straight between its corners.
class WayRound {
public:
    WayRound(GameThing* t, GamePathNode* node) : walker(t), startNode(node)
    {
        r = t->collide ? t->radius : 0.0f;
        h = t->collide == 2 ? t->height : 2.0f * r;
    }

    // The corners of a way from where the walker stands to the goal, the
    // goal itself among them only when keepGoal (a point on the way to a
    // farther one); false when there is none, or when the straight way to
    // a goal left out is clear already.
    bool Plan(const Vector3& goal, bool keepGoal, std::vector<Vector3>* corners, bool wholeGrid)
    {
        if (!(r > 0.0f) || !startNode || !startNode->numPlanes || !walker->pSector) return false;
        const Vector3 start = walker->matrix.pos;
        z = start.z;
        // The window: both ends and room round them for the way.
        const float margin = 128.0f;
        x0 = std::min(start.x, goal.x) - margin;
        y0 = std::min(start.y, goal.y) - margin;
        const float w = std::max(start.x, goal.x) + margin - x0, hgt = std::max(start.y, goal.y) + margin - y0;
        cell = std::max(8.0f, std::max(w, hgt) / static_cast<float>(kMaxCells - 1));
        nx = std::min(kMaxCells, static_cast<int>(std::ceil(w / cell)) + 1);
        ny = std::min(kMaxCells, static_cast<int>(std::ceil(hgt / cell)) + 1);
        GatherNodes(x0 + w, y0 + hgt);
        GatherThings(x0 + 0.5f * w, y0 + 0.5f * hgt, 0.5f * std::sqrt(w * w + hgt * hgt));

        // A cell is judged when the search first asks for it: a walker
        // hemmed in by a crowd asks for the few cells about it, where the
        // whole grid took each thing's test at every cell within its reach.
        // Judged whole, as a check, each thing marks the cells it blocks.
        Judge(wholeGrid);
        auto free = [this](int c) { return IsFree(c); };
        const int startCell = CellOf(start);
        int goalCell = CellOf(goal);
        if (startCell < 0 || goalCell < 0) return false;
        if (!free(goalCell)) {
            // The goal against a thing (an item lying by a crate): the free
            // cell nearest it, within a girth or two.
            float best = 4.0f * r;
            goalCell = -1;
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    // A cell as far as the best across or along is no nearer
                    // (the distance is never less than either): not judged.
                    const float dx = CellX(i) - goal.x, dy = CellY(j) - goal.y;
                    if (!(std::fabs(dx) < best && std::fabs(dy) < best) || !free(Index(i, j))) continue;
                    const float d = std::hypot(dx, dy);
                    if (d < best) best = d, goalCell = Index(i, j);
                }
            if (goalCell < 0) return false;
        }

        // A* over the cells, eight ways, never cutting a blocked corner.
        std::vector<float> g(cells.size(), 3.4e38f);
        std::vector<int> parent(cells.size(), -1);
        using Entry = std::pair<float, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        const int gi = goalCell % nx, gj = goalCell / nx;
        auto heuristic = [&](int c) {
            const float dx = std::fabs(static_cast<float>(c % nx - gi)), dy = std::fabs(static_cast<float>(c / nx - gj));
            return cell * (std::max(dx, dy) + 0.41421356f * std::min(dx, dy));
        };
        g[startCell] = 0.0f;
        open.push({heuristic(startCell), startCell});
        bool found = false;
        while (!open.empty()) {
            const auto [f, c] = open.top();
            open.pop();
            if (c == goalCell) {
                found = true;
                break;
            }
            if (f - heuristic(c) > g[c] + 1e-3f) continue;
            const int ci = c % nx, cj = c / nx;
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di) {
                    if (!di && !dj) continue;
                    const int i = ci + di, j = cj + dj;
                    if (i < 0 || j < 0 || i >= nx || j >= ny || !free(Index(i, j))) continue;
                    if (di && dj && (!free(Index(ci + di, cj)) || !free(Index(ci, cj + dj)))) continue;
                    const int n = Index(i, j);
                    const float step = (di && dj) ? 1.41421356f * cell : cell;
                    if (g[c] + step < g[n]) {
                        g[n] = g[c] + step;
                        parent[n] = c;
                        open.push({g[n] + heuristic(n), n});
                    }
                }
        }
        if (!found) return false;
        std::vector<Vector3> way;
        for (int c = goalCell; c >= 0; c = parent[c]) way.push_back({CellX(c % nx), CellY(c / nx), z});
        std::reverse(way.begin(), way.end());
        way.front() = start;
        if (free(CellOf(goal))) way.back() = {goal.x, goal.y, z};
        // Pulled straight: from each corner, the farthest point of the way
        // that a clear straight walk reaches.
        corners->clear();
        size_t at = 0;
        while (at + 1 < way.size()) {
            size_t to = way.size() - 1;
            while (to > at + 1 && !SegmentClear(way[at], way[to])) --to;
            corners->push_back(way[to]);
            at = to;
        }
        if (corners->empty()) return false;
        if (keepGoal) return true;
        corners->pop_back();  // the goal: the walk itself goes there
        return !corners->empty();
    }

private:
    static constexpr int kMaxCells = 96;
    static constexpr size_t kMaxNodes = 32;
    // The walker's body grown by this much keeps a walk between two corners
    // clear of the things, sampled at half a cell.
    static constexpr float kClearance = 2.0f;

    // The walker's node and those reached from it by links that lie within
    // the window (x0, y0)-(x1, y1), near the walker's height.
    void GatherNodes(float x1, float y1)
    {
        nodes.assign(1, startNode);
        for (size_t i = 0; i < nodes.size() && nodes.size() < kMaxNodes; ++i) {
            const GamePathNode* n = nodes[i];
            for (uint32_t k = 0; k < n->numLinks && nodes.size() < kMaxNodes; ++k) {
                const GamePathLink& L = n->aLinks[k];
                if (!L.pTo || !L.pTo->numPlanes) continue;
                if (std::find(nodes.begin(), nodes.end(), L.pTo) != nodes.end()) continue;
                if (!(std::fabs(L.origin.z - z) <= h)) continue;
                const float ex = L.origin.x + L.length * L.direction.x, ey = L.origin.y + L.length * L.direction.y;
                if (std::max(L.origin.x, ex) < x0 || std::min(L.origin.x, ex) > x1 || std::max(L.origin.y, ey) < y0 ||
                    std::min(L.origin.y, ey) > y1)
                    continue;
                nodes.push_back(L.pTo);
            }
        }
    }

    // Whether the walker's girth at (x, y) stands inside the node: on each
    // plane it comes within its radius of, an opening to the next node
    // spans it, its girth off the opening's posts.
    bool InNode(const GamePathNode* n, float x, float y) const
    {
        for (uint32_t k = 0; k < n->numPlanes; ++k) {
            const GamePathPlane& pl = n->aPlanes[k];
            const float s = x * pl.nx + y * pl.ny - pl.d;
            if (s < 0.0f) return false;
            if (s < r && !OpenAt(n, pl, x, y)) return false;
        }
        return true;
    }

    bool OpenAt(const GamePathNode* n, const GamePathPlane& pl, float x, float y) const
    {
        for (uint32_t k = 0; k < n->numLinks; ++k) {
            const GamePathLink& L = n->aLinks[k];
            if (!L.pTo) continue;
            const float ex = L.origin.x + L.length * L.direction.x, ey = L.origin.y + L.length * L.direction.y;
            if (!(std::fabs(L.origin.x * pl.nx + L.origin.y * pl.ny - pl.d) < 0.5f) ||
                !(std::fabs(ex * pl.nx + ey * pl.ny - pl.d) < 0.5f))
                continue;
            const float t = (x - L.origin.x) * L.direction.x + (y - L.origin.y) * L.direction.y;
            const float lo = (L.flags & PATHLINK_WALL_START) ? r : 0.0f;
            const float hi = L.length - ((L.flags & PATHLINK_WALL_END) ? r : 0.0f);
            if (t >= lo && t <= hi) return true;
        }
        return false;
    }

    void GatherThings(float cx, float cy, float reach)
    {
        SimCollision q;
        q.Reset();
        q.flags = SIMCOLLISION_SKIPDEAD;
        q.kindMask = SIMCOLLISION_NONBLOCKING_KINDS;
        q.pIgnore = walker;
        GameSector* S = walker->pSector;
        const Vector3 c = {cx, cy, z};
        if (!S->ContainsPoint(c) && S->pWorld)
            if (GameSector* found = S->pWorld->FindSectorOfPoint(c)) S = found;
        q.ThingsInCylinder(c, reach, h, S);
        for (uint32_t k = 0; k < q.numHits; ++k) {
            GameThing* o = q.aHits[k].flags & SIMCOLLISION_HIT_THING ? q.aHits[k].pThing : nullptr;
            if (!o || (o->flags & THING_FLAG_NOBLOCKWALK) || gameActor_IsDead(o)) continue;
            things.push_back(o);
            reaches.push_back(simCollision_ThingReach(o));
        }
    }

    bool OnFloor(float x, float y) const
    {
        return std::any_of(nodes.begin(), nodes.end(), [&](const GamePathNode* n) { return InNode(n, x, y); });
    }

    // How far across the floor from thing k the grown body can meet it, at
    // most (with room for rounding).
    float Reach(size_t k) const { return r + kClearance + reaches[k] + 1.0f; }

    bool Free(float x, float y) const
    {
        if (!OnFloor(x, y)) return false;
        const Vector3 p = {x, y, z};
        const float rr = r + kClearance;
        for (size_t k = 0; k < things.size(); ++k) {
            const float dx = things[k]->matrix.pos.x - x, dy = things[k]->matrix.pos.y - y, reach = Reach(k);
            if (dx * dx + dy * dy > reach * reach * 1.001f) continue;
            if (simCollision_CylinderMeetsThing(p, rr, h, things[k], nullptr)) return false;
        }
        return true;
    }

    // The cells within thing k's reach, clamped to the grid (the whole grid
    // for a thing placed where no reach can be taken); empty when i0 > i1
    // or j0 > j1.
    struct CellBox {
        int i0, i1, j0, j1;
    };
    CellBox BoxOf(size_t k) const
    {
        const GameThing* t = things[k];
        const float reach = Reach(k);
        const float tx = t->matrix.pos.x, ty = t->matrix.pos.y;
        CellBox b{0, nx - 1, 0, ny - 1};
        if (std::isfinite(tx) && std::isfinite(ty) && std::isfinite(reach)) {
            const auto lo = [this](float v) { return static_cast<int>(std::clamp(std::floor(v / cell), -1.0f, 1e6f)); };
            const auto hi = [this](float v) { return static_cast<int>(std::clamp(std::ceil(v / cell), -1.0f, 1e6f)); };
            b.i0 = std::max(b.i0, lo(tx - reach - x0));
            b.i1 = std::min(b.i1, hi(tx + reach - x0));
            b.j0 = std::max(b.j0, lo(ty - reach - y0));
            b.j1 = std::min(b.j1, hi(ty + reach - y0));
        }
        return b;
    }

    // Whether the grown body at cell (i, j) meets thing k.
    bool Meets(size_t k, int i, int j) const
    {
        return simCollision_CylinderMeetsThing({CellX(i), CellY(j), z}, r + kClearance, h, things[k], nullptr);
    }

    // Each cell's state: not judged yet, free, or blocked (by a thing whose
    // reach holds it, or off the floor). The things are listed by the
    // blocks of kBlock x kBlock cells their reach covers, so a cell is
    // judged against the few things near it.
    enum : uint8_t { CELL_UNJUDGED, CELL_FREE, CELL_BLOCKED };
    static constexpr int kBlock = 4;

    void Judge(bool wholeGrid)
    {
        cells.assign(static_cast<size_t>(nx) * ny, CELL_UNJUDGED);
        boxes.resize(things.size());
        for (size_t k = 0; k < things.size(); ++k) boxes[k] = BoxOf(k);
        if (wholeGrid) {
            // Each thing marks the cells it blocks, among those within its
            // reach; then the free cells off the floor are blocked.
            for (size_t k = 0; k < things.size(); ++k)
                for (int j = boxes[k].j0; j <= boxes[k].j1; ++j)
                    for (int i = boxes[k].i0; i <= boxes[k].i1; ++i) {
                        uint8_t& c = cells[Index(i, j)];
                        if (c != CELL_BLOCKED && Meets(k, i, j)) c = CELL_BLOCKED;
                    }
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    uint8_t& c = cells[Index(i, j)];
                    if (c != CELL_BLOCKED) c = OnFloor(CellX(i), CellY(j)) ? CELL_FREE : CELL_BLOCKED;
                }
            return;
        }
        bx = (nx + kBlock - 1) / kBlock;
        by = (ny + kBlock - 1) / kBlock;
        blockStart.assign(static_cast<size_t>(bx) * by + 1, 0);
        auto eachBlock = [this](const CellBox& b, auto&& f) {
            if (b.i0 > b.i1 || b.j0 > b.j1) return;
            for (int q = b.j0 / kBlock; q <= b.j1 / kBlock; ++q)
                for (int p = b.i0 / kBlock; p <= b.i1 / kBlock; ++p) f(static_cast<size_t>(q) * bx + p);
        };
        for (size_t k = 0; k < things.size(); ++k) eachBlock(boxes[k], [this](size_t b) { ++blockStart[b + 1]; });
        for (size_t b = 1; b < blockStart.size(); ++b) blockStart[b] += blockStart[b - 1];
        blockThings.resize(blockStart.back());
        std::vector<uint32_t> fill(blockStart.begin(), blockStart.end() - 1);
        for (size_t k = 0; k < things.size(); ++k)
            eachBlock(boxes[k], [&](size_t b) { blockThings[fill[b]++] = static_cast<uint32_t>(k); });
    }

    bool IsFree(int c)
    {
        uint8_t& s = cells[static_cast<size_t>(c)];
        if (s == CELL_UNJUDGED) {
            const int i = c % nx, j = c / nx;
            const size_t b = static_cast<size_t>(j / kBlock) * bx + i / kBlock;
            s = CELL_FREE;
            for (uint32_t n = blockStart[b]; n < blockStart[b + 1]; ++n) {
                const size_t k = blockThings[n];
                const CellBox& B = boxes[k];
                if (i < B.i0 || i > B.i1 || j < B.j0 || j > B.j1) continue;
                if (Meets(k, i, j)) {
                    s = CELL_BLOCKED;
                    break;
                }
            }
            if (s == CELL_FREE && !OnFloor(CellX(i), CellY(j))) s = CELL_BLOCKED;
        }
        return s == CELL_FREE;
    }

    bool SegmentClear(const Vector3& a, const Vector3& b) const
    {
        const float len = std::hypot(b.x - a.x, b.y - a.y);
        const int n = std::max(1, static_cast<int>(std::ceil(len / (0.5f * cell))));
        // The first point is where the walker is, or a corner of the way.
        for (int k = 1; k <= n; ++k) {
            const float f = static_cast<float>(k) / static_cast<float>(n);
            if (!Free(a.x + f * (b.x - a.x), a.y + f * (b.y - a.y))) return false;
        }
        return true;
    }

    int Index(int i, int j) const { return j * nx + i; }
    float CellX(int i) const { return x0 + cell * static_cast<float>(i); }
    float CellY(int j) const { return y0 + cell * static_cast<float>(j); }
    int CellOf(const Vector3& p) const
    {
        const int i = static_cast<int>(std::lround((p.x - x0) / cell)), j = static_cast<int>(std::lround((p.y - y0) / cell));
        return i < 0 || j < 0 || i >= nx || j >= ny ? -1 : Index(i, j);
    }

    GameThing* walker;
    GamePathNode* startNode;
    std::vector<const GamePathNode*> nodes;
    std::vector<const GameThing*> things;
    std::vector<float> reaches;  // simCollision_ThingReach of each of things
    std::vector<CellBox> boxes;  // the cells within the reach of each of things
    std::vector<uint8_t> cells;  // each cell's state
    std::vector<uint32_t> blockStart, blockThings;  // the things of each block of cells, by block
    int bx = 0, by = 0;          // blocks across and down
    float r = 0.0f, h = 0.0f, z = 0.0f;
    float x0 = 0.0f, y0 = 0.0f, cell = 8.0f;
    int nx = 0, ny = 0;
};

}  // namespace

bool simWalker_PlanWayRound(GameThing* pWalker, GamePathNode* pNode, const Vector3& goal, bool bKeepGoal,
                            std::vector<Vector3>* pCorners, bool bWholeGrid)
{
    if (!STD_ASSERT(pWalker && pCorners)) return false;
    return WayRound(pWalker, pNode).Plan(goal, bKeepGoal, pCorners, bWholeGrid);
}

void simWalker_Update(GameThing* pThing, float seconds)
{
    if (!STD_ASSERT(pThing != nullptr)) return;
    switch (pThing->moveType) {
    case THING_MOVE_WALK: pThing->UpdateWalk(seconds); break;
    case THING_MOVE_TRACK: pThing->UpdateTrack(seconds); break;
    case THING_MOVE_PHYSICS: pThing->UpdatePhysics(seconds); break;
    default: break;
    }
}

void SimWalkState::Clear()
{
    walkFlags = 0;
    target = direction = storedGoal = {0.0f, 0.0f, 0.0f};
    remaining = speed = 0.0f;
    numRoutePoints = routeCapacity = 0;
    aRoutePoints = nullptr;
    pFinalGoalSurf = pStoredGoalSurf = nullptr;
    waypointIndex = 0;
    numDetours = 0;
    numWaits = 0;
}

void SimWalkState::Free()
{
    delete[] aRoutePoints;
    aRoutePoints = nullptr;
    numRoutePoints = routeCapacity = 0;
}

// ---------------------------------------------------------------------------
// Walkers.

bool GameThing::WalkToward(const Vector3& point, GameSurface* pSurface, float speed, int bFromNet, uint32_t extraFlags)
{
    if (moveType != THING_MOVE_WALK) return false;
    if (!STD_ASSERT(IsActor())) return false;
    SimWalkState& w = WalkState();
    Vector3 d = mathVector_Diff3(point, matrix.pos);
    const float len = mathVector_Length3(d);
    if (!(len >= WALK_MIN_DISTANCE)) {
        if (netSession.IsClient() && (extraFlags & THING_WALKER_HOSTEND)) StopWalk();
        w.remaining = 0.0f;
        return false;
    }
    if (!bFromNet) {
        if (netSession.IsServer())
            netSession.SendWalkerMove(this, point, pSurface, speed, 0);
        else if (netSession.sessionState != 0)
            return false;
    }
    d = mathVector_Scaled3(d, 1.0f / len);
    w.speed = speed;
    w.target = point;
    w.direction = d;
    w.remaining = len;
    // Up or down a steep slope the walker keeps its facing.
    if (std::fabs(d.z) < 0.8f) LookAtPos(point, 0);
    if (!(w.walkFlags & THING_WALKER_WALKING)) PlayFoley(FOLEY_STARTMOVE, nullptr, nullptr, 0);
    w.walkFlags |= THING_WALKER_WALKING | extraFlags;
    if (!w.pFinalGoalSurf) w.pFinalGoalSurf = pSurface;
    static_cast<GameActor*>(this)->PlayStanceMotion(0);
    return true;
}

bool GameThing::SendToPos(const Vector3& point, GameSurface* pTargetSurf, float speed)
{
    if (!STD_ASSERT(pTargetSurf) || moveType != THING_MOVE_WALK) return false;
    SimWalkState& w = WalkState();
    if (!(w.walkFlags & THING_WALKER_WALKING)) w.numDetours = w.numWaits = 0;
    w.speed = speed;
    if (!pFloor) {
        w.walkFlags &= ~0x2Au;
        w.finalGoal = point;
        w.pFinalGoalSurf = pTargetSurf;
        return WalkToward(point, pTargetSurf, speed, 0, 0);
    }
    GamePath route;
    const Vector3 start = matrix.pos;
    switch (gamePath_FindPath(&route, &start, pFloor, pTargetSurf, &point, this, WALK_PATH_LIMIT)) {
    case 2:
        w.finalGoal = point;
        w.pFinalGoalSurf = pTargetSurf;
        w.walkFlags &= ~0xAu;
        return WalkToward(point, pTargetSurf, speed, 0, 0);
    case 1:
        if (!route.numPoints) return true;
        TakeRoute(w, route);
        w.walkFlags |= THING_WALKER_ROUTE;
        w.finalGoal = point;
        w.waypointIndex = 0;
        w.pFinalGoalSurf = pTargetSurf;
        NextWaypoint();
        return true;
    default:
        return false;
    }
}

bool GameThing::NextWaypoint()
{
    if (!STD_ASSERT(moveType == THING_MOVE_WALK)) return false;
    SimWalkState& w = WalkState();
    if (!(w.walkFlags & THING_WALKER_ROUTE)) {
        StopWalk();
        return false;
    }
    for (; w.waypointIndex < w.numRoutePoints; ++w.waypointIndex)
        if (WalkToward(w.aRoutePoints[w.waypointIndex].point, nullptr, w.speed, 0, 0)) return true;
    w.walkFlags &= ~THING_WALKER_ROUTE;
    return WalkToward(w.finalGoal, nullptr, w.speed, 0, 0);
}

void GameThing::StopWalk()
{
    // Only characters walk; a stopped walker drops its walk bits and stands.
    if (!IsActor() || moveType != THING_MOVE_WALK || !IsMoving()) return;
    SimWalkState& w = WalkState();
    if (w.walkFlags & THING_WALKER_WALKING) StopFoleys(this);
    w.walkFlags &= ~THING_WALKER_STOPMASK;
    w.numDetours = w.numWaits = 0;
    static_cast<GameActor*>(this)->PlayStanceMotion(0);
    if (rpgParty.pCurrent && static_cast<GameThing*>(rpgParty.pCurrent) == this) worldEffects_ClearWalkTarget();
    if (netSession.IsServer()) netSession.SendWalkerMove(this, matrix.pos, pFloor, w.speed, THING_WALKER_HOSTEND);
}

void GameThing::PauseWalk(uint32_t ms)
{
    if (!IsActor() || moveType != THING_MOVE_WALK) return;
    SimWalkState& w = WalkState();
    if (w.walkFlags & THING_WALKER_WALKING) StopFoleys(this);
    w.walkFlags |= THING_WALKER_PAUSED;
    w.pauseUntil = stdClock.gameTime + ms;
    static_cast<GameActor*>(this)->PlayStanceMotion(0);
    if (netSession.IsServer()) netSession.SendWalkerMove(this, matrix.pos, pFloor, w.speed, THING_WALKER_HOSTEND);
}

void GameThing::ResumeWalk()
{
    if (!IsActor() || moveType != THING_MOVE_WALK) return;
    SimWalkState& w = WalkState();
    if ((w.walkFlags & THING_WALKER_PAUSED) && (w.walkFlags & THING_WALKER_WALKING)) {
        w.walkFlags &= ~THING_WALKER_PAUSED;
        WalkToward(w.target, nullptr, w.speed, 0, 0);
    }
}

bool GameThing::SideStep(GameThing* pBlocker, float step)
{
    SimWalkState& w = WalkState();
    Vector3 b = {pBlocker->matrix.pos.x - matrix.pos.x, pBlocker->matrix.pos.y - matrix.pos.y, 0.0f};
    const float b2 = b.x * b.x + b.y * b.y;
    if (!(b2 > 0.0f)) return false;
    b = mathVector_Scaled3(b, worldRender_InvSqrt(b2));
    const float c = mathVector_Dot3(b, w.direction);
    // Straight ahead there is no side to pass on; behind, nothing to pass.
    if (c > 0.95f || c <= 0.0f) return false;
    Vector3 dir = mathVector_Diff3(w.direction, mathVector_Scaled3(b, c + 0.01f));
    if (!(mathVector_Normalize3(&dir) > 0.0f)) return false;
    const Vector3 p = mathVector_Sum3(matrix.pos, mathVector_Scaled3(dir, step));
    if (BlockerAt(this, p) || !FindFloor(p)) return false;
    // Nor into a wall: sliding past someone who stands by a wall, the walker
    // keeps its girth off the wall and is blocked instead (it waits, asks a
    // companion to make way, goes round).
    if (WallClearance(this, p) < WallClearance(this, matrix.pos) - 0.01f) return false;
    // Nor round a door post: slid aside near an opening, the straight way on
    // from there would take its girth round the post its route kept it off.
    if (RoutePostClearance(this, p) < RoutePostClearance(this, matrix.pos) - 0.01f) return false;
    SetPos(p);
    const Vector3 to = mathVector_Diff3(w.target, matrix.pos);
    const float d2 = mathVector_Dot3(to, to);
    if (d2 > 0.0f) {
        const float inv = worldRender_InvSqrt(d2);
        w.direction = mathVector_Scaled3(to, inv);
        w.remaining = d2 * inv;
    } else {
        w.remaining = 0.0f;
    }
    return true;
}

bool GameThing::Detour(const Vector3&)
{
    SimWalkState& w = WalkState();
    // A walk without a goal surface (started straight) has nothing to route to.
    if (!w.pFinalGoalSurf) return false;
    w.storedGoal = w.finalGoal;
    w.pStoredGoalSurf = w.pFinalGoalSurf;
    static const struct {
        float turn, distance;
    } kTries[] = {{91, 50},   {-91, 50},  {100, 100}, {-100, 100}, {120, 100},
                  {-120, 100}, {140, 100}, {95, 70},  {-140, 100}, {-95, 70}};
    const Vector3 goal = w.storedGoal;
    GameSurface* goalSurf = w.pStoredGoalSurf;
    // The way round whatever stands between, when there is one: to the goal
    // on the walker's own floor region, or to a point a little way along the
    // route to a goal beyond it (through an opening that the group stands
    // at, or round it on the far side).
    GamePathNode* node = pFloor ? pFloor->pPathNode : nullptr;
    std::vector<Vector3> corners;
    Vector3 aim = goal;
    const bool beyond = node && goalSurf->pPathNode && goalSurf->pPathNode != node;
    if (beyond) {
        GamePath route;
        const Vector3 from = matrix.pos;
        if (gamePath_FindPath(&route, &from, pFloor, goalSurf, &goal, this, WALK_PATH_LIMIT) == 1)
            aim = AlongRoute(from, route, goal, WAYROUND_REACH);
        else
            node = nullptr;
    }
    if (node && goalSurf->pPathNode && simWalker_PlanWayRound(this, node, aim, beyond, &corners)) {
        GameSurface* last = FindFloor(corners.back());
        if (!last) last = pFloor;
        w.Free();
        w.aRoutePoints = new GamePathPoint[corners.size()];
        w.routeCapacity = static_cast<uint32_t>(corners.size());
        w.numRoutePoints = static_cast<uint32_t>(corners.size()) - 1;
        for (size_t k = 0; k + 1 < corners.size(); ++k) w.aRoutePoints[k] = {nullptr, corners[k]};
        w.finalGoal = corners.back();
        w.pFinalGoalSurf = last;
        w.waypointIndex = 0;
        w.walkFlags |= THING_WALKER_ROUTE | THING_WALKER_DETOUR;
        if (NextWaypoint()) return true;
        w.walkFlags &= ~(THING_WALKER_ROUTE | THING_WALKER_DETOUR);
        w.pFinalGoalSurf = w.pStoredGoalSurf;
        w.finalGoal = w.storedGoal;
    }
    for (int i = 0; i < DETOUR_TRIES; ++i) {
        int k = static_cast<int>(static_cast<float>(mathMisc_Rand()) * 3.051851e-5f * 10.0f);
        if (k < 0 || k > 9) k = 9;
        Vector3 t;
        mathVector_RotateZ(&t, w.direction, kTries[k].turn);
        const Vector3 candidate = mathVector_Sum3(matrix.pos, mathVector_Scaled3(t, kTries[k].distance));
        GameSurface* s = simCollision_FindFloorSurface(candidate, pFloor, pSector, 0.0f, nullptr);
        if (!s) continue;
        if (BlockerAt(this, mathVector_Sum3(matrix.pos, t)) || BlockerAt(this, candidate)) continue;
        GamePath scratch;
        if (!gamePath_FindPath(&scratch, &candidate, s, goalSurf, &goal, this, WALK_PATH_LIMIT)) continue;
        if (!SendToPos(candidate, s, w.speed)) continue;
        w.walkFlags |= THING_WALKER_DETOUR;
        return true;
    }
    return false;
}

void GameThing::ResumeAfterDetour()
{
    SimWalkState& w = WalkState();
    if (!STD_ASSERT(w.walkFlags & THING_WALKER_DETOUR) || !STD_ASSERT(w.pStoredGoalSurf)) return;
    w.walkFlags &= ~THING_WALKER_DETOUR;
    SendToPos(w.storedGoal, w.pStoredGoalSurf, w.speed);
}

void GameThing::UpdateWalk(float seconds)
{
    if (!STD_ASSERT(moveType == THING_MOVE_WALK)) return;
    SimWalkState& w = WalkState();
    if (!(w.walkFlags & THING_WALKER_WALKING)) return;
    if (w.walkFlags & THING_WALKER_PAUSED) {
        if (stdClock.gameTime <= w.pauseUntil) return;
        if (IsActor()) {
            w.walkFlags &= ~THING_WALKER_PAUSED;
            WalkToward(w.target, nullptr, w.speed, 0, 0);
        }
    }
    // The world stops its walkers (a level change, a conversation).
    if (pWorld && (pWorld->state & 0x5u)) {
        StopWalk();
        return;
    }
    const float step = std::min(seconds * w.speed, w.remaining);
    const Vector3 next = mathVector_Sum3(matrix.pos, mathVector_Scaled3(w.direction, step));
    if (GameThing* blocker = BlockerAt(this, next)) {
        const float r = collide ? radius : 0.0f;
        if (r > w.remaining) {
            // As near as the walker can come: the point counts as reached.
            ++w.waypointIndex;
            NextWaypoint();
            return;
        }
        if (SideStep(blocker, step)) return;
        if (!netSession.IsClient()) {
            // Only someone in the way can be asked to make way: a crate or a
            // barrel never walks, and asking the party aside for it sent them
            // stepping about each time the walker met one.
            if (IsActor() && blocker->IsActor() && static_cast<GameActor*>(this)->pAIState)
                static_cast<GameActor*>(this)->pAIState->OnPathBlocked();
            if (blocker->IsActor() && !(w.walkFlags & THING_WALKER_WAITED)) {
                w.walkFlags |= THING_WALKER_WAITED;
                PauseWalk(300);
                return;
            }
            // A companion making way is waited for a little longer: a
            // detour would lead the walker off, back the way it came, just
            // as the way clears.
            if (w.numWaits < WALK_MAX_WAITS && MakesWayFor(blocker, this)) {
                ++w.numWaits;
                PauseWalk(300);
                return;
            }
            if (w.walkFlags & THING_WALKER_DETOUR) {
                w.walkFlags &= ~THING_WALKER_DETOUR;
                if (STD_ASSERT(w.pStoredGoalSurf)) SendToPos(w.storedGoal, w.pStoredGoalSurf, w.speed);
                PauseWalk(100);
                return;
            }
            if (++w.numDetours > WALK_MAX_DETOURS) {
                StopWalk();
                return;
            }
            if (!Detour(next)) PauseWalk(500);
            return;
        }
    }
    w.walkFlags &= ~THING_WALKER_WAITED;
    w.numWaits = 0;
    SetPos(next);
    w.remaining -= step;
    // A client leaves the end of a walk to the host unless told it.
    if (netSession.IsClient() && !(w.walkFlags & THING_WALKER_HOSTEND)) return;
    if (w.remaining < WALK_MIN_DISTANCE) {
        if (w.walkFlags & THING_WALKER_ROUTE) {
            ++w.waypointIndex;
            NextWaypoint();
        } else if (!(w.walkFlags & THING_WALKER_DETOUR)) {
            StopWalk();
            codexMessage_SendArrived(this, 0);
        } else {
            w.walkFlags &= ~THING_WALKER_DETOUR;
            if (STD_ASSERT(w.pStoredGoalSurf)) SendToPos(w.storedGoal, w.pStoredGoalSurf, w.speed);
        }
    }
}

// ---------------------------------------------------------------------------
// Track movers.

bool GameThing::MoveToFrame(uint32_t frame, float speed, int bFromHost)
{
    if (moveType != THING_MOVE_TRACK) return false;
    if (netSession.IsClient() && !bFromHost) return false;
    if (frame >= numFrames || !aFrames) return false;
    if (!(speed > 0.0f) || !std::isfinite(speed)) return false;
    SimTrackState& t = TrackState();
    const GameFrame& f = aFrames[frame];
    const Vector3 delta = {f.position[0] - matrix.pos.x, f.position[1] - matrix.pos.y, f.position[2] - matrix.pos.z};
    const float len = mathVector_Length3(delta);
    if (len == 0.0f) return true;
    t.posDelta = delta;
    t.angleDelta = {f.angles[0] - t.angles.pitch, f.angles[1] - t.angles.roll, f.angles[2] - t.angles.yaw};
    t.rate = speed / len;
    t.progress = 0.0f;
    t.targetFrame = frame;
    t.startPos = matrix.pos;
    t.startAngles = t.angles;
    if (!(t.trackFlags & THING_TRACK_MOVING)) {
        if (!movingSoundHandle) {
            uint32_t h = 0;
            if (PlayFoley(FOLEY_MOVING, nullptr, &h, 0) && h) movingSoundHandle = h;
        }
        t.trackFlags |= THING_TRACK_MOVING;
    }
    PlayFoley(FOLEY_STARTMOVE, nullptr, nullptr, 0);
    if (netSession.IsServer()) netSession.SendTrackStart(this, frame, speed);
    return true;
}

bool GameThing::RotatePivot(uint32_t frame, const Angles3& angles, float duration, int bFromHost)
{
    if (moveType != THING_MOVE_TRACK) return false;
    if (netSession.IsClient() && !bFromHost) return false;
    // The pivot is a frame of the track: scripts and the network name it.
    if (frame >= numFrames || !aFrames) return false;
    if (IsMoving()) StopMoving();
    SimTrackState& t = TrackState();
    const GameFrame& f = aFrames[frame];
    const Vector3* axes[3] = {&matrix.x, &matrix.y, &matrix.z};
    for (int i = 0; i < 3; ++i) {
        t.pivotAxes[3 * i] = axes[i]->x;
        t.pivotAxes[3 * i + 1] = axes[i]->y;
        t.pivotAxes[3 * i + 2] = axes[i]->z;
    }
    t.pivot = {f.position[0], f.position[1], f.position[2]};
    t.pivotOffset = mathVector_Diff3(matrix.pos, t.pivot);
    t.targetFrame = frame;
    t.angleDelta = angles;
    t.trackFlags |= THING_TRACK_MOVING | THING_TRACK_PIVOT;
    // A swing of no time (or a bad one) turns all the way on the next step.
    if (duration > 0.0f && std::isfinite(duration)) {
        t.rate = 1.0f / duration;
        t.progress = 0.0f;
    } else {
        t.rate = 0.0f;
        t.progress = 1.0f;
    }
    PlayFoley(FOLEY_STARTMOVE, nullptr, nullptr, 0);
    if (netSession.IsServer()) netSession.SendTrackUpdate(this, frame, angles, duration);
    return true;
}

void GameThing::UpdateTrack(float seconds)
{
    if (!STD_ASSERT(moveType == THING_MOVE_TRACK)) return;
    SimTrackState& t = TrackState();
    if (!(t.trackFlags & THING_TRACK_MOVING)) return;
    float p = t.progress + seconds * t.rate;
    const bool arrives = !(p < 1.0f);
    if (arrives) p = 1.0f;
    if (t.trackFlags & THING_TRACK_PIVOT) {
        const Angles3 a = {p * t.angleDelta.pitch, p * t.angleDelta.roll, p * t.angleDelta.yaw};
        Matrix34 m;
        m.x = {t.pivotAxes[0], t.pivotAxes[1], t.pivotAxes[2]};
        m.y = {t.pivotAxes[3], t.pivotAxes[4], t.pivotAxes[5]};
        m.z = {t.pivotAxes[6], t.pivotAxes[7], t.pivotAxes[8]};
        m.pos = t.pivotOffset;
        mathMatrix_RotateWorld(&m, a);
        m.pos = mathVector_Sum3(m.pos, t.pivot);
        t.angles = a;
        if (pSector)
            SetMatrix(m);
        else
            matrix = m;
    } else {
        const Vector3 pos = mathVector_Sum3(t.startPos, mathVector_Scaled3(t.posDelta, p));
        t.angles = {t.startAngles.pitch + p * t.angleDelta.pitch, t.startAngles.roll + p * t.angleDelta.roll,
                    t.startAngles.yaw + p * t.angleDelta.yaw};
        mathMatrix_FromAnglesPos(&matrix, t.angles, pos);
        if (pSector && pSector->pWorld) {
            GameSector* s = pSector->LocatePoint(pos);
            if (s && s != pSector) SetSector(s);
        }
    }
    t.progress = p;
    if (!arrives) return;
    t.currentFrame = t.targetFrame;
    t.trackFlags &= ~(THING_TRACK_MOVING | THING_TRACK_PIVOT);
    codexMessage_SendArrived(this, t.targetFrame);
    // The script may have sent it on at once; then the sound goes on.
    if (!IsMoving()) {
        if (movingSoundHandle) {
            if (gameMixer_pMixer) gameMixer_pMixer->Stop(movingSoundHandle);
            movingSoundHandle = 0;
        }
        PlayFoley(FOLEY_STOPMOVE, nullptr, nullptr, 0);
    }
}

// ---------------------------------------------------------------------------
// The physics step.

namespace {

// The point moved out along the plane's normal until the plane test puts it
// on the plane's front: where a ray met a surface lies a rounding step to
// either side of its plane, and a thing left behind a floor's plane would
// start its next step outside its sector, under the floor.
Vector3 InFrontOf(const GamePlane& pl, Vector3 p)
{
    const Vector3 n = {pl.nx, pl.ny, pl.nz};
    for (int i = 0; i < 8; ++i) {
        const float d = mathVector_Dot3(n, p) - pl.d;
        if (d >= 0.0f) break;
        const float scale = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z), 1.0f});
        p = mathVector_Sum3(p, mathVector_Scaled3(n, -d + scale * 2.0f * FLT_EPSILON));
    }
    return p;
}

}  // namespace

void GameThing::UpdatePhysics(float seconds)
{
    GamePhysicsState& ph = move.physics;
    if (ph.flags & PHYSICS_FLAG_ATREST) return;
    Vector3 dv = {0.0f, 0.0f, 0.0f};
    if (ph.flags & PHYSICS_FLAG_GRAVITY) dv.z = -ph.gravity * seconds;
    ph.lastDelta = dv;
    ph.velocity = mathVector_Sum3(ph.velocity, dv);
    const Vector3 next = mathVector_Sum3(matrix.pos, mathVector_Scaled3(ph.velocity, seconds));
    const Angles3 spin = {ph.rotVelocity.x * seconds, ph.rotVelocity.y * seconds, ph.rotVelocity.z * seconds};
    if (spin.pitch != 0.0f || spin.roll != 0.0f || spin.yaw != 0.0f) mathMatrix_RotateLocal(&matrix, spin);
    if (MovePhysics(next)) return;
    if (pSector && pSector->pWorld) {
        GameSector* s = pSector->LocatePoint(next);
        if (s && s != pSector) SetSector(s);
    }
    matrix.pos = next;
}

bool GameThing::MovePhysics(const Vector3& newPos)
{
    if (!STD_ASSERT(pSector)) return false;
    const Vector3 motion = mathVector_Diff3(newPos, matrix.pos);
    const float len = mathVector_Length3(motion);
    if (!(len > 0.0f)) return false;
    SimCollision q;
    q.Reset();
    q.flags |= SIMCOLLISION_THINGS | SIMCOLLISION_SURFACES;
    q.pIgnore = this;
    q.TraceRay(pSector, matrix.pos, mathVector_Scaled3(motion, 1.0f / len), len);
    GamePhysicsState& ph = move.physics;
    while (SimCollisionHit* hit = q.PopNearestHit()) {
        int stopped = 0;
        if (hit->flags & SIMCOLLISION_HIT_SURFACE) {
            const float f = hit->distance / len;
            matrix.pos = hit->point;
            if (const GamePlane* pl = simCollision_SurfacePlane(hit->pSurface)) matrix.pos = InFrontOf(*pl, matrix.pos);
            // The step's gravity counts only up to the moment of the hit. A
            // step that ran into the surface meets it moving toward it, even
            // when taking back the gravity would turn it away (a short step
            // from rest on a floor).
            ph.velocity = mathVector_Diff3(ph.velocity, mathVector_Scaled3(ph.lastDelta, 1.0f - f));
            if (const GamePlane* pl = simCollision_SurfacePlane(hit->pSurface)) {
                const Vector3 n = {pl->nx, pl->ny, pl->nz};
                const float away = mathVector_Dot3(ph.velocity, n);
                if (away > 0.0f) ph.velocity = mathVector_Diff3(ph.velocity, mathVector_Scaled3(n, away));
            }
            stopped = HitSurface(hit->pSurface, hit);
        } else if (hit->flags & SIMCOLLISION_HIT_THING) {
            stopped = HitThing(hit->pThing, hit);
        }
        if (stopped) {
            // The contact point may lie beyond a portal.
            if (pSector && pSector->pWorld) {
                GameSector* s = pSector->LocatePoint(matrix.pos);
                if (s && s != pSector) SetSector(s);
            }
            return true;
        }
    }
    return false;
}
