/*
 * Hands what StdByteWriter appended to StdByteReader, which must take the fields in the same order
 * and widths, and then reads past the end to see how a failure shows.
 */
#include <gtest/gtest.h>

#include "base/stdBytes.h"

TEST(StdBytes, RoundTripsLittleEndianFields)
{
    StdByteWriter w;
    w.U8(0xAB);
    w.U16(0x1234);
    w.U32(0xDEADBEEF);
    w.I32(-5);
    w.F32(1.5f);
    w.FixedString("name", 8);
    ASSERT_EQ(w.Size(), 1u + 2 + 4 + 4 + 4 + 8);
    EXPECT_EQ(w.Data()[1], 0x34);

    StdByteReader r(w.Data());
    EXPECT_EQ(r.U8(), 0xAB);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_EQ(r.U32(), 0xDEADBEEFu);
    EXPECT_EQ(r.I32(), -5);
    EXPECT_EQ(r.F32(), 1.5f);
    char name[32];
    EXPECT_TRUE(r.FixedString(name, sizeof name, 8));
    EXPECT_STREQ(name, "name");
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Left(), 0u);
}

TEST(StdBytes, OverrunIsStickyAndReadsZero)
{
    const uint8_t three[3] = {1, 2, 3};
    StdByteReader r(three, sizeof three);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_TRUE(r.Overrun());
    // One byte would fit in the three, but the failed U32 left the reader overrun, so this read
    // gives 0 too.
    EXPECT_EQ(r.U8(), 0u);
    EXPECT_TRUE(r.Overrun());
}

TEST(StdBytes, CanHoldRefusesCountsBeyondTheData)
{
    std::vector<uint8_t> data(100);
    StdByteReader r(data);
    EXPECT_TRUE(r.CanHold(10, 10));
    EXPECT_FALSE(r.CanHold(11, 10));
    EXPECT_FALSE(r.CanHold(0xFFFFFFFFull, 0x10000));
    r.Skip(95);
    // Skip leaves 5 of the 100 bytes, and the count is held against what is left: one item of 5
    // fits, two would need 10.
    EXPECT_TRUE(r.CanHold(1, 5));
    EXPECT_FALSE(r.CanHold(2, 5));
}

TEST(StdBytes, FixedStringCutsAndTerminates)
{
    StdByteWriter w;
    w.FixedString("abcdefghij", 4);
    EXPECT_EQ(w.Size(), 4u);
    StdByteReader r(w.Data());
    char out[3];
    // The field was cut to "abcd"; out has room for two of its characters and the terminator.
    r.FixedString(out, sizeof out, 4);
    EXPECT_STREQ(out, "ab");
}
