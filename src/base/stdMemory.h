#pragma once
// A tracked heap: every block carries a header and guard words, new bytes
// are 0xCC and freed bytes 0xDD, and the module keeps totals and a list of
// live blocks. The game itself allocates from the general heap.

#include <cstddef>
#include <cstdint>

constexpr uint32_t STDMEMORY_GUARD = 0x12345678;

struct StdMemoryHeader {
    uint32_t liveBlocksAtAlloc;
    uint32_t serial;
    StdMemoryHeader* pSelf;
    size_t size;
    const char* pFile;
    int line;
    StdMemoryHeader* pPrev;
    StdMemoryHeader* pNext;
    uint32_t frontGuard;
};

struct StdMemoryInfo {
    size_t bytesInUse;
    size_t peakBytes;
    uint32_t liveBlocks;
    uint32_t serial;
};

extern StdMemoryInfo stdMemory_info;
extern int stdMemory_bStartup;

int stdMemory_Startup();   // 0 when already started
void stdMemory_Shutdown();
void* stdMemory_Alloc(size_t size, const char* file, int line);
void stdMemory_Free(void* p);
void* stdMemory_Realloc(void* p, size_t size, const char* file, int line);
// The header of a live block (for the debugger and tests).
const StdMemoryHeader* stdMemory_GetHeader(const void* p);
// Both guards of a live block are intact.
bool stdMemory_CheckBlock(const void* p);

// Asks for the cache lines of [from, to) ahead of writing them. Records
// written one after another into memory out of the cache would otherwise wait
// for each line in turn: an arena that hands out memory in order asks a few
// kilobytes ahead of what it has handed out.
constexpr size_t STDMEMORY_WRITE_AHEAD = 4096;
inline void stdMemory_PrefetchToWrite(const void* from, const void* to)
{
    for (const char* p = static_cast<const char*>(from); p < static_cast<const char*>(to); p += 64)
        __builtin_prefetch(p, 1, 3);
}
