// A crowd in the sample hall: the running sample chronicle, in this process
// on a copy of the sample tree, its frames timed with the hall as it starts
// (a dozen things drawn) and again once townsfolk have been added at the
// player's position (as the console's "addthing" adds them) to make 400
// things. Each size is timed live and again paused (the console's "pause":
// nothing walks, thinks or animates, and what is left is the drawing); the
// drawn_ counters are the paused ones. Two benchmarks:
// - BM_HallCrowdFrameRatio: through the OpenGL driver at 1024x768 (under
//   Xvfb with LIBGL_ALWAYS_SOFTWARE=1 for the software rasterizer; skipped
//   without a display): crowd_over_hall, the crowd's frame over the hall's
//   (aim <= 2), and crowd_fps (aim >= 60);
// - BM_HallCrowdCpuPerActor: the same through the recording driver, which
//   draws nothing and, told to be quiet, only counts the calls (keeping
//   none as text), so that what is timed is the program's own work:
//   drawn_us_per_actor, the drawn frame's growth over the actors added (aim
//   <= 5), drawn_cpu_us_per_actor the same in processor time (which a
//   loaded machine inflates less), and us_per_actor and cpu_us_per_actor
//   live.
// The crowd added at the player stands nearly all on one spot, each inside
// the others (a walker blocked on every side waits). Two more benchmarks,
// BM_HallSpreadCrowdFrameRatio and BM_HallSpreadCrowdCpuPerActor, time the
// same two ways a crowd as a town or a battle has one: each townsman put on
// a spot of his own on the hall's floor, on a grid about the player, in the
// camera's view. Their crowd counters carry a spread_ prefix
// (spread_crowd_over_hall, spread_crowd_fps, spread_drawn_cpu_us_per_actor,
// ...); spread_placed counts the townsfolk on a spot and spread_spacing is
// the grid's (the sample hall is small: 400 stand closer than their width).
// *_cpu_ms is the processor time of a frame in every thread of the process
// (the rasterizer's too); *_main_cpu_ms the drawing thread's alone. The
// frames run unpaced on a clock of the benchmark's own that moves 16 ms (a
// frame at 60 a second) each frame: the walkers' work goes with the game's
// time, and on the real clock a slow frame would bring them more of it, each
// frame slower than the last.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameCheats.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSequence.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simCollision.h"
#include "Game/Sim/simControl.h"
#include "Game/Sim/simThing.h"
#include "Game/UI/cui.h"
#include "Game/World/worldRender.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "base/stdIni.h"
#include "base/stdPlatform.h"
#include "math/mathMatrix.h"
#include "math/mathVector.h"
#include "platform/platTime.h"
#include "platform/platWindow.h"
#include "benchSampleTree.h"
#include "support/recordDriverControl.h"
#include "support/testProgram.h"
#include "support/testTempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 40;       // frames timed at each size
constexpr int kRecordFrames = 200;  // the same through the recording driver, whose frames are short
constexpr uint32_t kCrowd = 400;  // things drawn in the crowd
// How far from the player a spread crowd's spots are looked for (the hall
// is smaller than that).
constexpr float kSpreadReach = 512.0f;
// At most this many frames of kSettleMs for the camera to come to rest.
constexpr int kCameraSettleFrames = 100;

// Processor time of the whole process (the rasterizer's threads too), from
// the scheduler's own count: the tick-sampled figures of getrusage are too
// coarse for frames of a millisecond.
double CpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
// The drawing thread's own: the part of a frame the rasterizer's threads
// cannot take from it.
double ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

uint32_t g_clockMs = 100000;
uint32_t BenchClock() { return g_clockMs; }
constexpr uint32_t kFrameMs = 16;
// Three seconds of the game before each timing, in longer frames.
constexpr int kSettleFrames = 30;
constexpr uint32_t kSettleMs = 100;

struct Sample {
    TestTempDir dir;
    RecordDriverControl recorder;
    PlatWindowHandle window = nullptr;
    bool ok = false;

    explicit Sample(const char* driver)
    {
        if (std::string(driver) == "recorddriver.dll") {
            if (!recorder.Open()) return;
            // The driver counts the calls and keeps none: formatting each
            // call as a line of text is the driver's work, not the program's.
            recorder.SetQuiet(1);
        }
        std::error_code ec;
        std::filesystem::copy(benchSampleTree_Path(""), dir.Path(), std::filesystem::copy_options::recursive, ec);
        if (ec) return;
        std::filesystem::remove(dir.File("lirenne.ini"), ec);
        std::filesystem::current_path(dir.Path(), ec);
        if (ec) return;
        StdIni::SetFilePath(dir.File("lirenne.ini").c_str());
        mainPlatform_ResetStartup();
        mainPlatform_ParseCommandLine("-chron sample.ksc -window -nocutscenes -nosound -size 1024 768 -32 -novsync");
        mainPlatform_SetDefaultChronicle();
        mainPlatform_bAutoStart = 1;
        mainPlatform_userDir[0] = 0;
        std::snprintf(renderOptions.driver, sizeof renderOptions.driver, "%s", driver);
        // The OpenGL driver draws into the program's window, made as the
        // program makes it before the start.
        if (std::string(driver) == "gfxcore.dll") {
            window = platWindow_Create("Corvane", 0, 0, renderOptions.screenWidth, renderOptions.screenHeight);
            if (!window) return;
            stdPlatform_SetMainWindow(window);
        }
        g_clockMs = 100000;
        platTime_SetSource(BenchClock);
        mainSequence = MainSequence{};
        mainSequence_bootStage = MAINSEQUENCE_BOOT_START;
        if (mainSequence.Startup() != 1) return;
        if (window) platWindow_Show(window);
        for (int i = 0; i < 3; ++i) {
            g_clockMs += kFrameMs;
            mainSequence.Frame(0);
        }
        ok = mainSequence.mode == MAINSEQUENCE_MODE_GAME;
    }
    ~Sample()
    {
        if (mainSequence.bGameOpened || renderMain_bStartup) mainSequence.Shutdown();
        if (recorder.Reset) recorder.Reset();
        mainPlatform_bChronicleArg = 0;
        platTime_SetSource(nullptr);
        if (window) {
            platWindow_Destroy(window);
            stdPlatform_SetMainWindow(nullptr);
        }
        std::error_code ec;
        std::filesystem::current_path("/", ec);
    }

    // Seconds a frame, over n frames, and the things the last one drew; the
    // processor time a frame of every thread and of this one.
    double Frames(int n, uint32_t* pThings, double* pCpu = nullptr, uint32_t frameMs = kFrameMs,
                  double* pThreadCpu = nullptr) const
    {
        const double cpu0 = ProcessCpuSeconds(), threadCpu0 = ThreadCpuSeconds();
        Clock::duration t{};
        for (int i = 0; i < n; ++i) {
            g_clockMs += frameMs;
            const auto t0 = Clock::now();
            mainSequence.Frame(0);
            t += Clock::now() - t0;
        }
        *pThings = worldRender_stats.numThings;
        if (pCpu) *pCpu = (ProcessCpuSeconds() - cpu0) / n;
        if (pThreadCpu) *pThreadCpu = (ThreadCpuSeconds() - threadCpu0) / n;
        return std::chrono::duration<double>(t).count() / n;
    }

    // Adds townsfolk at the player, as many as make kCrowd things with those
    // the hall's last frame drew, and lets three seconds of the game go by.
    // Put down in one spot, nearly all of them stay in it, each inside the
    // others (a walker blocked on every side waits), so the player sees the
    // hall's own things, a few that got away, and one figure for the rest.
    void FillHall(uint32_t hallThings) const
    {
        std::string names;
        for (uint32_t i = hallThings; i < kCrowd; ++i) names += "townsfolk ";
        gameCheats_AddThing(names.c_str());
        uint32_t things = 0;
        Frames(kSettleFrames, &things, nullptr, kSettleMs);
    }

    // A spot of the spread crowd: on the floor, in the sector over it.
    struct Spot {
        GameSector* pSector;
        Matrix34 matrix;
    };

    // The spots of a grid of the given spacing about the player, nearest
    // rings first, each where the hall's floor lies under it, the way from
    // the player meets no wall (the next room's floor lies under a spot
    // behind a wall all the same), the probe thing stood there would show
    // in the camera's view and none of the hall's own things stands.
    static std::vector<Spot> SpreadSpots(GameActor* pPlayer, GameThing* pProbe, float spacing)
    {
        std::vector<Spot> spots;
        GameWorld* pWorld = pPlayer->pWorld;
        const RenderCamera* pCamera = simCamera_pWorldCamera->pRenderCamera;
        const Vector3 centre = pPlayer->matrix.pos;
        const int rings = static_cast<int>(kSpreadReach / spacing);
        for (int ring = 0; ring <= rings; ++ring) {
            // Ring r: the cells r out along one axis and at most r along the other.
            for (int gy = -ring; gy <= ring; ++gy) {
                for (int gx = -ring; gx <= ring; ++gx) {
                    if (std::max(std::abs(gx), std::abs(gy)) != ring) continue;
                    const Vector3 above = {centre.x + static_cast<float>(gx) * spacing,
                                           centre.y + static_cast<float>(gy) * spacing, centre.z + 60.0f};
                    Vector3 onFloor;
                    GameSurface* pFloor =
                        simCollision_FindFloorSurface(above, pPlayer->pFloor, pPlayer->pSector, 120.0f, &onFloor);
                    if (!pFloor || !pFloor->pGroup || !pFloor->pGroup->pSector) continue;
                    GameSector* pSector =
                        pWorld->FindSectorOfPoint({onFloor.x, onFloor.y, onFloor.z + SIMTHING_FEET_LIFT});
                    if (!pSector || !simCollision_ClearWayFrom(pPlayer, onFloor)) continue;
                    // Each faces a way of its own.
                    Vector3 dir;
                    mathVector_RotateZ(&dir, {0.0f, 1.0f, 0.0f}, static_cast<float>((spots.size() * 137u) % 360u));
                    Spot spot{pSector, {}};
                    mathMatrix_FromDirection(&spot.matrix, dir);
                    spot.matrix.pos = onFloor;
                    if (!worldRender_InViewCone(pCamera, pProbe, spot.matrix)) continue;
                    SimCollision q;
                    q.Reset();
                    q.flags = SIMCOLLISION_SKIPDEAD;
                    q.pIgnore = pProbe;
                    if (q.CheckThingAt(pProbe, onFloor, pSector)) continue;
                    spots.push_back(spot);
                }
            }
        }
        return spots;
    }

    // The same townsfolk as FillHall, made as the console's "addthing" makes
    // them, each then put on a spot of its own over the hall's floor: the
    // widest grid that has a spot for each (the hall has spots for some
    // forty of them a width apart, so four hundred stand closer than their
    // width, as in a packed square), nearest the player first. Returns how
    // many stand on a spot and sets *pSpacing to the grid's.
    uint32_t SpreadHall(uint32_t hallThings, float* pSpacing) const
    {
        *pSpacing = 0.0f;
        GameActor* pPlayer = GetCurrentControl();
        GameTemplate* pTemplate = gameutilTemplate_Find("townsfolk");
        if (!pPlayer || !pPlayer->pWorld || !pPlayer->pSector || !pTemplate || !simCamera_pWorldCamera ||
            hallThings >= kCrowd)
            return 0;
        const uint32_t count = kCrowd - hallThings;
        // The camera glides to its place over the opening's first seconds
        // (still on its way through the hall's frames when they are few):
        // the spots are chosen in the view it will hold.
        for (int i = 0; i < kCameraSettleFrames; ++i) {
            const Vector3 was = simCamera_pWorldCamera->matrix.pos;
            uint32_t things = 0;
            Frames(1, &things, nullptr, kSettleMs);
            if (mathVector_Distance3(was, simCamera_pWorldCamera->matrix.pos) < 0.01f) break;
        }
        std::vector<GameThing*> crowd;
        crowd.push_back(gameThing_Spawn(pPlayer, pTemplate, 1));
        if (!crowd[0]) return 0;
        // From a width and a quarter apart, closer a tenth at a time.
        std::vector<Spot> spots;
        const float width = 2.0f * std::max(crowd[0]->radius, 1.0f);
        for (float spacing = 1.25f * width; spacing > 0.25f * width; spacing *= 0.9f) {
            spots = SpreadSpots(pPlayer, crowd[0], spacing);
            *pSpacing = spacing;
            if (spots.size() >= count) break;
        }
        while (crowd.size() < count) crowd.push_back(gameThing_Spawn(pPlayer, pTemplate, 1));
        uint32_t placed = 0;
        for (size_t i = 0; i < crowd.size() && i < spots.size(); ++i) {
            // TeleportTo's own floor search finds the floor it stands on.
            if (crowd[i] && crowd[i]->TeleportTo(pPlayer->pWorld, GamePlacement{spots[i].pSector, spots[i].matrix}) &&
                crowd[i]->pFloor)
                ++placed;
        }
        uint32_t things = 0;
        Frames(kSettleFrames, &things, nullptr, kSettleMs);
        return placed;
    }
};

// A spread crowd's counters take the prefix; the hall's are the same either way.
enum class Crowd { Stacked, Spread };

void Run(benchmark::State& state, const char* driver, int frames, Crowd kind = Crowd::Stacked)
{
    if (!std::filesystem::exists(benchSampleTree_Path("Chronicles/sample.ksc"))) {
        state.SkipWithError("needs the sample tree (a full build)");
        return;
    }
    Sample s(driver);
    if (!s.ok) {
        state.SkipWithError("the sample did not start");
        return;
    }
    // Each size is timed live, and again with the game paused (the console's
    // "pause"): nothing walks, thinks or animates then, and what is left is
    // the drawing.
    struct Timing {
        double live = 0, liveCpu = 0, liveMainCpu = 0, drawn = 0, drawnCpu = 0, drawnMainCpu = 0;
        uint32_t things = 0;
    } hall, crowd;
    uint32_t placed = 0;
    float spacing = 0.0f;
    auto time = [&s, frames](Timing* t) {
        t->live = s.Frames(frames, &t->things, &t->liveCpu, kFrameMs, &t->liveMainCpu);
        cui_HoldPause(CUIPAUSE_KEY);
        uint32_t things = 0;
        s.Frames(2, &things);
        t->drawn = s.Frames(frames, &things, &t->drawnCpu, kFrameMs, &t->drawnMainCpu);
        cui_ReleasePause(CUIPAUSE_KEY);
    };
    for (auto _ : state) {
        // The opening's first seconds, and the first frames load what they draw.
        uint32_t things = 0;
        s.Frames(kSettleFrames, &things, nullptr, kSettleMs);
        time(&hall);
        if (kind == Crowd::Spread) placed = s.SpreadHall(hall.things, &spacing);
        else s.FillHall(hall.things);
        time(&crowd);
    }
    const std::string prefix = kind == Crowd::Spread ? "spread_" : "";
    auto name = [&prefix](const char* n) { return prefix + n; };
    if (kind == Crowd::Spread) {
        state.counters["spread_placed"] = placed;
        state.counters["spread_spacing"] = spacing;
    }
    state.counters["hall_ms"] = hall.live * 1000.0;
    state.counters[name("crowd_ms")] = crowd.live * 1000.0;
    state.counters["hall_things"] = hall.things;
    state.counters[name("crowd_things")] = crowd.things;
    state.counters[name("crowd_over_hall")] = hall.live > 0 ? crowd.live / hall.live : 0;
    state.counters[name("crowd_fps")] = crowd.live > 0 ? 1.0 / crowd.live : 0;
    // The same, paused: the drawing alone.
    state.counters[name("drawn_crowd_over_hall")] = hall.drawn > 0 ? crowd.drawn / hall.drawn : 0;
    state.counters[name("drawn_crowd_fps")] = crowd.drawn > 0 ? 1.0 / crowd.drawn : 0;
    // The processor time a frame takes in every thread: what the frame costs
    // the machine, which its load changes less than the frame's time.
    state.counters["hall_cpu_ms"] = hall.liveCpu * 1000.0;
    state.counters[name("crowd_cpu_ms")] = crowd.liveCpu * 1000.0;
    state.counters["drawn_hall_cpu_ms"] = hall.drawnCpu * 1000.0;
    state.counters[name("drawn_crowd_cpu_ms")] = crowd.drawnCpu * 1000.0;
    // The drawing thread's alone: with a software rasterizer, the frame is
    // this and the rasterizing it does not overlap.
    state.counters["hall_main_cpu_ms"] = hall.liveMainCpu * 1000.0;
    state.counters[name("crowd_main_cpu_ms")] = crowd.liveMainCpu * 1000.0;
    state.counters["drawn_hall_main_cpu_ms"] = hall.drawnMainCpu * 1000.0;
    state.counters[name("drawn_crowd_main_cpu_ms")] = crowd.drawnMainCpu * 1000.0;
    if (crowd.things > hall.things) {
        const double added = crowd.things - hall.things;
        state.counters[name("us_per_actor")] = (crowd.live - hall.live) * 1e6 / added;
        state.counters[name("drawn_us_per_actor")] = (crowd.drawn - hall.drawn) * 1e6 / added;
        state.counters[name("drawn_cpu_us_per_actor")] = (crowd.drawnCpu - hall.drawnCpu) * 1e6 / added;
        state.counters[name("cpu_us_per_actor")] = (crowd.liveCpu - hall.liveCpu) * 1e6 / added;
    }
}

void BM_HallCrowdFrameRatio(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display");
        return;
    }
    Run(state, "gfxcore.dll", kFrames);
}
BENCHMARK(BM_HallCrowdFrameRatio)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HallCrowdCpuPerActor(benchmark::State& state)
{
    if (!std::filesystem::exists(RecordDriverControl::Path())) {
        state.SkipWithError("needs the recording driver (built with the tests)");
        return;
    }
    Run(state, "recorddriver.dll", kRecordFrames);
}
BENCHMARK(BM_HallCrowdCpuPerActor)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HallSpreadCrowdFrameRatio(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display");
        return;
    }
    Run(state, "gfxcore.dll", kFrames, Crowd::Spread);
}
BENCHMARK(BM_HallSpreadCrowdFrameRatio)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HallSpreadCrowdCpuPerActor(benchmark::State& state)
{
    if (!std::filesystem::exists(RecordDriverControl::Path())) {
        state.SkipWithError("needs the recording driver (built with the tests)");
        return;
    }
    Run(state, "recorddriver.dll", kRecordFrames, Crowd::Spread);
}
BENCHMARK(BM_HallSpreadCrowdCpuPerActor)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
