/*
 * Drives the debug heap through its public calls and compares fill bytes, guards and the running
 * totals in stdMemory_info with hand-worked values. Those totals are global, so each test starts
 * the heap itself and shuts it down at the end. A block with a damaged guard stays live until the
 * guard is mended.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/stdDebug.h"
#include "base/stdMemory.h"

TEST(StdMemory, BlocksAreFilledGuardedAndCounted)
{
    // Startup gives 1 only when the heap is down, so one left running is closed first.
    stdMemory_Shutdown();
    ASSERT_EQ(stdMemory_Startup(), 1);
    EXPECT_EQ(stdMemory_Startup(), 0);

    uint8_t* a = static_cast<uint8_t*>(stdMemory_Alloc(10, "a.cpp", 3));
    uint8_t* b = static_cast<uint8_t*>(stdMemory_Alloc(30, "b.cpp", 4));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a[i], 0xCC);
    const StdMemoryHeader* hb = stdMemory_GetHeader(b);
    EXPECT_EQ(hb->size, 30u);
    EXPECT_STREQ(hb->pFile, "b.cpp");
    EXPECT_EQ(hb->serial, 2u);
    EXPECT_EQ(hb->liveBlocksAtAlloc, 1u);
    EXPECT_EQ(stdMemory_info.bytesInUse, 40u);
    EXPECT_EQ(stdMemory_info.liveBlocks, 2u);

    std::memset(a, 1, 10);
    a = static_cast<uint8_t*>(stdMemory_Realloc(a, 100, "a.cpp", 9));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a[9], 1);
    EXPECT_EQ(a[10], 0xCC);
    EXPECT_TRUE(stdMemory_CheckBlock(a));
    // 40 - 10 + 100 = 130. The peak is 130 too, not 140, so the old and new blocks are never
    // counted together.
    EXPECT_EQ(stdMemory_info.bytesInUse, 130u);
    EXPECT_EQ(stdMemory_info.peakBytes, 130u);

    stdMemory_Free(b);
    EXPECT_EQ(stdMemory_Realloc(a, 0, "a.cpp", 10), nullptr);
    EXPECT_EQ(stdMemory_info.bytesInUse, 0u);
    EXPECT_EQ(stdMemory_info.liveBlocks, 0u);
    EXPECT_EQ(stdMemory_info.peakBytes, 130u);
    stdMemory_Free(nullptr);
    stdMemory_Shutdown();
}

TEST(StdMemory, AnOverrunBlockIsReportedAndNotFreed)
{
    stdMemory_Startup();
    stdDebug_nAssertions = 0;
    uint8_t* p = static_cast<uint8_t*>(stdMemory_Alloc(8, __FILE__, __LINE__));
    p[8] = 0;  // one past the end: the back guard
    EXPECT_FALSE(stdMemory_CheckBlock(p));
    stdMemory_Free(p);
    EXPECT_EQ(stdDebug_nAssertions, 1u);
    EXPECT_EQ(stdMemory_info.liveBlocks, 1u);
    p[8] = 0x78;  // mend the guard's first byte to let it go
    stdMemory_Free(p);
    EXPECT_EQ(stdMemory_info.liveBlocks, 0u);
    stdDebug_nAssertions = 0;
    stdMemory_Shutdown();
}
