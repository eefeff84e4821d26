// The platform clock: the hour's milliseconds of local time, and a test's
// counter in place of both clocks.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <ctime>

#include "platform/platTime.h"

namespace {

uint32_t g_counter = 0;
uint32_t Counter() { return g_counter; }

}  // namespace

// Local time's place within its hour, read next to the system's own clock; a
// second's slack covers a read that falls across a second's change.
TEST(PlatTime, TheHourMillisecondsFollowLocalTime)
{
    timeval tv{};
    gettimeofday(&tv, nullptr);
    const time_t secs = tv.tv_sec;
    tm lt{};
    ASSERT_NE(localtime_r(&secs, &lt), nullptr);
    const long expected = 1000L * (lt.tm_min * 60 + lt.tm_sec) + tv.tv_usec / 1000;
    const long got = static_cast<long>(platTime_GetHourMilliseconds());
    EXPECT_LT(got, 3600000L);
    long diff = got - expected;
    if (diff < -1800000L) diff += 3600000L;  // the hour turned between the two reads
    EXPECT_GE(diff, 0L);
    EXPECT_LE(diff, 1000L);
}

// A test's counter stands for the hour too: its place within an hour, the
// same in every run.
TEST(PlatTime, ATestCounterGivesTheHourMillisecondsToo)
{
    platTime_SetSource(Counter);
    struct Case {
        uint32_t counter, hourMs;
    } cases[] = {{0, 0}, {3599999, 3599999}, {3600000, 0}, {7 * 3600000u + 1234, 1234}, {0xFFFFFFFFu, 167295}};
    for (const Case& c : cases) {
        g_counter = c.counter;
        EXPECT_EQ(platTime_GetMilliseconds(), c.counter);
        EXPECT_EQ(platTime_GetHourMilliseconds(), c.hourMs) << c.counter;
    }
    platTime_SetSource(nullptr);
    EXPECT_LT(platTime_GetHourMilliseconds(), 3600000u);
}
