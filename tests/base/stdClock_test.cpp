/*
 * Drives StdClock with a scripted millisecond counter in place of the platform's, so that each
 * tick has a known gap. Start takes a first reading; Tick waits for a new one and turns the gap
 * into steps for a real and a game channel, each with its own scale, pause flag, time and frame
 * count. The fixture installs the counter and takes it out again, and its helpers rewrite the
 * shared script before the Start or Tick they call. The later tests save the clock as a fixed-size
 * record, in memory and through a file.
 */
#include "base/stdClock.h"

#include "base/stdFile.h"
#include "platform/platTime.h"
#include "support/tempDataTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

namespace {

// A scripted millisecond counter: each read takes the next value; the last
// one repeats.
std::deque<uint32_t> g_readings;
int g_reads = 0;

uint32_t ScriptedCounter()
{
    ++g_reads;
    // front() needs a reading to be there, so a script must hold at least one value.
    uint32_t v = g_readings.front();
    if (g_readings.size() > 1) g_readings.pop_front();
    return v;
}

class StdClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_readings = {0};
        g_reads = 0;
        platTime_SetSource(ScriptedCounter);
    }
    void TearDown() override { platTime_SetSource(nullptr); }

    // Starts a clock at t0.
    StdClock StartedAt(uint32_t t0)
    {
        g_readings = {t0};
        StdClock c;
        c.Start();
        return c;
    }
    // t must differ from c.lastTime: Tick rereads until the counter moves, and a script of one
    // value repeats it without end.
    void TickAt(StdClock& c, uint32_t t)
    {
        g_readings = {t};
        c.Tick();
    }
};

}  // namespace

TEST_F(StdClockTest, FreshAndStartedStates)
{
    StdClock fresh;
    EXPECT_EQ(fresh.bStarted, 0u);
    EXPECT_FLOAT_EQ(fresh.realRate, 0.1f);
    EXPECT_FLOAT_EQ(fresh.gameRate, 0.1f);
    EXPECT_FLOAT_EQ(fresh.gameScale, 1.0f);

    StdClock c = StartedAt(500);
    c.gameScale = 3.0f;
    c.gamePaused = 1;
    // The last reading, 500, still repeats, so this second Start keeps lastTime and puts the scale
    // and the pause flag back.
    c.Start();
    EXPECT_EQ(c.bStarted, 1u);
    EXPECT_EQ(c.lastTime, 500u);
    EXPECT_FLOAT_EQ(c.gameScale, 1.0f);
    EXPECT_EQ(c.gamePaused, 0);
}

// The step of one channel for a scale and a gap between ticks.
TEST_F(StdClockTest, ScaledStepIsClampedToOneSecondAndOneMillisecond)
{
    struct Case {
        float scale;
        uint32_t gap;
        uint32_t delta;
    } cases[] = {
        {1.0f, 16, 16},
        {1.0f, 5000, 1000},  // a 5-second stall
        {0.0f, 10, 1},       // scale 0 still moves time on
        {0.5f, 10, 5},
        {0.5f, 1, 1},        // 0.5 truncated, clamped up
        {2.0f, 700, 1000},
        {1e30f, 3, 1000},    // far beyond the integer range
        {std::numeric_limits<float>::infinity(), 3, 1000},
        {1.0f, 0xFFFFFFF0u, 1000},
    };
    for (const Case& k : cases) {
        StdClock c = StartedAt(1000);
        // Set after StartedAt, since Start puts the scale back to 1.
        c.gameScale = k.scale;
        // For the last gap the sum wraps to 984, and the unsigned 984 - 1000 gives 0xFFFFFFF0
        // back.
        TickAt(c, 1000 + k.gap);
        EXPECT_EQ(c.elapsed, k.gap);
        EXPECT_EQ(c.gameDelta, k.delta) << "scale " << k.scale << " gap " << k.gap;
        EXPECT_EQ(c.gameTime, k.delta);
        EXPECT_FLOAT_EQ(c.gameDeltaSec, k.delta * 0.001f);
        EXPECT_FLOAT_EQ(c.gameRate, 1.0f / (k.delta * 0.001f));
        // The real scale stays 1, so the real channel shows the gap itself up to 1000: a gap of
        // 700 stays 700 while the game step is doubled and cut.
        EXPECT_EQ(c.realDelta, k.gap < 1000 ? k.gap : 1000u);
    }
}

TEST_F(StdClockTest, CounterWrapIsCrossed)
{
    StdClock c = StartedAt(4294967295u);
    // 2 - 4294967295 in 32-bit unsigned arithmetic is 3.
    TickAt(c, 2);
    EXPECT_EQ(c.elapsed, 3u);
    EXPECT_EQ(c.realTime, 3u);
    EXPECT_EQ(c.lastTime, 2u);
}

TEST_F(StdClockTest, SecondTickInTheSameMillisecondWaitsForTheCounter)
{
    StdClock c = StartedAt(100);
    g_readings = {100, 100, 100, 101};
    // Start has read the counter once already; the count is to cover Tick alone.
    g_reads = 0;
    c.Tick();
    EXPECT_EQ(g_reads, 4);
    EXPECT_EQ(c.elapsed, 1u);
    EXPECT_EQ(c.gameDelta, 1u);
    EXPECT_EQ(c.tickCount, 1u);
}

TEST_F(StdClockTest, PausedGameChannelStandsStillWhileRealTimeRuns)
{
    StdClock c = StartedAt(0);
    TickAt(c, 20);
    c.gamePaused = 1;
    TickAt(c, 50);
    EXPECT_EQ(c.gameTime, 20u);
    EXPECT_EQ(c.gameDelta, 0u);
    EXPECT_EQ(c.gameDeltaSec, 0.0f);
    // A step of 0 has no reciprocal, so a paused channel gives its rate as 0.
    EXPECT_EQ(c.gameRate, 0.0f);
    EXPECT_EQ(c.gameFrames, 1u);
    EXPECT_EQ(c.realTime, 50u);
    EXPECT_EQ(c.realFrames, 2u);
    c.gamePaused = 0;
    TickAt(c, 60);
    // The tick at 50 moved lastTime on during the pause, so the 10 ms from 50 to 60 are added, not
    // the 40 since the game last ran.
    EXPECT_EQ(c.gameTime, 30u);
}

TEST_F(StdClockTest, ScaleSettersRefuseNonPositiveValues)
{
    StdClock c;
    EXPECT_FLOAT_EQ(c.SetGameScale(2.5f), 1.0f);
    // A setter returns the scale it replaces: 2.5 here, while -1 is stored as 0.
    EXPECT_FLOAT_EQ(c.SetGameScale(-1.0f), 2.5f);
    EXPECT_EQ(c.gameScale, 0.0f);
    c.SetGameScale(std::nanf(""));
    EXPECT_EQ(c.gameScale, 0.0f);
    EXPECT_FLOAT_EQ(c.SetRealScale(0.25f), 1.0f);
    EXPECT_FLOAT_EQ(c.realScale, 0.25f);
}

TEST_F(StdClockTest, ResetClearsOneChannelAndKeepsScaleAndPause)
{
    StdClock c = StartedAt(0);
    TickAt(c, 40);
    c.gameScale = 2.0f;
    c.gamePaused = 1;
    c.ResetGame();
    EXPECT_EQ(c.gameTime, 0u);
    EXPECT_EQ(c.gameFrames, 0u);
    EXPECT_FLOAT_EQ(c.gameRate, 0.1f);
    EXPECT_FLOAT_EQ(c.gameScale, 2.0f);
    EXPECT_EQ(c.gamePaused, 1);
    EXPECT_EQ(c.realTime, 40u);
}

TEST_F(StdClockTest, HoursMinutesSeconds)
{
    StdClock c;
    c.gameTime = 3723004;
    uint32_t h, m, s, ms;
    c.GetGameHMS(&h, &m, &s, &ms);
    EXPECT_EQ(h, 1u);
    EXPECT_EQ(m, 2u);
    EXPECT_EQ(s, 3u);
    EXPECT_EQ(ms, 4u);
    c.realTime = 0xFFFFFFFFu;
    // 4294967295 ms less 1193 hours leaves 167295 ms, which is 2 minutes, 47 seconds and 295 ms.
    c.GetRealHMS(&h, &m, &s, &ms);
    EXPECT_EQ(h, 1193u);
    EXPECT_EQ(m, 2u);
    EXPECT_EQ(s, 47u);
    EXPECT_EQ(ms, 295u);
}

TEST_F(StdClockTest, SavedRecordRoundTripsAndKeepsTheFrameCounts)
{
    StdClock a = StartedAt(10);
    TickAt(a, 26);
    a.SetGameScale(0.5f);
    TickAt(a, 46);
    a.gamePaused = 1;
    a.realPaused = -2;
    uint8_t rec[STDCLOCK_RECORD_SIZE];
    a.WriteRecord(rec);

    // Fixed places: lastTime third, gameScale seventeenth, little-endian.
    EXPECT_EQ(rec[8], 46);
    EXPECT_EQ(rec[9], 0);
    float scale;
    std::memcpy(&scale, rec + 64, 4);
    EXPECT_EQ(scale, 0.5f);
    EXPECT_EQ(rec[68], 1);
    EXPECT_EQ(rec[40], 0xFE);

    StdClock b;
    // The clock a has counted two frames on each channel. The counts set here stay, and the two
    // records still compare equal, so frame counts are not part of a record.
    b.realFrames = 77;
    b.gameFrames = 88;
    ASSERT_EQ(b.ReadRecord(rec, sizeof rec), 1);
    uint8_t again[STDCLOCK_RECORD_SIZE];
    b.WriteRecord(again);
    EXPECT_EQ(std::memcmp(rec, again, sizeof rec), 0);
    EXPECT_EQ(b.realFrames, 77u);
    EXPECT_EQ(b.gameFrames, 88u);
    EXPECT_EQ(b.gameTime, a.gameTime);
    EXPECT_EQ(b.realPaused, -2);

    // A restored lastTime from long ago advances time by one clamped step.
    b.gamePaused = 0;
    TickAt(b, 46 + 600000);
    EXPECT_EQ(b.realTime, a.realTime + 1000);
}

TEST_F(StdClockTest, BadSavedRecordsAreRefusedOrTamed)
{
    StdClock c;
    uint8_t rec[STDCLOCK_RECORD_SIZE] = {};
    EXPECT_EQ(c.ReadRecord(rec, sizeof rec - 1), 0);
    EXPECT_EQ(c.ReadRecord(nullptr, sizeof rec), 0);
    EXPECT_FLOAT_EQ(c.gameScale, 1.0f);  // untouched

    // A NaN or negative scale in a file is stored as 0 and still steps by 1 ms.
    float nan = std::nanf("");
    float neg = -4.0f;
    // Offset 64 is gameScale and offset 36 is realScale.
    std::memcpy(rec + 64, &nan, 4);
    std::memcpy(rec + 36, &neg, 4);
    ASSERT_EQ(c.ReadRecord(rec, sizeof rec), 1);
    EXPECT_EQ(c.gameScale, 0.0f);
    EXPECT_EQ(c.realScale, 0.0f);
    // The record's zeros put lastTime at 0, so the gap is 10; scaled by 0 it becomes 0 and is
    // clamped up to 1.
    TickAt(c, 10);
    EXPECT_EQ(c.gameDelta, 1u);
    EXPECT_EQ(c.realDelta, 1u);
}

TEST_F(StdClockTest, SavedRecordGoesThroughAFile)
{
    TempDataTree tree;
    ASSERT_TRUE(tree.Enter());
    stdFile_Startup();
    StdClock a = StartedAt(0);
    TickAt(a, 123);
    StdFileHandle h = stdFile_Open("clock.bin", "wb", FILE_CATEGORY_MISC);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(a.Write(h), 1);
    stdFile_Close(h);
    EXPECT_EQ(tree.Read("clock.bin").size(), STDCLOCK_RECORD_SIZE);

    StdClock b;
    h = stdFile_Open("clock.bin", "rb", FILE_CATEGORY_MISC);
    EXPECT_EQ(b.Read(h), 1);
    stdFile_Close(h);
    EXPECT_EQ(b.realTime, 123u);
    EXPECT_EQ(b.lastTime, 123u);

    std::vector<uint8_t> bytes = tree.Read("clock.bin");
    // Cut short of a whole record: Read must refuse it and leave the clock's time at 0.
    bytes.resize(70);
    tree.Write("short.bin", bytes);
    StdClock c;
    h = stdFile_Open("short.bin", "rb", FILE_CATEGORY_MISC);
    EXPECT_EQ(c.Read(h), 0);
    stdFile_Close(h);
    EXPECT_EQ(c.realTime, 0u);
    stdFile_Shutdown();
}
