// Table sine and cosine against the C library's, which is the baseline.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "benchRatio.h"
#include "math/mathTrig.h"

namespace {

// Angles as the game turns them: every call a walk through the sample makes
// has its angle within a turn of 0, most in [0, 360) and the rest negative
// (a yaw wrapped into (-180, 180]). These are drawn evenly from [-180, 360)
// in a fixed order, so the table is read all over and the signs mix.
std::vector<float> Angles()
{
    std::vector<float> a(4096);
    uint32_t seed = 12345;
    for (float& v : a) {
        seed = seed * 1103515245u + 12345u;
        v = -180.0f + 540.0f * static_cast<float>((seed >> 8) & 0xffffff) / 16777216.0f;
    }
    return a;
}

// A sweep over eight turns (-1000 to 1990 degrees), for the wrap of angles
// beyond a turn.
std::vector<float> WideAngles()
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

void BM_TableOverStdWideRatio(benchmark::State& state)
{
    const auto angles = WideAngles();
    benchRatio_Run(
        state, "table_over_std", [&] { benchmark::DoNotOptimize(TablePass(angles)); },
        [&] { benchmark::DoNotOptimize(StdPass(angles)); });
}
BENCHMARK(BM_TableOverStdWideRatio);

}  // namespace
