// 10,000 live gas particles updated and handed to the driver each frame,
// against a plain loop that moves the same number of points.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Game/Sim/simParticle.h"
#include "Render/renderOptions.h"
#include "base/stdClock.h"

namespace {

constexpr uint32_t N = 10000;

// N live particles that are never born again, so every frame moves the same set.
void FillGas(SimEmitterGas& gas)
{
    renderOptions.SetDefaults();
    renderOptions.particleLOD = 1.0f;
    stdClock.gameTime = 1000;
    gas.maxParticles = N;
    gas.gravity = -20.0f;
    gas.drag = 50.0f;
    gas.growthRate = 1.0f;
    gas.nextBirth = stdClock.gameTime + 0x40000000u;  // no births: the same N live particles each frame
    gas.particles.assign(N, SimGasParticle{});
    for (uint32_t i = 0; i < N; ++i) {
        SimGasParticle& p = gas.particles[i];
        p.position = {static_cast<float>(i % 100), static_cast<float>(i / 100), 0.0f};
        p.velocity = {1.0f, 0.5f, 2.0f};
        p.size = 4.0f;
        p.life = 1.0f;
        p.decay = 1e-6f;
    }
}

void MovePoints(std::vector<Vector3>& pos, const std::vector<Vector3>& vel)
{
    for (uint32_t i = 0; i < N; ++i) {
        pos[i].x += vel[i].x * 0.016f;
        pos[i].y += vel[i].y * 0.016f;
        pos[i].z += vel[i].z * 0.016f;
    }
    benchmark::DoNotOptimize(pos.data());
    benchmark::ClobberMemory();
}

void BM_GasUpdateAndDraw(benchmark::State& state)
{
    SimEmitterGas gas;
    FillGas(gas);
    for (auto _ : state) {
        gas.Update(0.016f);
        benchmark::DoNotOptimize(gas.Draw(0));
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_GasUpdateAndDraw);

void BM_PlainPointLoop(benchmark::State& state)
{
    std::vector<Vector3> pos(N), vel(N, Vector3{1.0f, 0.5f, 2.0f});
    for (uint32_t i = 0; i < N; ++i) pos[i] = {static_cast<float>(i % 100), static_cast<float>(i / 100), 0.0f};
    for (auto _ : state) MovePoints(pos, vel);
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_PlainPointLoop);

// Both in every iteration: the particle frame's time over the plain loop's
// (the aim is no more than 3).
void BM_GasToPlainRatio(benchmark::State& state)
{
    SimEmitterGas gas;
    FillGas(gas);
    std::vector<Vector3> pos(N), vel(N, Vector3{1.0f, 0.5f, 2.0f});
    double plain = 0, particles = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        MovePoints(pos, vel);
        const auto t1 = std::chrono::steady_clock::now();
        gas.Update(0.016f);
        benchmark::DoNotOptimize(gas.Draw(0));
        const auto t2 = std::chrono::steady_clock::now();
        plain += std::chrono::duration<double>(t1 - t0).count();
        particles += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = plain > 0 ? particles / plain : 0;
}
BENCHMARK(BM_GasToPlainRatio)->Iterations(200);

}  // namespace
