// The visible-sector flood over a long row of sectors, where a closed portal
// hides all but the first four, against a scan that tests every portal of
// every sector against the camera.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "../tests/support/simCollisionOracle.h"
#include "benchRatio.h"
#include "Game/Gamelib/gameSector.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"

namespace {

struct RowView {
    SlabWorld w;
    RenderCanvas canvas{};
    RenderCamera* camera = nullptr;
    float whole[4] = {0, 0, 639, 479};

    explicit RowView(int numSectors) : w(numSectors, 0, 1)
    {
        w.portals[2 * 3 + 1].flags |= 1;  // sector 3's door onwards is shut
        renderMain_SetCanvas(&canvas, 0, 0, 0, 639, 479);
        camera = RenderCamera::Create(90, 0, 1, 100000, 1);
        camera->SetCanvas(&canvas);
        Matrix34 m;
        m.y = {1, 0, 0};
        m.z = {0, 0, 1};
        m.x = {0, -1, 0};
        m.pos = {20, 50, 50};
        camera->SetMatrix(m);
    }
    ~RowView() { RenderCamera::Destroy(camera); }
};

void BM_VisibleSectors(benchmark::State& state)
{
    RowView v(static_cast<int>(state.range(0)));
    GameVisibleSectors list{};
    for (auto _ : state) {
        GameSector::BeginVisibleList(&list, v.camera, &v.w.sectors[0], v.whole);
        benchmark::DoNotOptimize(list.numSectors);
    }
}
BENCHMARK(BM_VisibleSectors)->Arg(8)->Arg(64);

// Every portal of every sector is tested; a sector is seen when an open
// portal that passes leads to it from a sector already seen. Sectors run in
// row order, so one pass reaches what the flood reaches.
std::vector<const GameSector*> Scan(RowView& v, std::vector<uint8_t>& seen)
{
    if (++gameSector_curVisFrame == 0) gameSector_curVisFrame = 1;
    seen.assign(v.w.sectors.size(), 0);
    seen[0] = 1;
    for (GameSector& s : v.w.sectors)
        for (uint32_t p = 0; p < s.numPortals; ++p) {
            GamePortal& portal = s.aPortals[p];
            float out[4];
            const bool passes =
                !(portal.flags & 1) && portal.IsVisible(v.camera) && portal.ClipToRect(v.camera, v.whole, out);
            if (passes && seen[s.id]) seen[portal.pLinkedSector->id] = 1;
        }
    std::vector<const GameSector*> out;
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i]) out.push_back(&v.w.sectors[i]);
    return out;
}

std::vector<const GameSector*> Flooded(const GameVisibleSectors& list)
{
    std::vector<const GameSector*> out;
    for (uint32_t i = 0; i < list.numSectors; ++i) out.push_back(list.aSectors[i].pSector);
    std::sort(out.begin(), out.end());
    return out;
}

void BM_VisibleSectorsScan(benchmark::State& state)
{
    RowView v(static_cast<int>(state.range(0)));
    std::vector<uint8_t> seen;
    for (auto _ : state) benchmark::DoNotOptimize(Scan(v, seen).size());
}
BENCHMARK(BM_VisibleSectorsScan)->Arg(8)->Arg(64);

void BM_VisibleSectorsOverScanRatio(benchmark::State& state)
{
    RowView v(static_cast<int>(state.range(0)));
    GameVisibleSectors list{};
    std::vector<uint8_t> seen;
    GameSector::BeginVisibleList(&list, v.camera, &v.w.sectors[0], v.whole);
    if (Flooded(list) != Scan(v, seen)) {
        state.SkipWithError("the flood and the scan disagree");
        return;
    }
    benchRatio_Run(
        state, "flood_over_scan",
        [&] {
            GameSector::BeginVisibleList(&list, v.camera, &v.w.sectors[0], v.whole);
            benchmark::DoNotOptimize(list.numSectors);
        },
        [&] { benchmark::DoNotOptimize(Scan(v, seen).size()); });
}
BENCHMARK(BM_VisibleSectorsOverScanRatio)->Arg(1000);

}  // namespace
