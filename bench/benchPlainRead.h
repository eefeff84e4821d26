#pragma once
// The plain read the file benchmarks are measured against: read() in 64 KB
// pieces into a vector, which keeps its room from the last time.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

inline bool benchPlainRead_All(const std::string& path, std::vector<uint8_t>& out)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    out.clear();
    uint8_t buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    close(fd);
    return n == 0;
}
