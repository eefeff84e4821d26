// Things falling and walking in a level with a ramp, a flight of steps and
// rooms turned and tilted off the axes, checked frame by frame against a
// brute-force answer in double precision: every thing stays inside the
// world with a surface under it, and every thing is listed in the sector it
// is in.

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Gamelib/sampleLevelFixture.h"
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
                // A third over the ramp, a third over the steps, a third in the hall.
                const KilBoxRoom& room = plan.rooms[n % 3 == 0 ? 1 : n % 3 == 1 ? 3 + (n / 3) % 4 : 0];
                const double x = room.min[0] + 6 + u(rng) * (room.max[0] - room.min[0] - 12);
                const double y = room.min[1] + 6 + u(rng) * (room.max[1] - room.min[1] - 12);
                const double z = room.FloorAt(float(x), float(y)) + 5 + u(rng) * 60;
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
        int room;
    };
    const struct {
        double x, y;
        std::vector<Leg> legs;
    } walks[] = {{60, 80, {{190, 80, 0}, {240, 80, 1}, {340, 80, 1}, {420, 80, 2}}},
                 {100, 100, {{100, 150, 0}, {100, 190, 4}, {100, 230, 6}, {100, 275, 7}}}};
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
                    const KilBoxRoom& room = plan.rooms[leg.room];
                    const Vector3 to = ToWorld(leg.x, leg.y, room.FloorAt(float(leg.x), float(leg.y)));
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

}  // namespace
