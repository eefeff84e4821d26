#include "Game/Gamelib/gamePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "Game/Gamelib/gameWorld.h"
#include "base/stdDebug.h"
#include "support/kilWriter.h"

namespace {

// Rooms side by side along x, each `length` long and 100 wide, each joined
// to the next through an opening y a0..a1.
struct Corridor {
    GameWorld* w = nullptr;
    explicit Corridor(int numRooms, float length = 100, float a0 = 0, float a1 = 100, uint16_t linkFlags = 0,
                      std::function<void(KilLevel&)> edit = nullptr)
    {
        KilLevel level;
        KilRooms rooms;
        for (int i = 0; i < numRooms; ++i) {
            KilBoxRoom r;
            r.min = {i * length, 0, 0};
            r.max = {(i + 1) * length, 100, 100};
            rooms.AddRoom(r);
            if (i) {
                rooms.JoinRooms(i - 1, i, 0, a0, a1, 0, 80);
                rooms.joins.back().linkFlags = linkFlags;
            }
        }
        EXPECT_TRUE(rooms.Build(level));
        if (edit) edit(level);
        KilFile f = kilWriter_Write(level);
        w = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "corridor.kil", 1, 0);
        EXPECT_NE(w, nullptr);
    }
    ~Corridor()
    {
        if (w) w->Destroy();
    }
    const GameSurface* Floor(uint32_t room) const
    {
        const GameSector& s = w->aSectors[room];
        for (uint32_t i = 0; i < s.numSurfaces; ++i)
            if (s.aSurfaces[i].pPathNode) return &s.aSurfaces[i];
        return nullptr;
    }
    int Find(GamePath& path, Vector3 from, uint32_t fromRoom, Vector3 to, uint32_t toRoom, float radius = 0,
             bool actor = false, float maxCost = 5000)
    {
        return gamePath_FindPathFor(&path, &from, Floor(fromRoom), Floor(toRoom), &to, radius, actor, maxCost);
    }
};

// The route's one crossing point (the one point that names its link), or
// null when it has none or more than one.
const GamePathPoint* OnlyCrossing(const GamePath& path)
{
    const GamePathPoint* got = nullptr;
    for (uint32_t i = 0; i < path.numPoints; ++i) {
        if (!path.aPoints[i].pLink) continue;
        if (got) return nullptr;
        got = &path.aPoints[i];
    }
    return got;
}

void ExpectPoint(const GamePathPoint& p, float x, float y, float z = 0)
{
    EXPECT_NEAR(p.point.x, x, 1e-3);
    EXPECT_NEAR(p.point.y, y, 1e-3);
    EXPECT_NEAR(p.point.z, z, 1e-3);
}

// The doorway of two rooms, the opening x = 100, y 18 .. 82 in the level's
// own frame, with the whole level turned about the vertical by an odd angle.
struct OddTurn {
    double R[3][3];
    OddTurn()
    {
        const double a = 0.7123, ca = std::cos(a), sa = std::sin(a);
        const double turn[3][3] = {{ca, -sa, 0}, {sa, ca, 0}, {0, 0, 1}};
        std::copy(&turn[0][0], &turn[0][0] + 9, &R[0][0]);
    }
};

// The turn is a base ahead of the corridor, so it is set before the level is built.
struct TurnedDoorway : OddTurn, Corridor {
    TurnedDoorway()
        : Corridor(2, 100, 18, 82, PATHLINK_WALL_START | PATHLINK_WALL_END,
                   [this](KilLevel& l) { kilWriter_Turn(l, R); })
    {
    }
    // The level's own frame to the turned one and back.
    Vector3 Turn(double x, double y) const
    {
        return Vector3{float(R[0][0] * x + R[0][1] * y), float(R[1][0] * x + R[1][1] * y), 0};
    }
    std::array<double, 2> Unturn(const Vector3& v) const
    {
        return {R[0][0] * v.x + R[1][0] * v.y, R[0][1] * v.x + R[1][1] * v.y};
    }
    // How near the walk from (sx, sy) along the route to (gx, gy) comes to
    // either post, in the level's own frame.
    double WalkClearance(const GamePath& path, double sx, double sy, double gx, double gy) const;
};

double SegDist(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    double k = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    k = std::clamp(k, 0.0, 1.0);
    return std::hypot(px - (ax + k * dx), py - (ay + k * dy));
}

double TurnedDoorway::WalkClearance(const GamePath& path, double sx, double sy, double gx, double gy) const
{
    double walkClear = 1e9;
    std::array<double, 2> at = {sx, sy};
    for (uint32_t i = 0; i <= path.numPoints; ++i) {
        const std::array<double, 2> to = i < path.numPoints ? Unturn(path.aPoints[i].point)
                                                            : std::array<double, 2>{gx, gy};
        for (double py : {18.0, 82.0}) walkClear = std::min(walkClear, SegDist(100, py, at[0], at[1], to[0], to[1]));
        at = to;
    }
    return walkClear;
}

TEST(GamePathTest, RouteAcrossThreeNodesCrossesWhereTheStraightLineDoes)
{
    Corridor c(3);
    ASSERT_NE(c.w, nullptr);
    GamePath path;
    EXPECT_EQ(c.Find(path, {50, 20, 0}, 0, {250, 80, 0}, 2), 1);
    ASSERT_EQ(path.numPoints, 2u);
    ExpectPoint(path.aPoints[0], 100, 35);
    ExpectPoint(path.aPoints[1], 200, 65);
    EXPECT_EQ(path.aPoints[0].pLink->pTo, &c.w->pPathNodes[1]);
    EXPECT_EQ(path.aPoints[1].pLink->pFrom, &c.w->pPathNodes[1]);
}

// Walks through a doorway whose ends are its posts, in a level turned about
// the vertical by an odd angle, from anywhere in one room to anywhere in the
// next, the steep approaches along the wall included. Checked against a scan
// of the whole opening: the walker's centre line to the crossing and on to the
// goal keeps its radius from both posts wherever some crossing does (and the
// widest clearance there is where none does); a crossing that already keeps
// it off them is the one nearest the straight line, and otherwise the
// crossing moves no further along the opening than it must. Where none does
// (from or to a point close along the wall), the route turns square in front
// of the opening or behind it, so that the whole walk keeps its girth off
// the posts when both ends keep it off the wall.
TEST(GamePathTest, CrossingsKeepTheWalkersGirthOffTheDoorPostsOnBothLegs)
{
    TurnedDoorway c;
    ASSERT_NE(c.w, nullptr);
    // In the level's own frame: the opening is x = 100, y 18 .. 82.
    const float r = 16;
    std::mt19937 rng(311);
    std::uniform_real_distribution<double> along(3, 97);
    int moved = 0, kept = 0, squared = 0;
    for (int n = 0; n < 400; ++n) {
        const double sx = along(rng), sy = along(rng), gx = 100 + along(rng), gy = along(rng);
        SCOPED_TRACE(testing::Message() << "case " << n << " from " << sx << ", " << sy << " to " << gx << ", " << gy);
        auto clearance = [&](double y) {
            double least = 1e9;
            for (double py : {18.0, 82.0})
                least = std::min({least, SegDist(100, py, sx, sy, 100, y), SegDist(100, py, 100, y, gx, gy)});
            return least;
        };
        GamePath path;
        ASSERT_EQ(c.Find(path, c.Turn(sx, sy), 0, c.Turn(gx, gy), 1, r), 1);
        const GamePathPoint* crossing = OnlyCrossing(path);
        ASSERT_NE(crossing, nullptr);
        ASSERT_LE(path.numPoints, 3u);
        const std::array<double, 2> cp = c.Unturn(crossing->point);
        // The whole walk, corner to corner.
        const double walkClear = c.WalkClearance(path, sx, sy, gx, gy);
        if (std::fabs(sx - 100) >= r && std::fabs(gx - 100) >= r) {
            EXPECT_GE(walkClear, r - 1e-2);
        }
        if (path.numPoints > 1) ++squared;
        EXPECT_NEAR(cp[0], 100, 1e-2);
        EXPECT_GE(cp[1], 18 + r - 1e-2);
        EXPECT_LE(cp[1], 82 - r + 1e-2);
        // The straight line's crossing, kept off the ends, and the scan.
        const double straight = std::clamp(sy + (gy - sy) * (100 - sx) / (gx - sx), 18.0 + r, 82.0 - r);
        double widest = 0, nearestClear = 1e9;
        for (int k = 0; k <= 4000; ++k) {
            const double y = 18 + r + (64 - 2 * r) * k / 4000.0;
            const double cl = clearance(y);
            widest = std::max(widest, cl);
            if (cl >= r) nearestClear = std::min(nearestClear, std::fabs(y - straight));
        }
        const double got = clearance(cp[1]);
        // Where none clears, nearly as wide as the widest.
        EXPECT_GE(got, 0.9 * std::min<double>(r, widest) - 0.3);
        if (clearance(straight) >= r + 1e-2) {
            EXPECT_NEAR(cp[1], straight, 1e-2);
            ++kept;
        } else {
            if (widest >= r) {
                EXPECT_LE(std::fabs(cp[1] - straight), nearestClear + 0.05);
            }
            ++moved;
        }
    }
    // Both kinds turn up, steep approaches often.
    EXPECT_GT(kept, 50);
    EXPECT_GT(moved, 50);
    EXPECT_GT(squared, 20);
}

// A goal close by the wall just past a post (an actor standing there, its
// girth against the wall) lies nearer the post than the walker's girth:
// no way keeps the girth off the post, but the walk comes as near as the
// goal allows, in through the opening on the post's side and round to the
// goal, not over to the far post and back along the wall, and not cutting
// the post's corner on a straight leg.
TEST(GamePathTest, AGoalByTheWallPastAPostIsWalkedToRoundThePost)
{
    TurnedDoorway c;
    ASSERT_NE(c.w, nullptr);
    const float r = 16;
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> along(r, 100 - r), off(4, r), aside(0, 1.5);
    for (int n = 0; n < 300; ++n) {
        // In the level's own frame: the opening is x = 100, y 18 .. 82; the
        // goal stands 4 to 16 past the wall, by the post at y 18 or at 82.
        const bool low = n & 1;
        const double sx = along(rng), sy = along(rng), gx = 100 + off(rng), gy = low ? r + aside(rng) : 100 - r - aside(rng);
        const double postY = low ? 18 : 82;
        SCOPED_TRACE(testing::Message() << "case " << n << " from " << sx << ", " << sy << " to " << gx << ", " << gy);
        GamePath path;
        ASSERT_EQ(c.Find(path, c.Turn(sx, sy), 0, c.Turn(gx, gy), 1, r), 1);
        const GamePathPoint* crossing = OnlyCrossing(path);
        ASSERT_NE(crossing, nullptr);
        const double walkClear = c.WalkClearance(path, sx, sy, gx, gy);
        // As near as the goal itself stands to the post, and no nearer.
        EXPECT_GE(walkClear, std::min<double>(r, std::hypot(gx - 100, gy - postY)) - 0.05);
        // Through the half of the opening on the goal's side.
        const double cy = c.Unturn(crossing->point)[1];
        EXPECT_LE(std::fabs(cy - postY), 32.0 + 1e-3) << "crossed at " << cy;
    }
}

TEST(GamePathTest, SameNodeNoNodeAndCostLimit)
{
    Corridor c(3, 3000);
    ASSERT_NE(c.w, nullptr);
    GamePath path;
    EXPECT_EQ(c.Find(path, {10, 50, 0}, 0, {20, 60, 0}, 0), 2);
    EXPECT_EQ(path.numPoints, 0u);
    // 6000 away by the network: past the walker's cost limit.
    EXPECT_EQ(c.Find(path, {10, 50, 0}, 0, {6010, 50, 0}, 2), 0);
    EXPECT_EQ(c.Find(path, {10, 50, 0}, 0, {5990, 50, 0}, 1), 1);
    EXPECT_EQ(c.Find(path, {10, 50, 0}, 0, {6010, 50, 0}, 2, 0, false, 10000), 1);
    // A surface that names no path node.
    const GameSurface* wall = &c.w->aSectors[1].aSurfaces[0];
    ASSERT_EQ(wall->pPathNode, nullptr);
    Vector3 a{10, 50, 0}, b{3010, 50, 50};
    EXPECT_EQ(gamePath_FindPathFor(&path, &a, c.Floor(0), wall, &b, 0, false, 5000), 0);
}

TEST(GamePathTest, CrossingPointsKeepTheWalkersRadiusFromWalls)
{
    struct Case {
        const char* what;
        float a0, a1;
        uint16_t flags;
        float radius;
        float fromY, toY;  // the straight line crosses x = 100 halfway between
        float expectY;
    };
    const Case cases[] = {
        {"open edge, line inside", 30, 70, 0, 10, 50, 50, 50},
        {"open edge, line beside it", 30, 70, 0, 10, 10, 10, 30.5f},
        // Coming at the opening aslant, a crossing a radius off the post
        // would bring the walker's centre line within 8.6 of it on the way
        // in and out: the crossing stands where both legs keep the radius,
        // 5 (y - 30) = sqrt(50^2 + (y - 10)^2).
        {"walls both ends", 30, 70, 3, 10, 10, 10, 41.8573f},
        {"wall at the far end", 30, 70, 2, 10, 90, 90, 58.1427f},
        {"wall at the start only", 30, 70, 1, 10, 90, 90, 69.5f},
        {"edge shorter than 1", 30, 30.8f, 0, 0, 90, 90, 30.3f},
        {"edge shorter than 1, start side", 30, 30.8f, 0, 0, 10, 10, 30.5f},
        // Walls closer than the walker is wide: it still gets through.
        {"radius 20 on 30 between walls", 30, 60, 3, 20, 50, 50, 50},
        {"radius 20 on 30, line beyond", 30, 60, 3, 20, 90, 90, 59.5f},
        {"radius 20 on 30, line before", 30, 60, 3, 20, 10, 10, 30.5f},
    };
    for (const Case& k : cases) {
        Corridor c(2, 100, k.a0, k.a1, k.flags);
        ASSERT_NE(c.w, nullptr);
        GamePath path;
        ASSERT_EQ(c.Find(path, {50, k.fromY, 0}, 0, {150, k.toY, 0}, 1, k.radius), 1) << k.what;
        // Half a room off the wall, the straight legs need no turn.
        ASSERT_EQ(path.numPoints, 1u) << k.what;
        EXPECT_NEAR(path.aPoints[0].point.y, k.expectY, 1e-3) << k.what;
        EXPECT_NEAR(path.aPoints[0].point.x, 100, 1e-3) << k.what;
    }
}

TEST(GamePathTest, LinkFlagsBarActorsAndDropRoutePoints)
{
    {
        Corridor c(2, 100, 0, 100, PATHLINK_PLAYERS_ONLY);
        GamePath path;
        EXPECT_EQ(c.Find(path, {50, 50, 0}, 0, {150, 50, 0}, 1, 0, true), 0);
        EXPECT_EQ(c.Find(path, {50, 50, 0}, 0, {150, 50, 0}, 1, 0, false), 1);
    }
    {
        Corridor c(3, 100, 0, 100, PATHLINK_NO_POINT);
        GamePath path;
        EXPECT_EQ(c.Find(path, {50, 50, 0}, 0, {250, 50, 0}, 2), 1);
        EXPECT_EQ(path.numPoints, 0u);
    }
}

TEST(GamePathTest, PrefersTheCheaperOfTwoWays)
{
    // Room 0 opens onto room 1 and onto room 2; both lead to room 3, the way
    // through room 2 is shorter for a goal near its side.
    KilLevel level;
    KilRooms rooms;
    auto room = [&](float x0, float y0, float x1, float y1) {
        KilBoxRoom r;
        r.min = {x0, y0, 0};
        r.max = {x1, y1, 100};
        return rooms.AddRoom(r);
    };
    int r0 = room(0, 0, 100, 200);
    int r1 = room(100, 0, 200, 100);
    int r2 = room(100, 100, 200, 200);
    int r3 = room(200, 0, 300, 200);
    rooms.JoinRooms(r0, r1, 0, 0, 100, 0, 80);
    rooms.JoinRooms(r0, r2, 0, 100, 200, 0, 80);
    rooms.JoinRooms(r1, r3, 0, 0, 100, 0, 80);
    rooms.JoinRooms(r2, r3, 0, 100, 200, 0, 80);
    ASSERT_TRUE(rooms.Build(level));
    KilFile f = kilWriter_Write(level);
    GameWorld* w = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "x.kil", 1, 0);
    ASSERT_NE(w, nullptr);
    auto floor = [&](int i) {
        const GameSector& s = w->aSectors[i];
        for (uint32_t k = 0; k < s.numSurfaces; ++k)
            if (s.aSurfaces[k].pPathNode) return &s.aSurfaces[k];
        return static_cast<GameSurface*>(nullptr);
    };
    GamePath path;
    Vector3 a{50, 190, 0}, b{250, 190, 0};
    ASSERT_EQ(gamePath_FindPathFor(&path, &a, floor(r0), floor(r3), &b, 0, false, 5000), 1);
    ASSERT_EQ(path.numPoints, 2u);
    EXPECT_EQ(path.aPoints[0].pLink->pTo, &w->pPathNodes[r2]);
    // A second search on the same network starts clean.
    Vector3 c{50, 10, 0}, d{250, 10, 0};
    ASSERT_EQ(gamePath_FindPathFor(&path, &c, floor(r0), floor(r3), &d, 0, false, 5000), 1);
    EXPECT_EQ(path.aPoints[0].pLink->pTo, &w->pPathNodes[r1]);
    w->Destroy();
}

TEST(GamePathTest, LinksToNodesOutOfRangeOrBackToTheirOwnAreNotFollowed)
{
    // A link back to its own node (a damaged level) was followed up to an
    // assertion, which in the game gives the display back.
    for (int32_t target : {7, -1, 0}) {
        Corridor c(2, 100, 0, 100, 0, [target](KilLevel& l) { l.pathNodes[0].links[0].target = target; });
        ASSERT_NE(c.w, nullptr);
        EXPECT_EQ(c.w->pPathNodes[0].aLinks[0].pTo, nullptr) << target;
        GamePath path;
        stdDebug_nAssertions = 0;
        EXPECT_EQ(c.Find(path, {50, 50, 0}, 0, {150, 50, 0}, 1), 0) << target;
        EXPECT_EQ(stdDebug_nAssertions, 0u) << target;
    }
}

TEST(GamePathTest, ClampPositionPushesInsideByTheRadius)
{
    // A sloped floor z = x / 10 under one node [0,100]^2.
    Corridor c(1, 100, 0, 100, 0, [](KilLevel& l) {
        for (KilPlane& p : l.sectors[0].surfacePlanes)
            if (p.nz > 0) {
                p = {-0.1f, 0, 1, 0};
                float len = std::sqrt(1.01f);
                p.nx /= len;
                p.nz /= len;
            }
    });
    ASSERT_NE(c.w, nullptr);
    const GamePathNode& n = c.w->pPathNodes[0];
    const GameSurface* floor = c.Floor(0);
    Vector3 inside{50, 50, 7};
    EXPECT_TRUE(n.ClampPosition(&inside, 10, floor));
    EXPECT_FLOAT_EQ(inside.z, 7);  // not moved, not touched
    Vector3 out{-5, 50, 0};
    EXPECT_TRUE(n.ClampPosition(&out, 10, floor));
    EXPECT_NEAR(out.x, 10, 1e-4);
    EXPECT_NEAR(out.y, 50, 1e-4);
    EXPECT_NEAR(out.z, 1, 1e-4);
    Vector3 corner{-5, 120, 0};
    EXPECT_TRUE(n.ClampPosition(&corner, 10, floor));
    EXPECT_NEAR(corner.x, 10, 1e-4);
    EXPECT_NEAR(corner.y, 90, 1e-4);
    // Wider than the node: it is pushed back and forth and gives up.
    Vector3 wide{50, 50, 3};
    EXPECT_FALSE(n.ClampPosition(&wide, 60, floor));
    EXPECT_FLOAT_EQ(wide.x, 50);
    EXPECT_FLOAT_EQ(wide.z, 3);
}

TEST(GamePathTest, ReserveAndAppend)
{
    GamePath a, b;
    a.Reserve(2);
    a.numPoints = 2;
    a.aPoints[0].point = {1, 0, 0};
    a.aPoints[1].point = {2, 0, 0};
    b.Reserve(1);
    b.numPoints = 1;
    b.aPoints[0].point = {3, 0, 0};
    a.Append(b);
    ASSERT_EQ(a.numPoints, 3u);
    EXPECT_FLOAT_EQ(a.aPoints[2].point.x, 3);
    a.Reserve(10);  // grown: the points are not kept
    EXPECT_EQ(a.numPoints, 0u);
    EXPECT_GE(a.capacity, 10u);
}

}  // namespace

#include "Game/Gamelib/gameThing.h"

namespace {

TEST(GamePathTest, TheWalkersRadiusCountsOnlyWhenItCollidesAndActorsKeepOffPlayerLinks)
{
    Corridor c(2, 100, 30, 70, PATHLINK_WALL_START | PATHLINK_WALL_END | PATHLINK_PLAYERS_ONLY);
    ASSERT_NE(c.w, nullptr);
    GameThing* walker = gameThing_CreateByType(THING_TYPE_PLAYER);
    ASSERT_NE(walker, nullptr);
    walker->radius = 10;
    Vector3 a{50, 10, 0}, b{150, 10, 0};
    GamePath path;
    walker->collide = 0;
    ASSERT_EQ(gamePath_FindPath(&path, &a, c.Floor(0), c.Floor(1), &b, walker, 5000), 1);
    EXPECT_NEAR(path.aPoints[0].point.y, 30.5f, 1e-3);
    walker->collide = 1;
    ASSERT_EQ(gamePath_FindPath(&path, &a, c.Floor(0), c.Floor(1), &b, walker, 5000), 1);
    EXPECT_NEAR(path.aPoints[0].point.y, 41.8573f, 1e-3);  // both legs 10 off the post
    ASSERT_EQ(gamePath_FindPath(&path, &a, c.Floor(0), c.Floor(1), &b, nullptr, 5000), 1);
    EXPECT_NEAR(path.aPoints[0].point.y, 30.5f, 1e-3);
    walker->Delete();
    GameThing* actor = gameThing_CreateByType(THING_TYPE_ACTOR);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(gamePath_FindPath(&path, &a, c.Floor(0), c.Floor(1), &b, actor, 5000), 0);
    actor->Delete();
}

// Edges laid any way in space, crossed on the way between two points: the
// crossing point is the point of the edge nearest the straight line from
// start to goal, within the part of the edge that its wall ends and the
// half-unit margin leave, unless the walker's legs to and from it would pass
// a wall end closer than its radius. The distance from a point running along
// the edge to that line has one minimum, so the best of a fine sampling of
// the allowed part is the answer to within a sample.
TEST(GamePathTest, CrossingPointsAreTheEdgePointsNearestTheStraightLine)
{
    std::mt19937 rng(2143);
    std::uniform_real_distribution<double> u(-1, 1);
    int clamped = 0, between = 0, offPosts = 0;
    for (int c = 0; c < 80; ++c) {
        SCOPED_TRACE(testing::Message() << "case " << c);
        double dir[3] = {u(rng), u(rng), 0.4 * u(rng)};
        const double dl = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        for (double& d : dir) d /= dl;
        const double origin[3] = {100 + 30 * u(rng), 50 + 30 * u(rng), 10 * u(rng)};
        const double length = 20 + 90 * (u(rng) + 1);
        const uint16_t walls = static_cast<uint16_t>(c % 4);  // none, start, far end, both
        const double radius = c % 5 == 0 ? 0 : 0.2 * length * (u(rng) + 1);
        Corridor cor(2, 100, 0, 100, 0, [&](KilLevel& lv) {
            KilPathLink& l = lv.pathNodes[0].links[0];
            l.flags = walls;
            l.length = float(length);
            l.direction = {float(dir[0]), float(dir[1]), float(dir[2])};
            l.origin = {float(origin[0]), float(origin[1]), float(origin[2])};
        });
        ASSERT_NE(cor.w, nullptr);
        const Vector3 from{float(50 + 40 * u(rng)), float(50 + 200 * u(rng)), float(20 * u(rng))};
        const Vector3 to{float(150 + 40 * u(rng)), float(50 + 200 * u(rng)), float(20 * u(rng))};
        GamePath path;
        ASSERT_EQ(cor.Find(path, from, 0, to, 1, float(radius), false, 1e9f), 1);
        const GamePathPoint* crossing = OnlyCrossing(path);
        ASSERT_NE(crossing, nullptr);

        double lo = (walls & 1) ? radius : 0, hi = (walls & 2) ? length - radius : length;
        lo = std::max(lo, 0.5);
        hi = std::min(hi, length - 0.5);
        ASSERT_LT(lo, hi);  // the cases keep the walls apart by more than the walker
        const double S[3] = {from.x, from.y, from.z};
        double line[3] = {to.x - S[0], to.y - S[1], to.z - S[2]};
        const double ll = std::sqrt(line[0] * line[0] + line[1] * line[1] + line[2] * line[2]);
        for (double& d : line) d /= ll;
        auto distToLine = [&](double t) {
            double p[3], v[3];
            for (int k = 0; k < 3; ++k) {
                p[k] = origin[k] + t * dir[k];
                v[k] = p[k] - S[k];
            }
            const double along = v[0] * line[0] + v[1] * line[1] + v[2] * line[2];
            double d2 = 0;
            for (int k = 0; k < 3; ++k) d2 += (v[k] - along * line[k]) * (v[k] - along * line[k]);
            return d2;
        };
        const double step = (hi - lo) / 20000;
        double best = lo, bestD = distToLine(lo);
        for (double t = lo; t <= hi; t += step)
            if (distToLine(t) < bestD) {
                bestD = distToLine(t);
                best = t;
            }
        const Vector3& got = crossing->point;
        // How near, across the floor, the centre line from the start through
        // the crossing at t on to the goal passes the edge's wall ends.
        auto clearance = [&](double t) {
            const double cx = origin[0] + t * dir[0], cy = origin[1] + t * dir[1];
            double least = 1e300;
            for (int end = 0; end < 2; ++end) {
                if (!(walls & (1 << end))) continue;
                const double px = origin[0] + (end ? length : 0) * dir[0], py = origin[1] + (end ? length : 0) * dir[1];
                least = std::min({least, SegDist(px, py, S[0], S[1], cx, cy), SegDist(px, py, cx, cy, to.x, to.y)});
            }
            return least;
        };
        if (radius == 0 || clearance(best) >= radius + 1e-3) {
            if (best - lo < step || hi - best < step) ++clamped;
            else ++between;
            EXPECT_NEAR(got.x, origin[0] + best * dir[0], 2 * step + 2e-3);
            EXPECT_NEAR(got.y, origin[1] + best * dir[1], 2 * step + 2e-3);
            EXPECT_NEAR(got.z, origin[2] + best * dir[2], 2 * step + 2e-3);
            continue;
        }
        // There the walker would pass a post closer than its radius: the
        // crossing moves along the edge until both legs keep the radius, no
        // further than it must, or passes the posts widest where none does.
        ++offPosts;
        const double rel[3] = {got.x - origin[0], got.y - origin[1], got.z - origin[2]};
        const double tg = rel[0] * dir[0] + rel[1] * dir[1] + rel[2] * dir[2];
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(rel[k], tg * dir[k], 2e-3);
        EXPECT_GE(tg, lo - 2e-3);
        EXPECT_LE(tg, hi + 2e-3);
        double widest = 0, nearestClear = 1e300;
        for (double t = lo; t <= hi; t += step) {
            widest = std::max(widest, clearance(t));
            if (clearance(t) >= radius) nearestClear = std::min(nearestClear, std::fabs(t - best));
        }
        const double grid = (hi - lo) / 64 + 2 * step;
        EXPECT_GE(clearance(tg), 0.9 * std::min(radius, widest) - grid);
        if (widest >= radius) {
            EXPECT_LE(std::fabs(tg - best), nearestClear + grid);
        }
    }
    EXPECT_GT(clamped, 10);
    EXPECT_GT(between, 10);
    EXPECT_GT(offPosts, 5);
}

}  // namespace
