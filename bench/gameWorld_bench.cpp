// Level load time against a plain read of the same file: the sample tree's
// first level, read with read() and loaded into a world.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "Game/Gamelib/gameWorld.h"
#include "benchSampleTree.h"

namespace {

std::string SampleLevel() { return benchSampleTree_Path("Levels/level01.kil"); }

bool ReadAll(const std::string& path, std::vector<uint8_t>& out)
{
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    out.clear();
    uint8_t buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    close(fd);
    return n == 0;
}

void BM_PlainRead(benchmark::State& state)
{
    std::string path = SampleLevel();
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        if (!ReadAll(path, bytes)) {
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
        if (!ReadAll(path, bytes)) {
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

}  // namespace
