// Sphere and cylinder queries over a row of sectors through their portals
// against the brute-force scan of every thing of the world, which is also
// the oracle of their result; and the cost of the same query as the world
// grows from 100 to 1,000 sectors.

#include <benchmark/benchmark.h>

#include "../tests/support/simCollisionOracle.h"
#include "Game/Sim/simCollision.h"
#include "benchRatio.h"
#include "math/mathIntersect.h"

namespace {

constexpr int THINGS_PER_SECTOR = 10;
constexpr float RADIUS = 30.0f, HEIGHT = 40.0f;

Vector3 Middle(int numSectors) { return {SlabWorld::WIDTH * numSectors / 2 + 10, 50, 30}; }

struct Row {
    int numSectors;
    SlabWorld w;
    Vector3 c;
    explicit Row(int n) : numSectors(n), w(n, THINGS_PER_SECTOR * n, 7), c(Middle(n)) {}
};

uint32_t Sphere(Row& row)
{
    SimCollision q;
    q.Reset();
    return q.ThingsInSphere(row.c, RADIUS, row.w.SectorOf(row.c.x));
}

uint32_t Cylinder(Row& row)
{
    SimCollision q;
    q.Reset();
    return q.ThingsInCylinder(row.c, RADIUS, HEIGHT, row.w.SectorOf(row.c.x));
}

// The cylinder's scan: the same test on every thing of the world.
uint32_t CylinderScan(const Row& row)
{
    uint32_t n = 0;
    for (const auto& t : row.w.things) {
        float d;
        if (mathIntersect_SphereCylinder(t->matrix.pos, t->radius, row.c, RADIUS, HEIGHT, &d)) ++n;
    }
    return n;
}

void BM_ThingsInSphere(benchmark::State& state)
{
    Row row(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Sphere(row));
}
BENCHMARK(BM_ThingsInSphere)->Arg(100)->Arg(1000);

void BM_ThingsInSphereScan(benchmark::State& state)
{
    Row row(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(row.w.ThingsInSphereOracle(row.c, RADIUS));
}
BENCHMARK(BM_ThingsInSphereScan)->Arg(100)->Arg(1000);

void BM_ThingsInSphereOverScanRatio(benchmark::State& state)
{
    Row row(static_cast<int>(state.range(0)));
    if (Sphere(row) != row.w.ThingsInSphereOracle(row.c, RADIUS).size()) {
        state.SkipWithError("the query and the scan disagree");
        return;
    }
    benchRatio_Run(
        state, "query_over_scan", [&] { benchmark::DoNotOptimize(Sphere(row)); },
        [&] { benchmark::DoNotOptimize(row.w.ThingsInSphereOracle(row.c, RADIUS)); });
}
BENCHMARK(BM_ThingsInSphereOverScanRatio)->Arg(100);

void BM_ThingsInCylinderOverScanRatio(benchmark::State& state)
{
    Row row(static_cast<int>(state.range(0)));
    if (Cylinder(row) != CylinderScan(row)) {
        state.SkipWithError("the query and the scan disagree");
        return;
    }
    benchRatio_Run(
        state, "query_over_scan", [&] { benchmark::DoNotOptimize(Cylinder(row)); },
        [&] { benchmark::DoNotOptimize(CylinderScan(row)); });
}
BENCHMARK(BM_ThingsInCylinderOverScanRatio)->Arg(100);

// The same query, at the same radius and density, in a world of 1,000
// sectors over one of 100: near 1 when the query does not grow with the world.
template <uint32_t (*Query)(Row&)>
void GrowthRatio(benchmark::State& state)
{
    Row small(100), large(1000);
    benchRatio_Run(
        state, "1000_over_100", [&] { benchmark::DoNotOptimize(Query(large)); },
        [&] { benchmark::DoNotOptimize(Query(small)); });
}

void BM_ThingsInSphereGrowthRatio(benchmark::State& state) { GrowthRatio<Sphere>(state); }
BENCHMARK(BM_ThingsInSphereGrowthRatio);

void BM_ThingsInCylinderGrowthRatio(benchmark::State& state) { GrowthRatio<Cylinder>(state); }
BENCHMARK(BM_ThingsInCylinderGrowthRatio);

}  // namespace
