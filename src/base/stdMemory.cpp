/*
 * Wraps malloc, realloc and free so that each block carries a header in front of the caller's
 * bytes and a guard word right behind them. Allocated blocks are linked into one list and counted
 * in stdMemory_info, and freeing or resizing a block first checks its header and guards. Startup
 * empties the list and zeroes the counters, so it has to run before the first allocation.
 */
#include "base/stdMemory.h"

#include <cstdlib>
#include <cstring>

#include "base/stdDebug.h"

StdMemoryInfo stdMemory_info;
int stdMemory_bStartup = 0;

namespace {

// The header is padded so the caller's bytes stay 16-byte aligned.
constexpr size_t HEADER_SIZE = (sizeof(StdMemoryHeader) + 15) & ~size_t(15);

StdMemoryHeader g_sentinel;  // head of the list of live blocks

StdMemoryHeader* HeaderOf(const void* p)
{
    return reinterpret_cast<StdMemoryHeader*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(p)) - HEADER_SIZE);
}
uint8_t* DataOf(StdMemoryHeader* h) { return reinterpret_cast<uint8_t*>(h) + HEADER_SIZE; }

void WriteBackGuard(StdMemoryHeader* h)
{
    const uint32_t g = STDMEMORY_GUARD;
    // Copied bytewise because the guard follows the data without padding: with size 5 it starts at
    // data offset 5, which is unaligned for a uint32_t.
    std::memcpy(DataOf(h) + h->size, &g, sizeof g);
}

uint32_t ReadBackGuard(const StdMemoryHeader* h)
{
    uint32_t g;
    std::memcpy(&g, DataOf(const_cast<StdMemoryHeader*>(h)) + h->size, sizeof g);
    return g;
}

void Link(StdMemoryHeader* h)
{
    h->pPrev = &g_sentinel;
    h->pNext = g_sentinel.pNext;
    if (h->pNext) h->pNext->pPrev = h;
    g_sentinel.pNext = h;
}

void Unlink(StdMemoryHeader* h)
{
    // For the newest block pPrev is the sentinel, so this also moves the list head.
    if (h->pPrev) h->pPrev->pNext = h->pNext;
    if (h->pNext) h->pNext->pPrev = h->pPrev;
    h->pPrev = h->pNext = nullptr;
}

void Fill(StdMemoryHeader* h, size_t size, const char* file, int line)
{
    // Taken before Add counts this block, so the first allocation records 0.
    h->liveBlocksAtAlloc = stdMemory_info.liveBlocks;
    h->serial = ++stdMemory_info.serial;
    h->pSelf = h;
    h->size = size;
    // Only the pointer is kept, so the file string must outlive the block.
    h->pFile = file;
    h->line = line;
    h->frontGuard = STDMEMORY_GUARD;
    WriteBackGuard(h);
}

void Add(size_t size)
{
    stdMemory_info.bytesInUse += size;
    stdMemory_info.liveBlocks++;
    if (stdMemory_info.bytesInUse > stdMemory_info.peakBytes) stdMemory_info.peakBytes = stdMemory_info.bytesInUse;
}

}  // namespace

int stdMemory_Startup()
{
    if (stdMemory_bStartup) return 0;
    stdMemory_info = StdMemoryInfo{};
    g_sentinel = StdMemoryHeader{};
    stdMemory_bStartup = 1;
    return 1;
}

void stdMemory_Shutdown()
{
    // Walks the live blocks; nothing is reported.
    uint32_t live = 0;
    for (StdMemoryHeader* h = g_sentinel.pNext; h; h = h->pNext) ++live;
    (void)live;
    stdMemory_bStartup = 0;
}

void* stdMemory_Alloc(size_t size, const char* file, int line)
{
    // Without this the sum passed to malloc could wrap round to a small block.
    if (size > SIZE_MAX - HEADER_SIZE - sizeof(uint32_t)) return nullptr;
    StdMemoryHeader* h = static_cast<StdMemoryHeader*>(std::malloc(HEADER_SIZE + size + sizeof(uint32_t)));
    if (!h) return nullptr;
    Fill(h, size, file, line);
    std::memset(DataOf(h), 0xCC, size);
    Add(size);
    Link(h);
    return DataOf(h);
}

bool stdMemory_CheckBlock(const void* p)
{
    if (!p) return false;
    const StdMemoryHeader* h = HeaderOf(p);
    // The header is tested first because the back guard is located through h->size.
    return h->pSelf == h && h->frontGuard == STDMEMORY_GUARD && ReadBackGuard(h) == STDMEMORY_GUARD;
}

const StdMemoryHeader* stdMemory_GetHeader(const void* p) { return p ? HeaderOf(p) : nullptr; }

void stdMemory_Free(void* p)
{
    if (!p) return;
    StdMemoryHeader* h = HeaderOf(p);
    // A block that was overrun or is not ours is left alone rather than
    // corrupting the list further.
    if (!STD_ASSERT(stdMemory_CheckBlock(p))) return;
    std::memset(p, 0xDD, h->size);
    Unlink(h);
    stdMemory_info.bytesInUse -= h->size;
    stdMemory_info.liveBlocks--;
    h->pSelf = nullptr;
    std::free(h);
}

void* stdMemory_Realloc(void* p, size_t size, const char* file, int line)
{
    if (!p) return stdMemory_Alloc(size, file, line);
    if (size == 0) {
        stdMemory_Free(p);
        return nullptr;
    }
    if (!STD_ASSERT(stdMemory_CheckBlock(p))) return nullptr;
    if (size > SIZE_MAX - HEADER_SIZE - sizeof(uint32_t)) return nullptr;
    StdMemoryHeader* h = HeaderOf(p);
    size_t oldSize = h->size;
    // Unlinked first because realloc may move the block, leaving its neighbours pointing at freed
    // memory.
    Unlink(h);
    StdMemoryHeader* n = static_cast<StdMemoryHeader*>(std::realloc(h, HEADER_SIZE + size + sizeof(uint32_t)));
    if (!n) {
        Link(h);  // the old block stays valid
        return nullptr;
    }
    // Growing 100 bytes to 150 takes off 100 here, fills bytes 100 to 149 with 0xCC, then adds
    // 150. On failure the counters were never touched.
    stdMemory_info.bytesInUse -= oldSize;
    stdMemory_info.liveBlocks--;
    Fill(n, size, file, line);
    if (size > oldSize) std::memset(DataOf(n) + oldSize, 0xCC, size - oldSize);
    Add(size);
    Link(n);
    return DataOf(n);
}
