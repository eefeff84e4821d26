// Reading every member of a 100 MB archive through stdFile, against a plain
// sequential read() of the same file, which is the baseline. The ratio
// counter is the archive read's speed as a fraction of the plain read's.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/stdBytes.h"
#include "base/stdFile.h"
#include "benchPlainRead.h"
#include "benchRatio.h"

namespace {

const int MEMBERS = 400;
const size_t MEMBER_SIZE = 256 * 1024;  // 400 x 256 KB = 100 MB
const size_t CHUNK = 64 * 1024;

std::string NewFolder()
{
    char templ[] = "/tmp/corvane-bench-XXXXXX";
    if (!mkdtemp(templ)) std::abort();
    return templ;
}

// An installed data tree is old: the folder is dated back an hour so the
// file layer trusts its cached listing, as it does for real data.
void DateBackAnHour(const std::string& folder)
{
    timespec old[2];
    clock_gettime(CLOCK_REALTIME, &old[0]);
    old[0].tv_sec -= 3600;
    old[1] = old[0];
    utimensat(AT_FDCWD, folder.c_str(), old, 0);
}

struct Archive {
    std::string folder;
    std::string path;
    std::vector<std::string> names;

    Archive()
    {
        folder = NewFolder();
        path = folder + "/big.kob";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) std::abort();
        // Stored members written as they go; the central directory at the end.
        StdByteWriter dir;
        std::vector<uint8_t> data(MEMBER_SIZE);
        uint32_t offset = 0;
        for (int i = 0; i < MEMBERS; ++i) {
            std::string name = "data/chunk" + std::to_string(i) + ".bin";
            names.push_back("Data\\Chunk" + std::to_string(i) + ".bin");
            for (size_t b = 0; b < data.size(); ++b) data[b] = static_cast<uint8_t>(b * 31 + i);
            StdByteWriter h;
            h.U32(0x04034b50);
            h.U16(10); h.U16(0); h.U16(0); h.U16(0); h.U16(0x21);
            h.U32(0);
            h.U32(MEMBER_SIZE); h.U32(MEMBER_SIZE);
            h.U16(static_cast<uint16_t>(name.size())); h.U16(0);
            h.Bytes(name.data(), name.size());
            std::fwrite(h.Data().data(), 1, h.Size(), f);
            std::fwrite(data.data(), 1, data.size(), f);
            dir.U32(0x02014b50);
            dir.U16(0x031E); dir.U16(10); dir.U16(0); dir.U16(0); dir.U16(0); dir.U16(0x21);
            dir.U32(0);
            dir.U32(MEMBER_SIZE); dir.U32(MEMBER_SIZE);
            dir.U16(static_cast<uint16_t>(name.size())); dir.U16(0); dir.U16(0);
            dir.U16(0); dir.U16(0); dir.U32(0);
            dir.U32(offset);
            dir.Bytes(name.data(), name.size());
            offset += static_cast<uint32_t>(h.Size() + data.size());
        }
        dir.U32(0x06054b50);
        dir.U16(0); dir.U16(0);
        dir.U16(MEMBERS); dir.U16(MEMBERS);
        dir.U32(static_cast<uint32_t>(dir.Size() - 12));
        dir.U32(offset);
        dir.U16(0);
        std::fwrite(dir.Data().data(), 1, dir.Size(), f);
        std::fclose(f);
        DateBackAnHour(folder);
    }
    ~Archive()
    {
        std::remove(path.c_str());
        rmdir(folder.c_str());
    }
};

// The file layer started with one folder as its root, and shut down again
// at the end of the benchmark: the archive is written once, but held by the
// layer only while one of these benchmarks runs, so the benchmarks after
// them do not look for their files in it (a level's missing materials,
// searched for in an archive of 400 members, slowed every later level load
// by a fifth).
struct MountedRoot {
    MountedRoot(const std::string& folder, uint32_t archives)
    {
        stdFile_Startup();
        stdFile_SetRoot(1, folder.c_str(), 1);
        if (stdFile_aRoots[1].numArchives != archives) std::abort();
    }
    ~MountedRoot() { stdFile_Shutdown(); }
    MountedRoot(const MountedRoot&) = delete;
    MountedRoot& operator=(const MountedRoot&) = delete;
};

const Archive& TheArchive()
{
    static Archive a;
    return a;
}

size_t PlainRead(const std::string& path, std::vector<uint8_t>& buf)
{
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    size_t total = 0;
    ssize_t n;
    while ((n = read(fd, buf.data(), buf.size())) > 0) total += static_cast<size_t>(n);
    close(fd);
    return total;
}

size_t MemberRead(const Archive& a, std::vector<uint8_t>& buf)
{
    size_t total = 0;
    for (const std::string& name : a.names) {
        StdFileHandle h = stdFile_OpenPath(name.c_str(), "rb");
        if (!h) std::abort();
        size_t n;
        while ((n = stdFile_Read(buf.data(), 1, buf.size(), h)) > 0) total += n;
        stdFile_Close(h);
    }
    return total;
}

void BM_PlainSequentialRead(benchmark::State& state)
{
    const Archive& a = TheArchive();
    const MountedRoot mounted(a.folder, 1);
    std::vector<uint8_t> buf(CHUNK);
    size_t bytes = 0;
    for (auto _ : state) bytes += PlainRead(a.path, buf);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_PlainSequentialRead)->Unit(benchmark::kMillisecond);

void BM_StdFileEveryMember(benchmark::State& state)
{
    const Archive& a = TheArchive();
    const MountedRoot mounted(a.folder, 1);
    std::vector<uint8_t> buf(CHUNK);
    size_t bytes = 0;
    for (auto _ : state) bytes += MemberRead(a, buf);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_StdFileEveryMember)->Unit(benchmark::kMillisecond);

// Both reads in every iteration, so the ratio compares like with like.
void BM_StdFileToPlainRatio(benchmark::State& state)
{
    const Archive& a = TheArchive();
    const MountedRoot mounted(a.folder, 1);
    std::vector<uint8_t> buf(CHUNK);
    double plain = 0, members = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(PlainRead(a.path, buf));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(MemberRead(a, buf));
        auto t2 = std::chrono::steady_clock::now();
        plain += std::chrono::duration<double>(t1 - t0).count();
        members += std::chrono::duration<double>(t2 - t1).count();
    }
    // Speed of the member reads over the plain read's (goal: at least 0.8).
    state.counters["ratio"] = members > 0 ? plain / members : 0;
}
BENCHMARK(BM_StdFileToPlainRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

namespace {
// The cost of finding and opening the members alone.
void BM_StdFileOpenEveryMember(benchmark::State& state)
{
    const Archive& a = TheArchive();
    const MountedRoot mounted(a.folder, 1);
    for (auto _ : state) {
        for (const std::string& name : a.names) {
            StdFileHandle h = stdFile_OpenPath(name.c_str(), "rb");
            if (!h) std::abort();
            stdFile_Close(h);
        }
    }
}
BENCHMARK(BM_StdFileOpenEveryMember)->Unit(benchmark::kMillisecond);
}  // namespace

namespace {
// A whole loose file of a large level's size read through the file layer
// into a vector of its own, as a level, a text or a save is read, against a
// plain read() of it in 64 KB pieces into a vector kept from the last time.
void BM_StdFileLoadFileOverReadRatio(benchmark::State& state)
{
    const std::string folder = NewFolder(), path = folder + "/large.kil";
    std::vector<uint8_t> data(5'800'000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size()) std::abort();
    std::fclose(f);
    DateBackAnHour(folder);
    bool whole = true;
    {
        // The layer is shut down before the folder is removed.
        const MountedRoot mounted(folder, 0);
        std::vector<uint8_t> plain;
        benchRatio_Run(
            state, "load_file_over_read",
            [&] {
                std::vector<uint8_t> bytes;
                whole = stdFile_LoadFile("large.kil", 0, bytes) && bytes.size() == data.size() && whole;
                benchmark::DoNotOptimize(bytes.data());
            },
            [&] {
                whole = benchPlainRead_All(path, plain) && whole;
                benchmark::DoNotOptimize(plain.data());
            });
    }
    std::remove(path.c_str());
    rmdir(folder.c_str());
    if (!whole) state.SkipWithError("the file did not read whole");
}
BENCHMARK(BM_StdFileLoadFileOverReadRatio)->Unit(benchmark::kMillisecond);
}  // namespace
