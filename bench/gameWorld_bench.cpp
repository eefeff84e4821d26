// Level load time against a plain read of the same file: the sample tree's
// first level, read with read() and loaded into a world.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/Gamelib/gameWorld.h"
#include "benchPlainRead.h"
#include "benchRatio.h"
#include "benchSampleTree.h"
#include "support/kilWriter.h"

namespace {

std::string SampleLevel() { return benchSampleTree_Path("Levels/level01.kil"); }

void BM_PlainRead(benchmark::State& state)
{
    std::string path = SampleLevel();
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        if (!benchPlainRead_All(path, bytes)) {
            state.SkipWithError("no sample level");
            return;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_PlainRead);

void BM_LevelLoad(benchmark::State& state)
{
    std::string path = SampleLevel();
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        if (!benchPlainRead_All(path, bytes)) {
            state.SkipWithError("no sample level");
            return;
        }
        GameWorld* w = gameWorld_LoadFromMemory(bytes.data(), bytes.size(), path.c_str(), 1, 0);
        if (!w) {
            state.SkipWithError("the sample level did not load");
            return;
        }
        w->Destroy();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_LevelLoad);

// A level of a realistic size made by the level writer: 1,000 rooms in a
// 40 x 25 grid joined by doorways, with a path network, a light map for each
// room and detail surfaces on the floors, about 20,000 surfaces in all.
constexpr int GRID_X = 40, GRID_Y = 25;
constexpr float ROOM = 100.0f;
constexpr int LIGHTMAP = 32;
constexpr int TILES = 3;   // floor tiles per side, each a detail surface

std::string LargeLevelPath()
{
    KilLevel level;
    level.materials = {"stone.kmt", "wood.kmt"};
    KilRooms rooms;
    for (int j = 0; j < GRID_Y; ++j)
        for (int i = 0; i < GRID_X; ++i) {
            KilBoxRoom r;
            r.min = {ROOM * i, ROOM * j, 0};
            r.max = {ROOM * (i + 1), ROOM * (j + 1), 100};
            r.material = (i + j) & 1;
            r.lightMap = static_cast<int32_t>(level.lightMaps.size());
            KilLight light;
            light.position = {ROOM * i + 50, ROOM * j + 50, 90};
            r.lights.push_back(light);
            rooms.AddRoom(r);
            // Light falling off from the middle, dark in the corners: runs of
            // zeros as a lighting pass leaves them.
            KilLightMap lm;
            lm.width = lm.height = LIGHTMAP;
            for (int y = 0; y < LIGHTMAP; ++y)
                for (int x = 0; x < LIGHTMAP; ++x) {
                    const int dx = x - LIGHTMAP / 2, dy = y - LIGHTMAP / 2, d2 = dx * dx + dy * dy;
                    lm.pixels.push_back(d2 > 200 ? 0 : static_cast<uint16_t>(0x7FFF - d2 * 100 - ((i * 7 + j) & 15)));
                }
            level.lightMaps.push_back(lm);
        }
    for (int j = 0; j < GRID_Y; ++j)
        for (int i = 0; i < GRID_X; ++i) {
            const int k = j * GRID_X + i;
            if (i + 1 < GRID_X) rooms.JoinRooms(k, k + 1, 0, ROOM * j + 30, ROOM * j + 70, 0, 80);
            if (j + 1 < GRID_Y) rooms.JoinRooms(k, k + GRID_X, 1, ROOM * i + 30, ROOM * i + 70, 0, 80);
        }
    rooms.Build(level);
    // The floor of each room tiled by detail surfaces on the floor's plane.
    for (KilSector& sector : level.sectors) {
        const KilSurface& floor = sector.groups[0].surfaces[0];
        const KilVec3 lo = sector.vertices[floor.verts[0].vertex];
        float minX = lo[0], minY = lo[1], maxX = lo[0], maxY = lo[1];
        for (const KilVertRec& v : floor.verts) {
            const KilVec3& p = sector.vertices[v.vertex];
            minX = std::min(minX, p[0]), maxX = std::max(maxX, p[0]);
            minY = std::min(minY, p[1]), maxY = std::max(maxY, p[1]);
        }
        KilGroup tiles;
        tiles.material = 1;
        tiles.layers.push_back(KilLayer{});
        const float step = (maxX - minX) / TILES;
        for (int ty = 0; ty < TILES; ++ty)
            for (int tx = 0; tx < TILES; ++tx) {
                KilSurface tile;
                tile.plane = floor.plane;
                const float x0 = minX + step * tx, y0 = minY + step * ty;
                for (const auto& [x, y] : {std::pair{x0, y0}, {x0 + step, y0}, {x0 + step, y0 + step}, {x0, y0 + step}}) {
                    KilVertRec v;
                    v.vertex = static_cast<uint16_t>(sector.vertices.size());
                    sector.vertices.push_back({x, y, lo[2]});
                    v.u = x / 64, v.v = y / 64;
                    tile.verts.push_back(v);
                }
                tiles.surfaces.push_back(tile);
            }
        sector.groups.push_back(tiles);
    }
    const KilFile f = kilWriter_Write(level);
    std::string path = (std::filesystem::temp_directory_path() / ("corvane_bench_large_" + std::to_string(getpid()) + ".kil"));
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(f.bytes.data(), 1, f.bytes.size(), out) != f.bytes.size()) path.clear();
    if (out) std::fclose(out);
    return path;
}

uint32_t Surfaces(const GameWorld* w)
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < w->numSectors; ++i) n += w->aSectors[i].numSurfaces;
    return n;
}

void BM_LargeLevelLoadOverReadRatio(benchmark::State& state)
{
    const std::string path = LargeLevelPath();
    std::vector<uint8_t> bytes;
    if (path.empty() || !benchPlainRead_All(path, bytes)) {
        state.SkipWithError("the large level was not written");
        return;
    }
    GameWorld* w = gameWorld_LoadFromMemory(bytes.data(), bytes.size(), path.c_str(), 1, 0);
    if (!w) {
        state.SkipWithError("the large level did not load");
        return;
    }
    state.counters["sectors"] = w->numSectors;
    state.counters["surfaces"] = Surfaces(w);
    state.counters["megabytes"] = static_cast<double>(bytes.size()) / 1e6;
    w->Destroy();
    // The load reads the file itself, as the game does; the ratio is the
    // plain read's time over the load's (at least 0.25 is the aim). The
    // world is destroyed after the timing.
    GameWorld* loaded = nullptr;
    benchRatio_Run(
        state, "load_over_read",
        [&] {
            benchPlainRead_All(path, bytes);
            loaded = gameWorld_LoadFromMemory(bytes.data(), bytes.size(), path.c_str(), 1, 0);
        },
        [&] {
            benchPlainRead_All(path, bytes);
            benchmark::DoNotOptimize(bytes.data());
        },
        [&] {
            if (loaded) loaded->Destroy();
            loaded = nullptr;
        });
    state.counters["read_over_load"] = 1.0 / state.counters["load_over_read"];
    std::remove(path.c_str());
}
BENCHMARK(BM_LargeLevelLoadOverReadRatio)->Unit(benchmark::kMillisecond);

}  // namespace
