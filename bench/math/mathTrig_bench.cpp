// Table sine and cosine against the C library's, which is the baseline.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "benchRatio.h"
#include "math/mathTrig.h"

namespace {

std::vector<float> Angles()
{
    std::vector<float> a(4096);
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<float>(i) * 0.73f - 1000.0f;
    return a;
}

float StdPass(const std::vector<float>& angles)
{
    float sum = 0;
    for (float deg : angles) {
        const float r = deg * (3.14159265f / 180.0f);
        sum += std::sin(r) + std::cos(r);
    }
    return sum;
}

float TablePass(const std::vector<float>& angles)
{
    float sum = 0;
    for (float deg : angles) {
        float s, c;
        mathTrig_SinCos(deg, &s, &c);
        sum += s + c;
    }
    return sum;
}

void BM_StdSinCos(benchmark::State& state)
{
    const auto angles = Angles();
    for (auto _ : state) benchmark::DoNotOptimize(StdPass(angles));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(angles.size()));
}
BENCHMARK(BM_StdSinCos);

void BM_TableSinCos(benchmark::State& state)
{
    const auto angles = Angles();
    for (auto _ : state) benchmark::DoNotOptimize(TablePass(angles));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(angles.size()));
}
BENCHMARK(BM_TableSinCos);

void BM_TableOverStdRatio(benchmark::State& state)
{
    const auto angles = Angles();
    benchRatio_Run(
        state, "table_over_std", [&] { benchmark::DoNotOptimize(TablePass(angles)); },
        [&] { benchmark::DoNotOptimize(StdPass(angles)); });
}
BENCHMARK(BM_TableOverStdRatio);

}  // namespace
