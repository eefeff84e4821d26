// One frame's update of 256 characters walking between the rooms of a level
// of 100 rooms (a 10 x 10 grid joined by doorways), against the same pass
// over the same things with the kinds' updates and the movement left out.
// The counters give the time per thing.

#include <benchmark/benchmark.h>

#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSave.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgParty.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdClock.h"
#include "support/kilWriter.h"
#include "support/kotWriter.h"

namespace {

constexpr int GRID = 10;
constexpr float ROOM = 100.0f;
// With 100 rooms, rooms 0 to 55 start with three walkers and the other rooms with two.
constexpr int WALKERS = 256;

// Owns the level, the templates and the walkers for one benchmark run. It works through global
// state (the clock, the template and thing modules, the network game and the party), so only one
// may exist at a time. The walkers vector holds plain pointers and deletes nothing itself.
struct WalkLevel {
    GameWorld* w = nullptr;
    std::vector<GameThing*> walkers;
    uint32_t seed = 12345;

    WalkLevel()
    {
        // Globals outlive a benchmark, so they are put back to a known state before anything is
        // loaded.
        netGame = NetGame{};
        rpgParty = RpgParty{};
        mainSave_bRestoring = mainSave_bLoadingLocation = 0;
        gameutilTemplate_Startup();
        gameThing_Startup();
        KilLevel level;
        kilWriter_GridRooms(GRID, GRID, ROOM).Build(level);
        KilFile f = kilWriter_Write(level);
        w = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "grid.kil", 1, 0);
        KotWriter kot;
        KotTemplate& t = kot.Add("walker");
        for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{{"type", "0"},
                                                                                   {"collide", "2"},
                                                                                   {"radius", "8"},
                                                                                   {"height", "60"},
                                                                                   {"TEMPLATE_MOVETYPE", "1"},
                                                                                   {"ACTOR_WALKSPEED", "60"}})
            t.modifiers.push_back(kotWriter_Make(k, v));
        std::vector<uint8_t> b = kot.Build();
        gameutilTemplate_LoadBuffer("bench", b.data(), b.size());
        for (int n = 0; n < WALKERS; ++n) {
            Matrix34 m = mathMatrix_identity;
            const int room = n % (GRID * GRID);
            // Walkers sharing a room start 20 units apart along x. For n = 237 the room is 37
            // (column 7, row 3) and the offset is 20 + 20 * 2, which gives x = 760, y = 350.
            m.pos = {ROOM * (room % GRID) + 20.0f + 20.0f * ((n / 100) % 3), ROOM * (room / GRID) + 50.0f, 0.0f};
            GameThing* a = gameThing_CreateAt(gameutilTemplate_Find("walker"), w, &w->aSectors[room], m);
            a->UpdateFloor(1);
            walkers.push_back(a);
        }
        // The clock is set by hand and not read from real time, so every frame simulates the same
        // step however long it takes to run.
        stdClock.gameTime = 1000;
        stdClock.gameDeltaSec = 1.0f / 60.0f;
        stdClock.gameDelta = 16;
    }
    ~WalkLevel()
    {
        // Teardown runs in the reverse order of the set-up: the world, then the things, then the
        // templates.
        w->Destroy();
        gameThing_Shutdown();
        gameutilTemplate_Shutdown();
    }

    // A linear congruential generator that relies on unsigned wrap-around. The low 8 bits are
    // dropped because they repeat after short periods, leaving a value from 0 to 65535. The fixed
    // seed gives each run the same sequence.
    uint32_t Next()
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    }
    // Walkers that have stopped set off for the middle of a neighbouring room.
    void SendIdle()
    {
        for (GameThing* a : walkers) {
            if (a->IsMoving()) continue;
            const int i = static_cast<int>(a->matrix.pos.x / ROOM), j = static_cast<int>(a->matrix.pos.y / ROOM);
            // Each step is -1, 0 or 1, so the target may be diagonal or the walker's own room. The
            // clamp below keeps edge rooms inside the grid: column 9 plus 1 stays 9.
            const int di = static_cast<int>(Next() % 3) - 1, dj = static_cast<int>(Next() % 3) - 1;
            const int ni = std::min(std::max(i + di, 0), GRID - 1), nj = std::min(std::max(j + dj, 0), GRID - 1);
            const Vector3 goal = {ROOM * ni + 20.0f + static_cast<float>(Next() % 60), ROOM * nj + 50.0f, 0.0f};
            // With no floor found at the goal the walker stays idle and draws a new goal next
            // frame. The cast is unchecked, so every walker must be a GameActor.
            if (GameSurface* s = a->FindFloor(goal)) a->SendToPos(goal, s, static_cast<GameActor*>(a)->walkSpeed);
        }
    }
    void Tick()
    {
        stdClock.gameTime += stdClock.gameDelta;
        ++stdClock.gameFrames;
    }
};

void BM_WalkersFrame(benchmark::State& state)
{
    WalkLevel L;
    for (auto _ : state) {
        // Goal picking is inside the timed loop here and in the stubbed pass, so both times
        // include it.
        L.SendIdle();
        L.Tick();
        L.w->UpdateThings();
    }
    int moving = 0;
    for (GameThing* a : L.walkers) moving += a->IsMoving() ? 1 : 0;
    state.counters["walking_at_end"] = moving;
    // The rate is WALKERS times the iterations over the total time, and inverting it gives seconds
    // per thing: a frame of 512 microseconds shows as 2 microseconds.
    state.counters["per_thing"] =
        benchmark::Counter(WALKERS, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WalkersFrame)->Unit(benchmark::kMicrosecond);

// The same frame's pass with the kinds' updates and movement stubbed: the
// list walk, the GUID check, expiry and the host's bookkeeping only.
void BM_WalkersFrameStubbed(benchmark::State& state)
{
    WalkLevel L;
    for (auto _ : state) {
        L.SendIdle();
        L.Tick();
        for (GameThing* t = L.w->pWorldThings; t;) {
            GameThing* next = t->pNextInWorld;
            if (!t->guid) t->AssignGUID();
            // An expireTime of 0 means no expiry. The results of both tests go unused, so
            // DoNotOptimize keeps the compiler from dropping them.
            benchmark::DoNotOptimize(t->expireTime && t->expireTime <= stdClock.gameTime);
            benchmark::DoNotOptimize(t->flags & THING_FLAG_SENDSTATUS);
            t = next;
        }
    }
    state.counters["per_thing"] =
        benchmark::Counter(WALKERS, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WalkersFrameStubbed)->Unit(benchmark::kMicrosecond);

}  // namespace
