/*
 * Plays short generated movies full screen and checks what they do to the sound: that their own
 * track reaches the mix, that a driver closed under them does no harm, and that music and ambience
 * go silent and come back. Time moves only when a test adds to the fake clock, so each update sees
 * a known moment. Pictures go to a plain memory buffer, and sound is pulled from a loopback driver
 * by hand. The fixture lends the movie a bare driver, while the last test starts the whole mixer.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Main/mainVideo.h"
#include "Render/renderMain.h"
#include "base/stdFile.h"
#include "base/stdIni.h"
#include "platform/platSound.h"
#include "platform/platTime.h"
#include "support/movieWriter.h"
#include "support/tempDataTree.h"
#include "support/wavWriter.h"

namespace {

uint32_t mainVideoAudioTest_now = 0;
uint32_t AudioTestClock()
{
    return mainVideoAudioTest_now;
}

// The frame buffer the movie draws into; the null driver has none.
std::vector<uint8_t> mainVideoAudioTest_frame;
// The pitch is in bytes: 640 pixels of 16 bits make 1280 a row, 614400 for the whole buffer. Every
// lock clears the picture before handing it out.
void* AudioTestLock(RasterLockInfo* info)
{
    mainVideoAudioTest_frame.assign(640 * 480 * 2, 0);
    *info = RasterLockInfo{mainVideoAudioTest_frame.data(), 640 * 2, 640, 480, 16};
    return mainVideoAudioTest_frame.data();
}

struct MainVideoAudioFixture : testing::Test {
    TempDataTree tree;
    decltype(funcMain_LockBuffer) oldLock = funcMain_LockBuffer;
    PlatSoundDriver* pDriver = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(tree.Enter());
        MovieWriterFormat format;
        // Ten frames at 10 a second last one second, so a clock step of 100 ms is one frame.
        format.numFrames = 10;
        format.fps = 10;
        format.bSound = true;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(movieWriter_Write(format, bytes));
        ASSERT_TRUE(tree.Write("Video/talk.bik", bytes));
        stdFile_Startup();
        funcMain_LockBuffer = AudioTestLock;
        mainVideoAudioTest_now = 1000;
        platTime_SetSource(AudioTestClock);
        platSound_Startup();
        // Loopback is on only around the opening, which lets Loudest pull the mix from this
        // driver.
        platSound_SetLoopback(1);
        pDriver = platSound_OpenDriver(22050, 2, 16);
        platSound_SetLoopback(0);
        ASSERT_NE(pDriver, nullptr);
        gameMixer_hDriver = pDriver;  // the mixer's digital driver, as its start-up leaves it
        mainVideo_Startup();
    }
    void TearDown() override
    {
        // The movie closes before the driver its sound goes to. The handle is null here when a
        // test has already closed the driver, which must not be closed twice.
        mainVideo_Shutdown();
        if (gameMixer_hDriver) platSound_CloseDriver(gameMixer_hDriver);
        gameMixer_hDriver = nullptr;
        platSound_Shutdown();
        platTime_SetSource(nullptr);
        funcMain_LockBuffer = oldLock;
        stdFile_Shutdown();
    }

    // The loudest sample of the next frames mixed.
    int Loudest(uint32_t frames)
    {
        // Two samples a frame, as the driver is stereo. Rendering moves the mix on, so a second
        // call hears what follows the first.
        std::vector<int16_t> out(frames * 2);
        EXPECT_EQ(platSound_RenderLoopback(pDriver, out.data(), frames), 1);
        int peak = 0;
        for (int16_t v : out) peak = std::max(peak, std::abs(static_cast<int>(v)));
        return peak;
    }
};

}  // namespace

TEST_F(MainVideoAudioFixture, AMoviesSoundPlaysThroughTheMixersDriver)
{
    EXPECT_LT(Loudest(1024), 50);  // silence, give or take the mixer's rounding
    ASSERT_EQ(mainVideo_PlayFullScreen("talk.bik", 0, nullptr, 0), 1);
    // Updates fall at 1000, 1100 and 1200 ms. The 2048 frames then rendered at 22050 Hz are about
    // 93 ms, less than one movie frame's time.
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(mainVideo_UpdateFullScreen(), 1);
        mainVideoAudioTest_now += 100;
    }
    EXPECT_GT(Loudest(2048), 1000);
    mainVideo_CloseFullScreen();
}

TEST_F(MainVideoAudioFixture, AMovieStillOpenWhenTheMixerShutsDownClosesSafely)
{
    ASSERT_EQ(mainVideo_PlayFullScreen("talk.bik", 0, nullptr, 0), 1);
    EXPECT_EQ(mainVideo_UpdateFullScreen(), 1);
    // The mixer goes first at shutdown; its driver takes the movie's queue with it.
    platSound_CloseDriver(gameMixer_hDriver);
    gameMixer_hDriver = nullptr;
    mainVideoAudioTest_now += 100;
    EXPECT_EQ(mainVideo_UpdateFullScreen(), 1);  // decoding on reaches no freed queue
    mainVideo_Shutdown();
    EXPECT_EQ(mainVideo_bOpen, 0u);
}

TEST(MainVideoMusic, AMovieMutesTheMusicAndAmbienceAndGivesThemBackAtItsEnd)
{
    TempDataTree tree;
    ASSERT_TRUE(tree.Enter());
    MovieWriterFormat format;
    format.numFrames = 5;
    format.fps = 10;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(movieWriter_Write(format, bytes));
    ASSERT_TRUE(tree.Write("Video/short.bik", bytes));
    WavWriterFormat stereo;
    stereo.channels = 2;
    ASSERT_TRUE(tree.Write("Sounds/Environment/song.wav", wavWriter_Build(stereo, wavWriter_Constant(44100, 2, 9000))));
    ASSERT_TRUE(tree.Write("Sounds/Environment/wind.wav", wavWriter_Build(WavWriterFormat{}, wavWriter_Constant(22050, 1, 9000))));
    StdIni::SetFilePath(tree.Abs("lirenne.ini").c_str());
    stdFile_Startup();
    const auto oldLock = funcMain_LockBuffer;
    funcMain_LockBuffer = AudioTestLock;
    mainVideoAudioTest_now = 1000;
    platTime_SetSource(AudioTestClock);
    // Set before the mixer starts, because its start-up opens the driver.
    platSound_SetLoopback(1);
    ASSERT_EQ(gameMixer_Startup(0), 1);
    mainVideo_Startup();

    GameSound* song = gameSound_Get("song", 0, 1);
    GameSound* wind = gameSound_Get("wind", 0, 0);
    ASSERT_TRUE(song && wind);
    ASSERT_EQ(gameMixer_StartMusic(song), 1);
    ASSERT_EQ(gameMixer_StartAmbient(wind), 1);
    // A channel that is gone gives -1, so a stopped sound cannot pass for a muted one at 0.
    auto volume = [](uint32_t handle) {
        GameMixerChannel* c = gameMixer_pMixer->GetChannel(handle);
        return c ? c->volume : -1.0f;
    };
    const float music = volume(gameMixer_musicHandle);
    const float ambient = volume(gameMixer_ambientHandle);
    EXPECT_GT(music, 0.0f);
    EXPECT_GT(ambient, 0.0f);

    ASSERT_EQ(mainVideo_PlayFullScreen("short.bik", 0, nullptr, 0), 1);
    // No update has run yet: the muting belongs to the opening of the movie.
    EXPECT_FLOAT_EQ(volume(gameMixer_musicHandle), 0.0f);
    EXPECT_FLOAT_EQ(volume(gameMixer_ambientHandle), 0.0f);
    int frames = 0;
    // Five frames last 500 ms, about ten rounds of 50 ms; the limit of 100 ends the loop if the
    // movie never does.
    while (mainVideo_UpdateFullScreen() && frames < 100) {
        mainVideoAudioTest_now += 50;
        ++frames;
    }
    EXPECT_LT(frames, 100);
    // The last update closed the movie by itself, with no call to mainVideo_CloseFullScreen.
    EXPECT_EQ(mainVideo_bOpen, 0u);
    EXPECT_FLOAT_EQ(volume(gameMixer_musicHandle), music);
    EXPECT_FLOAT_EQ(volume(gameMixer_ambientHandle), ambient);

    mainVideo_Shutdown();
    gameSound_Release(song, 1);
    gameSound_Release(wind, 1);
    gameMixer_Shutdown();
    platSound_SetLoopback(0);
    platTime_SetSource(nullptr);
    funcMain_LockBuffer = oldLock;
    stdFile_Shutdown();
    StdIni::SetFilePath(nullptr);
}
