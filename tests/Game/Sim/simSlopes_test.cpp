// Things falling and walking in a level with a ramp, a flight of steps and
// rooms turned and tilted off the axes, checked frame by frame against a
// brute-force answer in double precision: every thing stays inside the
// world with a surface under it, and every thing is listed in the sector it
// is in.

#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Gamelib/sampleLevelFixture.h"
#include "Game/Sim/simCollision.h"
#include "Game/Sim/simThing.h"
#include "support/kilWriter.h"
#include "support/surfaceOracle.h"

namespace {

struct Turn {
    double yaw, pitch;  // radians
};

// Levels turned about the vertical by odd angles, and tilted (the path
// network is left out of tilted ones).
const Turn kTurns[] = {{0.0, 0.0}, {0.6173, 0.0}, {2.4009, 0.0}, {0.3311, 0.2113}, {4.1887, -0.4871}};
const float kFrameTimes[] = {0.1f, 1.0f / 30.0f, 0.005f};

class Slopes : public SampleLevelTest {
protected:
    void SetUp() override
    {
        SampleLevelTest::SetUp();
        if (HasFatalFailure()) return;
        Templates({{"walker", sampleLevel_WalkerMods("0")},
                   {"stone", {{"type", "2"}, {"collide", "1"}, {"radius", "4"}, {"TEMPLATE_MOVETYPE", "3"}}}});
        plan = kilWriter_RampAndSteps();
    }

    void Load(const Turn& t)
    {
        if (w) w->Destroy();
        w = nullptr;
        KilRooms rooms = kilWriter_RampAndSteps();
        rooms.paths = t.pitch == 0.0;
        KilLevel level;
        ASSERT_TRUE(rooms.Build(level));
        kilWriter_TurnMatrix(t.yaw, t.pitch, R);
        kilWriter_Turn(level, R);
        KilFile f = kilWriter_Write(level);
        w = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "slopes.kil", 1, 0);
        ASSERT_NE(w, nullptr);
        plan = rooms;
    }

    Vector3 ToWorld(double x, double y, double z) const
    {
        return {float(R[0][0] * x + R[0][1] * y + R[0][2] * z), float(R[1][0] * x + R[1][1] * y + R[1][2] * z),
                float(R[2][0] * x + R[2][1] * y + R[2][2] * z)};
    }

    // The sectors holding a point, by every bounding plane of every sector:
    // *pIn those it lies inside by more than the margin, *pNear those it
    // lies inside within the margin.
    void SectorsOf(const Vector3& p, double margin, std::vector<const GameSector*>* pIn,
                   std::vector<const GameSector*>* pNear) const
    {
        for (uint32_t i = 0; i < w->numSectors; ++i) {
            const GameSector& s = w->aSectors[i];
            double least = INFINITY;
            for (uint32_t k = 0; k < s.numPlanes; ++k) {
                const GamePlane& pl = s.aPlanes[k];
                const double len = std::sqrt(double(pl.nx) * pl.nx + double(pl.ny) * pl.ny + double(pl.nz) * pl.nz);
                least = std::fmin(least, (double(pl.nx) * p.x + double(pl.ny) * p.y + double(pl.nz) * p.z - pl.d) / len);
            }
            if (least > margin) pIn->push_back(&s);
            else if (least >= -margin) pNear->push_back(&s);
        }
    }

    // Inside the world, listed in a sector that holds it, and over a surface.
    void CheckThing(const GameThing* t, const std::string& what) const
    {
        std::vector<const GameSector*> in, near;
        // A thing on the floor stands on its sector's floor plane: the point
        // just above it tells the sector.
        const Vector3 p = {t->matrix.pos.x, t->matrix.pos.y, t->matrix.pos.z + 0.05f};
        SectorsOf(p, 0.02, &in, &near);
        ASSERT_FALSE(in.empty() && near.empty()) << what << " is out of the world";
        bool listed = false;
        for (const GameSector* s : in) listed = listed || s == t->pSector;
        for (const GameSector* s : near) listed = listed || s == t->pSector;
        EXPECT_TRUE(listed) << what << " is listed in sector " << t->pSector->id << " and lies in "
                            << (in.empty() ? near[0] : in[0])->id;
        const std::vector<OracleSurfaceHit> below = surfaceOracle_Ray(*w, p, {0, 0, -1}, 2000, 1e-3);
        EXPECT_FALSE(below.empty()) << what << " has no surface under it";
    }

    // A point of the turned room's plan, a along its near edge and b away
    // from it (both 0 to 1), in the level's own frame.
    std::array<double, 2> InTurnedRoom(double a, double b) const
    {
        const auto& c = plan.prisms[1].corners;
        return {c[0][0] + a * (c[1][0] - c[0][0]) + b * (c[3][0] - c[0][0]),
                c[0][1] + a * (c[1][1] - c[0][1]) + b * (c[3][1] - c[0][1])};
    }

    static std::string Where(const char* kind, int n, const Turn& t, float dt, int frame, const Vector3& p)
    {
        std::ostringstream os;
        os << kind << " " << n << " (turn " << t.yaw << ", " << t.pitch << "; " << 1.0f / dt << " fps; frame " << frame
           << ") at (" << p.x << ", " << p.y << ", " << p.z << ")";
        return os.str();
    }

    KilRooms plan;
    double R[3][3] = {};
};

// Stones dropped and tossed over the ramp, the steps and the hall settle on
// the floors; none leaves the world at any frame rate, and each is listed in
// the sector it is in at every frame.
TEST_F(Slopes, FallingThingsStayInTheWorldAtEveryFrameRate)
{
    for (const Turn& turn : kTurns)
        for (float dt : kFrameTimes) {
            Load(turn);
            ASSERT_NE(w, nullptr);
            std::mt19937 rng(75);
            std::uniform_real_distribution<double> u(0, 1);
            std::vector<GameThing*> stones;
            for (int n = 0; n < 120; ++n) {
                // A quarter over the ramp, a quarter over the steps, a quarter
                // in the hall and a quarter in the turned room.
                const KilBoxRoom& room = plan.rooms[n % 4 == 0 ? 1 : n % 4 == 1 ? 3 + (n / 4) % 4 : 0];
                double x = room.min[0] + 6 + u(rng) * (room.max[0] - room.min[0] - 12);
                double y = room.min[1] + 6 + u(rng) * (room.max[1] - room.min[1] - 12);
                double z = room.FloorAt(float(x), float(y)) + 5 + u(rng) * 60;
                if (n % 4 == 3) {
                    const std::array<double, 2> p = InTurnedRoom(0.08 + 0.84 * u(rng), 0.08 + 0.84 * u(rng));
                    x = p[0];
                    y = p[1];
                    z = 5 + u(rng) * 60;
                }
                const Vector3 at = ToWorld(x, y, z);
                GameSector* s = w->FindSectorOfPoint(at);
                ASSERT_NE(s, nullptr);
                Matrix34 m = mathMatrix_identity;
                m.pos = at;
                GameThing* stone = gameThing_CreateAt(gameutilTemplate_Find("stone"), w, s, m);
                ASSERT_NE(stone, nullptr);
                GamePhysicsState& ph = stone->move.physics;
                ph.flags = PHYSICS_FLAG_GRAVITY;
                ph.velocity = {float(60 * (u(rng) - 0.5)), float(60 * (u(rng) - 0.5)), float(-40 * u(rng))};
                stones.push_back(stone);
            }
            const int frames = static_cast<int>(5.0f / dt);
            for (int f = 0; f < frames; ++f) {
                Frame(dt);
                for (size_t n = 0; n < stones.size(); ++n) {
                    CheckThing(stones[n], Where("stone", int(n), turn, dt, f, stones[n]->matrix.pos));
                    if (HasFatalFailure()) return;
                }
                if (HasFailure()) return;
            }
            for (GameThing* s : stones) s->Delete();
        }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// Walkers go up the ramp into the upper room and up the steps onto the
// landing, leg by leg: at every frame each is listed in the sector it stands
// in, and each ends in the room its last leg ends in.
TEST_F(Slopes, WalkersUpARampAndStepsAreListedInTheSectorTheyStandIn)
{
    struct Leg {
        double x, y;
        int room;  // a box, or 8 and 9 for the wedge and the turned room
    };
    const std::array<double, 2> inTurned = InTurnedRoom(0.5, 0.6);
    const struct {
        double x, y;
        std::vector<Leg> legs;
    } walks[] = {{60, 80, {{190, 80, 0}, {240, 80, 1}, {340, 80, 1}, {420, 80, 2}}},
                 {100, 100, {{100, 150, 0}, {100, 190, 4}, {100, 230, 6}, {100, 275, 7}}},
                 {60, 80, {{20, 80, 0}, {-15, 80, 8}, {inTurned[0], inTurned[1], 9}}}};
    for (const Turn& turn : kTurns)
        for (float dt : kFrameTimes) {
            Load(turn);
            ASSERT_NE(w, nullptr);
            for (size_t k = 0; k < std::size(walks); ++k) {
                // Made just above the floor, and stood on it.
                const Vector3 from = ToWorld(walks[k].x, walks[k].y, 0.0);
                Matrix34 m = mathMatrix_identity;
                m.pos = {from.x, from.y, from.z + 0.5f};
                GameSector* s = w->FindSectorOfPoint(m.pos);
                ASSERT_NE(s, nullptr);
                GameThing* man = gameThing_CreateAt(gameutilTemplate_Find("walker"), w, s, m);
                ASSERT_NE(man, nullptr);
                ASSERT_EQ(man->UpdateFloor(1), 1);
                man->SetPos(m.pos);
                EXPECT_NEAR(man->matrix.pos.z, from.z, 1e-3f);
                int frame = 0;
                for (const Leg& leg : walks[k].legs) {
                    const float floorZ =
                        leg.room < 8 ? plan.rooms[leg.room].FloorAt(float(leg.x), float(leg.y)) : 0.0f;
                    const Vector3 to = ToWorld(leg.x, leg.y, floorZ);
                    GameSurface* floor = man->FindFloor(to);
                    ASSERT_NE(floor, nullptr);
                    ASSERT_TRUE(man->WalkToward(to, floor, 60.0f, 0, 0));
                    for (int f = 0; f < int(20.0f / dt) && man->IsMoving(); ++f, ++frame) {
                        Frame(dt);
                        CheckThing(man, Where("walker", int(k), turn, dt, frame, man->matrix.pos));
                        if (HasFatalFailure()) return;
                        if (HasFailure()) return;
                    }
                    EXPECT_FALSE(man->IsMoving());
                    EXPECT_LT(mathVector_Distance3(man->matrix.pos, to), 0.5f);
                }
                EXPECT_EQ(man->pSector, &w->aSectors[walks[k].legs.back().room]);
                // The walk takes some seconds.
                EXPECT_GT(frame * dt, 2.0f);
                man->Delete();
            }
        }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// The distance from p to a surface's polygon, and p's signed distance from
// its plane, in double precision.
double PolygonDistance(const GameSurface& s, const double* p, double* pPlane)
{
    using namespace surfaceOracle;
    double n[3], D;
    Plane(s, n, &D);
    const double d = Dot(n, p) - D;
    *pPlane = d;
    const double foot[3] = {p[0] - d * n[0], p[1] - d * n[1], p[2] - d * n[2]};
    if (MinEdgeDistance(s, n, foot) >= 0.0) return std::fabs(d);
    double best = INFINITY;
    for (uint32_t i = 0; i < s.numVertices; ++i) {
        double v[3], w[3];
        Vertex(s, i, v);
        Vertex(s, i + 1, w);
        const double e[3] = {w[0] - v[0], w[1] - v[1], w[2] - v[2]}, m[3] = {p[0] - v[0], p[1] - v[1], p[2] - v[2]};
        double u = Dot(m, e) / Dot(e, e);
        u = u < 0 ? 0 : u > 1 ? 1 : u;
        const double g[3] = {m[0] - u * e[0], m[1] - u * e[1], m[2] - u * e[2]};
        best = std::fmin(best, std::sqrt(Dot(g, g)));
    }
    return best;
}

// Where a sphere of radius r swept from s along the unit d first touches a
// surface from its front within [0, L], by a scan of every surface of the
// world: the distance to a polygon along a line is convex, so its least
// value is found by narrowing and the touch by halving before it.
double SweepOracle(const GameWorld& w, const double* s, const double* d, double L, double r)
{
    double first = L;
    surfaceOracle::ForEachSurface(w, [&](uint32_t, const GameSurface& surf) {
        if (surf.pGroup->flags & SURFACEGROUP_NOTSOLID) return;
        auto f = [&](double t, double* pPlane) {
            const double p[3] = {s[0] + t * d[0], s[1] + t * d[1], s[2] + t * d[2]};
            return PolygonDistance(surf, p, pPlane);
        };
        // Surfaces the sweep never comes near are passed at once: its plane
        // stays farther than r off or behind, or the segment stays out of the
        // ball round the polygon's corners.
        double n[3], D;
        surfaceOracle::Plane(surf, n, &D);
        const double d0 = surfaceOracle::Dot(n, s) - D, d1 = d0 + L * surfaceOracle::Dot(n, d);
        if ((d0 > r && d1 > r) || (d0 < 0 && d1 < 0)) return;
        double c[3] = {0, 0, 0}, v[3];
        for (uint32_t i = 0; i < surf.numVertices; ++i) {
            surfaceOracle::Vertex(surf, i, v);
            for (int k = 0; k < 3; ++k) c[k] += v[k] / surf.numVertices;
        }
        double reach = 0;
        for (uint32_t i = 0; i < surf.numVertices; ++i) {
            surfaceOracle::Vertex(surf, i, v);
            const double e[3] = {v[0] - c[0], v[1] - c[1], v[2] - c[2]};
            reach = std::fmax(reach, std::sqrt(surfaceOracle::Dot(e, e)));
        }
        const double m[3] = {c[0] - s[0], c[1] - s[1], c[2] - s[2]};
        const double along = std::fmin(std::fmax(surfaceOracle::Dot(m, d), 0.0), L);
        const double off[3] = {m[0] - along * d[0], m[1] - along * d[1], m[2] - along * d[2]};
        if (std::sqrt(surfaceOracle::Dot(off, off)) > reach + r) return;
        double lo = 0, hi = L, plane;
        for (int i = 0; i < 70; ++i) {
            const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
            if (f(a, &plane) < f(b, &plane)) hi = b;
            else lo = a;
        }
        const double tMin = 0.5 * (lo + hi);
        if (f(tMin, &plane) > r) return;
        lo = 0;
        hi = tMin;
        for (int i = 0; i < 45; ++i) {
            const double mid = 0.5 * (lo + hi);
            if (f(mid, &plane) > r) lo = mid;
            else hi = mid;
        }
        f(hi, &plane);
        if (plane >= -1e-6 && hi < first) first = hi;
    });
    return first;
}

// Swept spheres (the camera's, radius 10) from points inside the rooms of
// turned and tilted levels stop where the scan of every surface says they
// first touch one, face, edge or corner: none passes a door's jamb or a
// step's nose and none ends inside a surface.
TEST_F(Slopes, SweptSpheresStopWhereTheyFirstTouchAFaceAnEdgeOrACorner)
{
    const double r = 10.0;
    int sweeps = 0, stopped = 0, throughAnOpening = 0;
    for (const Turn& turn : {kTurns[0], kTurns[1], kTurns[3]}) {
        Load(turn);
        ASSERT_NE(w, nullptr);
        std::mt19937 rng(112);
        std::uniform_real_distribution<double> u(0, 1);
        std::normal_distribution<double> g(0, 1);
        for (int n = 0; n < 2000; ++n) {
            const size_t pick = n % (plan.rooms.size() + 1);
            const KilBoxRoom& room = plan.rooms[pick < plan.rooms.size() ? pick : 0];
            // A start clear of every surface by more than the radius.
            Vector3 from;
            GameSector* sector = nullptr;
            for (int tries = 0; tries < 100 && !sector; ++tries) {
                double x = room.min[0] + u(rng) * (room.max[0] - room.min[0]);
                double y = room.min[1] + u(rng) * (room.max[1] - room.min[1]);
                double z = room.FloorAt(float(x), float(y)) + u(rng) * (room.max[2] - room.min[2]);
                if (pick == plan.rooms.size()) {
                    const std::array<double, 2> p = InTurnedRoom(u(rng), u(rng));
                    x = p[0];
                    y = p[1];
                    z = 100 * u(rng);
                }
                from = ToWorld(x, y, z);
                const double p[3] = {from.x, from.y, from.z};
                bool clear = true;
                surfaceOracle::ForEachSurface(*w, [&](uint32_t, const GameSurface& surf) {
                    double plane;
                    if (PolygonDistance(surf, p, &plane) < r + 0.5) clear = false;
                });
                if (clear) sector = w->FindSectorOfPoint(from);
            }
            if (!sector) continue;
            double d[3] = {g(rng), g(rng), g(rng)};
            const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (double& c : d) c /= len;
            const Vector3 dir = {float(d[0]), float(d[1]), float(d[2])};
            const double L = 20 + 380 * u(rng);
            SimCollision q;
            q.Reset();
            q.flags = SIMCOLLISION_SURFACES;
            q.TraceSphere(sector, from, dir, float(L), float(r));
            const SimCollisionHit* h = q.PeekNearestHit();
            const double got = h ? h->distance : L;
            const double s[3] = {from.x, from.y, from.z};
            const double want = SweepOracle(*w, s, d, L, r);
            ++sweeps;
            stopped += h != nullptr;
            const double end[3] = {s[0] + got * d[0], s[1] + got * d[1], s[2] + got * d[2]};
            if (!w->FindSectorOfPoint({float(end[0]), float(end[1]), float(end[2])}) ||
                w->FindSectorOfPoint({float(end[0]), float(end[1]), float(end[2])}) != sector)
                ++throughAnOpening;
            EXPECT_NEAR(got, want, 2e-2) << "sweep " << n << " turn " << turn.yaw << ", " << turn.pitch << " from ("
                                         << from.x << ", " << from.y << ", " << from.z << ") along (" << d[0] << ", "
                                         << d[1] << ", " << d[2] << ") for " << L;
            // Where it ends, it is inside no surface it faces.
            surfaceOracle::ForEachSurface(*w, [&](uint32_t, const GameSurface& surf) {
                double plane;
                const double dist = PolygonDistance(surf, end, &plane);
                if (plane >= 0) {
                    EXPECT_GT(dist, r - 2e-2) << "sweep " << n;
                }
            });
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(sweeps, 5000);
    EXPECT_GT(stopped, sweeps / 2);
    EXPECT_GT(throughAnOpening, 50);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace
