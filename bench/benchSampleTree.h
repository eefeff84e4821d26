#pragma once
// Where the benchmarks find the sample data tree the build assembles: beside
// the folder of the executable, in gamedata/.
#include <unistd.h>

#include <climits>
#include <string>

inline std::string benchSampleTree_Path(const char* relative)
{
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    exe[n] = 0;
    std::string dir(exe);
    dir.resize(dir.rfind('/'));
    return dir + "/../gamedata/" + relative;
}
