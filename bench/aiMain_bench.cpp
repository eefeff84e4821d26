// The AI's think over 256 actors in a level of 100 rooms (a 10 x 10 grid
// joined by doorways), against the same loop over the same actors with the
// think stubbed. Two casts: idle actors (their handlers have nothing to do)
// and fighters, two foes to a room, thinking at their own rates and, as the
// worst case, each thinking its whole handler every frame.
// The counters give the think's own cost per actor and frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSave.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgParty.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdClock.h"
#include "base/stdFile.h"
#include "math/mathMisc.h"
#include "platform/platFile.h"
#include "support/aiClassWriter.h"
#include "support/kilWriter.h"
#include "support/kotWriter.h"

namespace {

constexpr int GRID = 10;
constexpr float ROOM = 100.0f;
constexpr int ACTORS = 256;

struct AiLevel {
    GameWorld* w = nullptr;
    std::vector<GameActor*> actors;

    explicit AiLevel(bool fighters)
    {
        netGame = NetGame{};
        rpgParty = RpgParty{};
        mainSave_bRestoring = mainSave_bLoadingLocation = 0;
        stdFile_Startup();
        aiMain_Startup();
        gameutilTemplate_Startup();
        gameThing_Startup();
        mathMisc_SRand(99);
        const AiClassWriter idle = AiClassWriter().Int("behaviorClass", 4);
        const AiClassWriter brute = AiClassWriter::Brute();
        platFile_AddMemoryFile("Misc/AI/idle", idle.text.data(), idle.text.size());
        platFile_AddMemoryFile("Misc/AI/brute", brute.text.data(), brute.text.size());
        KilLevel level;
        kilWriter_GridRooms(GRID, GRID, ROOM).Build(level);
        KilFile f = kilWriter_Write(level);
        w = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "grid.kil", 1, 0);
        KotWriter kot;
        kot.Add("fists").modifiers.push_back(kotWriter_Make("type", "5"));
        for (int team = 0; team < 2; ++team) {
            KotTemplate& t = kot.Add("actor" + std::to_string(team));
            for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{
                     {"type", "0"},
                     {"collide", "2"},
                     {"radius", "8"},
                     {"height", "60"},
                     {"TEMPLATE_MOVETYPE", "1"},
                     {"ACTOR_WALKSPEED", "60"},
                     {"ACTOR_WEAPON", "fists"},
                     {"ACTOR_TEAM", team ? "2" : "1"},
                     {"ACTOR_AI", fighters ? "brute" : "idle"}})
                t.modifiers.push_back(kotWriter_Make(k, v));
        }
        std::vector<uint8_t> b = kot.Build();
        gameutilTemplate_LoadBuffer("bench", b.data(), b.size());
        stdClock.gameTime = 1000;
        for (int n = 0; n < ACTORS; ++n) {
            Matrix34 m = mathMatrix_identity;
            const int room = n % (GRID * GRID);
            m.pos = {ROOM * (room % GRID) + 20.0f + 20.0f * ((n / 100) % 3), ROOM * (room / GRID) + 50.0f, 0.0f};
            const char* name = n % 2 ? "actor1" : "actor0";
            GameThing* a = gameThing_CreateAt(gameutilTemplate_Find(name), w, &w->aSectors[room], m);
            a->UpdateFloor(1);
            actors.push_back(static_cast<GameActor*>(a));
        }
        // Fighters meet their foes in the first thinks.
        for (int i = 0; i < 3; ++i) Frame();
    }
    ~AiLevel()
    {
        w->Destroy();
        gameThing_Shutdown();
        gameutilTemplate_Shutdown();
        aiMain_Shutdown();
        platFile_ClearMemoryFiles();
        stdFile_Shutdown();
    }
    void Frame()
    {
        stdClock.gameTime += 16;
        for (GameActor* a : actors) {
            a->pAIState->nextThink = 0;
            a->pAIState->Think();
        }
    }
};

// One frame's think over every actor against the same loop stubbed; with
// bEveryFrame each actor is made to think its handler every frame.
void RunThink(benchmark::State& state, bool fighters, bool bEveryFrame)
{
    AiLevel L(fighters);
    using Clock = std::chrono::steady_clock;
    Clock::duration tThink{}, tStub{};
    int fighting = 0;
    for (auto _ : state) {
        stdClock.gameTime += 16;
        const auto t0 = Clock::now();
        for (GameActor* a : L.actors) {
            AIState* s = a->pAIState;
            if (bEveryFrame) s->nextThink = 0;
            benchmark::DoNotOptimize(s);
        }
        const auto t1 = Clock::now();
        for (GameActor* a : L.actors) {
            AIState* s = a->pAIState;
            if (bEveryFrame) s->nextThink = 0;
            s->Think();
        }
        const auto t2 = Clock::now();
        tStub += t1 - t0;
        tThink += t2 - t1;
    }
    for (GameActor* a : L.actors) fighting += a->pAIState->target != 0;
    const double frames = static_cast<double>(state.iterations());
    state.counters["think_ns_per_actor"] =
        std::chrono::duration<double, std::nano>(tThink - tStub).count() / frames / ACTORS;
    state.counters["stub_ns_per_actor"] = std::chrono::duration<double, std::nano>(tStub).count() / frames / ACTORS;
    state.counters["with_target_at_end"] = fighting;
}

void BM_AiThinkIdle(benchmark::State& state) { RunThink(state, false, false); }
BENCHMARK(BM_AiThinkIdle)->Unit(benchmark::kMicrosecond);

// Fighters at their own rates: what a frame of a fight costs.
void BM_AiThinkFighting(benchmark::State& state) { RunThink(state, true, false); }
BENCHMARK(BM_AiThinkFighting)->Unit(benchmark::kMicrosecond);

void BM_AiThinkFightingEveryFrame(benchmark::State& state) { RunThink(state, true, true); }
BENCHMARK(BM_AiThinkFightingEveryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
