// The visible-sector flood over a long row of sectors, where a closed portal
// hides all but the first four, against a scan that tests every portal of
// every sector against the camera.

#include <benchmark/benchmark.h>

#include "../tests/support/simCollisionOracle.h"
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

void BM_VisibleSectorsScan(benchmark::State& state)
{
    RowView v(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (++gameSector_curVisFrame == 0) gameSector_curVisFrame = 1;
        uint32_t seen = 0;
        for (GameSector& s : v.w.sectors)
            for (uint32_t p = 0; p < s.numPortals; ++p) {
                GamePortal& portal = s.aPortals[p];
                float out[4];
                if (!(portal.flags & 1) && portal.IsVisible(v.camera) && portal.ClipToRect(v.camera, v.whole, out))
                    ++seen;
            }
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK(BM_VisibleSectorsScan)->Arg(8)->Arg(64);

}  // namespace
