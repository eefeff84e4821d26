#pragma once
// A fast path and its baseline timed in the same iteration, so a loaded
// machine slows both alike; the counter is the fast path's time over the
// baseline's (below 1 means the fast path is faster). tidy runs after each
// pair, untimed, to undo what the fast path made.
#include <benchmark/benchmark.h>

#include <chrono>

template <typename Fast, typename Base, typename Tidy = void (*)()>
void benchRatio_Run(benchmark::State& state, const char* counter, Fast fast, Base base, Tidy tidy = [] {})
{
    using Clock = std::chrono::steady_clock;
    Clock::duration tBase{}, tFast{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        base();
        const auto t1 = Clock::now();
        fast();
        const auto t2 = Clock::now();
        tBase += t1 - t0;
        tFast += t2 - t1;
        tidy();
    }
    if (tBase.count() > 0)
        state.counters[counter] = static_cast<double>(tFast.count()) / static_cast<double>(tBase.count());
    if (state.iterations() > 0) {
        const double n = static_cast<double>(state.iterations());
        state.counters["fast_us"] = std::chrono::duration<double, std::micro>(tFast).count() / n;
        state.counters["base_us"] = std::chrono::duration<double, std::micro>(tBase).count() / n;
    }
}
