#include <gtest/gtest.h>

#include <string>

#include "base/stdDebug.h"
#include "base/stdUtil.h"
#include "platform/platTime.h"
#include "support/tempDataTree.h"

namespace {
uint32_t g_now = 0;
uint32_t g_calls = 0;
// Starts just before the counter wraps and moves 3 ms per read.
uint32_t SteppingClock()
{
    ++g_calls;
    return g_now += 3;
}
}  // namespace

TEST(StdUtil, ChecksumBitsAndWait)
{
    const uint8_t b[] = {0x01, 0x80};
    // seed 0x80000000: rotl -> 1, ^1 -> 0; rotl -> 0, ^0x80 -> 0x80
    EXPECT_EQ(stdUtil_Checksum(b, 2, 0x80000000u), 0x80u);
    EXPECT_EQ(stdUtil_Checksum(b, 0, 7u), 7u);
    EXPECT_EQ(stdUtil_CountBits(0), 0);
    EXPECT_EQ(stdUtil_CountBits(0xF0F0000Fu), 12);

    g_now = 0xFFFFFFF0u;
    g_calls = 0;
    platTime_SetSource(SteppingClock);
    stdUtil_Wait(30);
    platTime_SetSource(nullptr);
    EXPECT_EQ(g_calls, 11u);  // a start and ten steps of 3 ms, across the wrap
}

TEST(StdUtil, FindInPathList)
{
    TempDataTree tree;
    tree.WriteText("second/drv.dll", "x");
    std::string list = "  " + tree.Abs("first") + ";  " + tree.Abs("second") + "\\";
    char out[260];
    ASSERT_EQ(stdUtil_FindInPathList(out, sizeof out, "DRV.dll", list.c_str()), 1);
    EXPECT_EQ(std::string(out), tree.Abs("second") + "\\DRV.dll");
    EXPECT_EQ(stdUtil_FindInPathList(out, sizeof out, "none.dll", list.c_str()), 0);
    EXPECT_EQ(stdUtil_FileExists(tree.Abs("second/drv.dll").c_str()), 1);
    EXPECT_EQ(stdUtil_FileExists(tree.Abs("second").c_str()), 0);
}
