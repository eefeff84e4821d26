/*
 * Renders sound into memory and judges it by its loudness, so no real device is needed. Loopback
 * opens a driver, samples or queues are made on it, and Level pulls frames from it. Playback moves
 * on by the frames pulled, so a status or a queue length changes after a render and not with the
 * passing of time.
 */
#include "platform/platSound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "support/wavWriter.h"

namespace {

// Adds up the absolute values of all samples, two for each frame because the driver is stereo.
// Each call also uses up that much sound, so some tests call it just to move playback on and
// ignore the result.
double Level(PlatSoundDriver* d, uint32_t frames)
{
    std::vector<int16_t> out(frames * 2u);
    EXPECT_EQ(platSound_RenderLoopback(d, out.data(), frames), 1);
    double sum = 0;
    for (int16_t v : out) sum += std::abs(v);
    return sum;
}

// 16-bit output is dithered: silence is a level of a few steps, not 0.
bool Silent(double level, uint32_t frames) { return level < frames * 2.0 * 2.0; }

// Loopback is a switch read when a driver is opened, so it is turned off again at once and later
// drivers open normally. The open can fail, so tests check d before using it.
struct Loopback {
    Loopback()
    {
        platSound_SetLoopback(1);
        d = platSound_OpenDriver(22050, 2, 16);
        platSound_SetLoopback(0);
    }
    ~Loopback() { platSound_CloseDriver(d); }
    PlatSoundDriver* d;
};

TEST(PlatSound, TheNullDeviceOpensAndOnlyLoopbackDriversRender)
{
    PlatSoundDriver* d = platSound_OpenDriver(22050, 2, 16);
    ASSERT_NE(d, nullptr);
    char text[PLATSOUND_DESCRIPTION_LEN];
    platSound_GetDriverDescription(d, text, sizeof text);
    EXPECT_NE(text[0], 0);
    int16_t buf[8];
    // This driver was opened without loopback, so rendering from it is refused with 0.
    EXPECT_EQ(platSound_RenderLoopback(d, buf, 4), 0);
    platSound_CloseDriver(d);
    EXPECT_EQ(platSound_OpenDriver(0, 2, 16), nullptr);
    EXPECT_EQ(platSound_OpenDriver(22050, 3, 16), nullptr);
}

TEST(PlatSound, SamplesRefuseWhatCannotBeDecoded)
{
    Loopback lb;
    ASSERT_NE(lb.d, nullptr);
    PlatSample* s = platSound_AllocateSample(lb.d, 0);
    ASSERT_NE(s, nullptr);
    // A RIFF tag with zeros after it: it starts like a wave file but has nothing to decode. The
    // sample must stay free, as if no file had been set.
    const uint8_t junk[64] = {'R', 'I', 'F', 'F'};
    EXPECT_EQ(platSound_SetSampleFile(s, junk, sizeof junk, 0), 0);
    EXPECT_EQ(platSound_GetSampleStatus(s), PLATSOUND_STATUS_FREE);
    platSound_StartSample(s);  // nothing to start
    EXPECT_TRUE(Silent(Level(lb.d, 512), 512));
    std::vector<uint8_t> wav = wavWriter_Build(WavWriterFormat{}, wavWriter_Constant(1000, 1, 9000));
    ASSERT_EQ(platSound_SetSampleFile(s, wav.data(), wav.size(), 0), 1);
    EXPECT_EQ(platSound_GetSampleStatus(s), PLATSOUND_STATUS_STOPPED);
    platSound_StartSample(s);
    EXPECT_EQ(platSound_GetSampleStatus(s), PLATSOUND_STATUS_PLAYING);
    EXPECT_FALSE(Silent(Level(lb.d, 512), 512));
    // The first 512 frames left the sample playing; these carry it past its end, which makes it
    // done.
    Level(lb.d, 2048);
    EXPECT_EQ(platSound_GetSampleStatus(s), PLATSOUND_STATUS_DONE);
    platSound_ReleaseSample(s);
}

TEST(PlatSound, QueuesPlayPushedSound)
{
    Loopback lb;
    ASSERT_NE(lb.d, nullptr);
    PlatSoundQueue* q = platSound_OpenQueue(lb.d, 22050, 2);
    ASSERT_NE(q, nullptr);
    std::vector<int16_t> pcm = wavWriter_Constant(2000, 2, 8000);
    ASSERT_EQ(platSound_QueuePcm(q, pcm.data(), 2000), 1);
    ASSERT_EQ(platSound_QueuePcm(q, pcm.data(), 2000), 1);
    EXPECT_EQ(platSound_GetQueuedFrames(q), 4000u);
    EXPECT_FALSE(Silent(Level(lb.d, 1000), 1000));
    // The queue and the driver run at the same rate, so frames leave one for one: 4000 - 1000 =
    // 3000.
    EXPECT_EQ(platSound_GetQueuedFrames(q), 3000u);
    Level(lb.d, 3000);
    EXPECT_EQ(platSound_GetQueuedFrames(q), 0u);
    Level(lb.d, 500);  // the mixer's own short delay drains
    EXPECT_TRUE(Silent(Level(lb.d, 500), 500));
    EXPECT_EQ(platSound_QueuePcm(q, pcm.data(), 0), 0);
    platSound_CloseQueue(q);
    // A queue still open when its driver closes goes with it.
    ASSERT_NE(platSound_OpenQueue(lb.d, 22050, 1), nullptr);
}

}  // namespace
