/*
 * Small helpers for finding files, checksums, waiting and counting bits. The path search builds
 * each candidate with stdPath_Join and tests it by opening and closing it; nothing is kept between
 * calls.
 */
#include "base/stdUtil.h"

#include <cstring>

#include "base/stdPath.h"
#include "base/stdString.h"
#include "platform/platFile.h"
#include "platform/platTime.h"

int stdUtil_FileExists(const char* path)
{
    PlatFile* f = path ? platFile_Open(path, "r") : nullptr;
    if (!f) return 0;
    platFile_Close(f);
    return 1;
}

// Earlier folders win. An empty element, as in "a;;b", tries the bare name, while a closing ";"
// adds no further try. A candidate that had to be cut is never opened.
int stdUtil_FindInPathList(char* out, size_t outSize, const char* fileName, const char* list)
{
    if (!fileName || !list) return 0;
    const char* p = list;
    while (*p) {
        while (*p == ' ' || *p == '\t') ++p;
        const char* end = std::strchr(p, ';');
        size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        char folder[128];
        if (len > sizeof folder - 1) len = sizeof folder - 1;
        std::memcpy(folder, p, len);
        folder[len] = 0;
        char candidate[260];
        if (stdPath_Join(candidate, sizeof candidate, folder, fileName) && stdUtil_FileExists(candidate)) {
            if (out && outSize) stdString_Copy(out, outSize, candidate);
            return 1;
        }
        if (!end) break;
        p = end + 1;
    }
    return 0;
}

// Passing one call's result as the next seed continues the sum across pieces of data.
uint32_t stdUtil_Checksum(const void* bytes, size_t count, uint32_t seed)
{
    const uint8_t* b = static_cast<const uint8_t*>(bytes);
    uint32_t v = seed;
    for (size_t i = 0; i < count; ++i) v = ((v << 1) | (v >> 31)) ^ b[i];
    return v;
}

void stdUtil_Wait(uint32_t milliseconds)
{
    const uint32_t start = platTime_GetMilliseconds();
    // Unsigned differences keep the wait right across the counter's wrap.
    while (platTime_GetMilliseconds() - start < milliseconds) {
    }
}

int stdUtil_CountBits(uint32_t value)
{
    int n = 0;
    // Each step clears the lowest set bit: 12 becomes 8, then 0, giving 2.
    for (; value; value &= value - 1) ++n;
    return n;
}
