// A sphere query over a row of sectors through their portals against the
// brute-force scan of every thing of the world.

#include <benchmark/benchmark.h>

#include "../tests/support/simCollisionOracle.h"
#include "Game/Sim/simCollision.h"

namespace {

void BM_ThingsInSphere(benchmark::State& state)
{
    SlabWorld w(static_cast<int>(state.range(0)), 20 * static_cast<int>(state.range(0)), 7);
    const Vector3 c = {SlabWorld::WIDTH * state.range(0) / 2 + 10, 50, 50};
    for (auto _ : state) {
        SimCollision q;
        q.Reset();
        benchmark::DoNotOptimize(q.ThingsInSphere(c, 30, w.SectorOf(c.x)));
    }
}
BENCHMARK(BM_ThingsInSphere)->Arg(8)->Arg(64);

void BM_ThingsInSphereOracle(benchmark::State& state)
{
    SlabWorld w(static_cast<int>(state.range(0)), 20 * static_cast<int>(state.range(0)), 7);
    const Vector3 c = {SlabWorld::WIDTH * state.range(0) / 2 + 10, 50, 50};
    for (auto _ : state) benchmark::DoNotOptimize(w.ThingsInSphereOracle(c, 30));
}
BENCHMARK(BM_ThingsInSphereOracle)->Arg(8)->Arg(64);

}  // namespace
