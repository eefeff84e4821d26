// Sounds and their cache over a loopback driver: cached samples are decoded
// buffers of the sound layer, and sounds written by ordinary tools (sox,
// ffmpeg) are measured by their decoder.
#include "Game/Gamelib/gameSound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Game/Gamelib/gameMixer.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdIni.h"
#include "platform/platSound.h"
#include "support/kobWriter.h"
#include "support/tempDataTree.h"
#include "support/testTempDir.h"
#include "support/wavWriter.h"

namespace {

std::vector<uint8_t> MonoWav(uint32_t frames, int16_t value = 1000)
{
    return wavWriter_Build(WavWriterFormat{}, wavWriter_Constant(frames, 1, value));
}

class GameSoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        StdIni::SetFilePath(dir.File("lirenne.ini").c_str());
        stdFile_Startup();
        ASSERT_EQ(stdFile_SetRoot(1, tree.Path().c_str(), 1), 1);
        platSound_SetLoopback(1);
        ASSERT_EQ(gameMixer_Startup(0), 1);
        gameMixer_frame = 100;
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        gameMixer_Shutdown();
        platSound_SetLoopback(0);
        stdFile_Shutdown();
        StdIni::SetFilePath(nullptr);
    }
    void Put(const std::string& relative, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(tree.Write(relative, bytes));
        stdFile_SetRoot(1, tree.Path().c_str(), 1);
    }
    // Runs an ordinary tool that writes a file into the tree.
    bool Tool(const std::string& command)
    {
        const std::string line = "cd '" + tree.Path() + "' && " + command + " >/dev/null 2>&1";
        return std::system(line.c_str()) == 0;
    }
    TestTempDir dir;
    TempDataTree tree;
};

TEST_F(GameSoundTest, SoundsComeFromArchivesAndMp3sFromTheStreamFolders)
{
    KobWriter kob;
    kob.Add("Sounds/Actors/step.wav", MonoWav(300));
    Put("sounds.kob", kob.Build());
    const std::vector<uint8_t> mp3 = wavWriter_EncodeMp3(22050, 1, wavWriter_Sine(22050, 1, 22050, 440, 8000));
    ASSERT_FALSE(mp3.empty());
    Put("Sounds/Music/theme.mp3", mp3);

    GameSound* step = gameSound_Get("step", 1, 0);
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(step->IsCached());
    ASSERT_NE(step->pSample, nullptr);
    EXPECT_EQ(step->pSample->bytes, 600u);
    EXPECT_EQ(gameSound_GetCacheUsed(), 600u);  // headers are not counted

    // Only an MP3 of the name: a cached MP3 sound of the whole file.
    GameSound* theme = gameSound_Get("theme", 1, 0);
    ASSERT_NE(theme, nullptr);
    EXPECT_TRUE(theme->IsMP3());
    EXPECT_FALSE(theme->stream);
    EXPECT_EQ(theme->size, mp3.size());
    EXPECT_EQ(theme->rate, 22050u);
    EXPECT_TRUE(theme->IsCached());

    // The same file as a stream: measured, never cached.
    gameSound_Release(theme, 1);
    GameSound* streamed = gameSound_Get("theme", 1, 1);
    ASSERT_NE(streamed, nullptr);
    EXPECT_EQ(streamed->stream, 1u);
    EXPECT_FALSE(streamed->IsCached());
    EXPECT_NEAR(static_cast<double>(streamed->duration), 1000.0, 100.0);
    gameSound_Release(streamed, 0);  // a stream is always freed at 0
    EXPECT_EQ(gameSound_GetNumSounds(), 1u);
    gameSound_Release(step, 1);
}

TEST_F(GameSoundTest, TheCacheKeepsWhatPlayedThisFrameAndEvictsFromTheNewest)
{
    Put("Sounds/Objects/a.wav", MonoWav(1000));  // 2000 bytes each
    Put("Sounds/Objects/b.wav", MonoWav(1000));
    Put("Sounds/Objects/c.wav", MonoWav(1000));
    Put("Sounds/Objects/d.wav", MonoWav(1000));
    Put("Sounds/Objects/huge.wav", MonoWav(4500000));  // 9,000,000 bytes
    GameSound* huge = gameSound_Get("huge", 0, 0);
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(gameSound_Cache(huge), 0);  // larger than the whole cache
    gameSound_Release(huge, 1);
    EXPECT_EQ(gameSound_Get("huge", 1, 0), nullptr);  // bCache that cannot be had
    EXPECT_EQ(gameSound_GetNumSounds(), 0u);

    gameSound_SetCacheSize(5000);
    EXPECT_EQ(gameSound_GetCacheSize(), 5000u);

    GameSound* a = gameSound_Get("a", 1, 0);
    GameSound* b = gameSound_Get("b", 1, 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(gameSound_GetCacheUsed(), 4000u);
    // Both played in this frame: c cannot come in, and stays known uncached.
    a->pSample->stamp = gameMixer_frame;
    b->pSample->stamp = gameMixer_frame;
    GameSound* c = gameSound_Get("c", 0, 0);
    EXPECT_EQ(gameSound_Cache(c), 0);
    EXPECT_FALSE(c->IsCached());
    // Next frame the newest (b) goes first.
    ++gameMixer_frame;
    EXPECT_EQ(gameSound_Cache(c), 1);
    EXPECT_TRUE(a->IsCached());
    EXPECT_FALSE(b->IsCached());
    EXPECT_EQ(gameSound_GetNumCached(), 2u);
    EXPECT_EQ(gameSound_Cache(c), 0);  // already cached
    // A burst pushes out recent sounds before the oldest.
    GameSound* d = gameSound_Get("d", 1, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(a->IsCached());
    EXPECT_FALSE(c->IsCached());

    for (GameSound* s : {a, b, c, d}) gameSound_Release(s, 1);
    EXPECT_EQ(gameSound_GetCacheUsed(), 0u);
    gameSound_SetCacheSize(GAMESOUND_DEFAULT_CACHE_SIZE);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(GameSoundTest, APlayOfACachedSoundBindsItsDecodedBuffer)
{
    Put("Sounds/Objects/a.wav", MonoWav(2205));
    GameSound* a = gameSound_Get("a", 0, 0);
    ASSERT_NE(a, nullptr);
    PlatSoundDriver* d = gameMixer_GetDigitalDriver();
    const uint32_t before = platSound_GetBuffersMade(d);
    uint32_t h = 0;
    ASSERT_EQ(gameMixer_pMixer->PlayLocal(a, 1.0f, 0.5f, 0, &h, -1), 1);
    EXPECT_EQ(platSound_GetBuffersMade(d), before + 1);
    // Played again, on the same channel and on a second one at once: no new buffer.
    ASSERT_EQ(gameMixer_pMixer->Stop(h), 1);
    ASSERT_EQ(gameMixer_pMixer->PlayLocal(a, 1.0f, 0.5f, 0, &h, -1), 1);
    ASSERT_EQ(gameMixer_pMixer->PlayLocal(a, 1.0f, 0.5f, 0, &h, -1), 1);
    EXPECT_EQ(platSound_GetBuffersMade(d), before + 1);
    EXPECT_EQ(gameMixer_pMixer->active2dChannels, 2u);
    std::vector<int16_t> out(2048 * 2);
    ASSERT_EQ(platSound_RenderLoopback(d, out.data(), 2048), 1);
    int peak = 0;
    for (int16_t v : out) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 100);

    // Evicted while nothing plays it, it decodes afresh next time.
    gameMixer_pMixer->StopAll();
    ASSERT_EQ(gameSound_Evict(a), 1);
    ASSERT_EQ(gameMixer_pMixer->PlayLocal(a, 1.0f, 0.5f, 0, &h, -1), 1);
    EXPECT_EQ(platSound_GetBuffersMade(d), before + 2);

    // Evicted in a later frame while a channel still holds it: the channel ends.
    ++gameMixer_frame;
    ASSERT_EQ(gameSound_Evict(a), 1);
    gameMixer_pMixer->Update(0.1f, &gameMixer_pMixer->listener, nullptr);
    EXPECT_EQ(gameMixer_pMixer->GetChannel(h), nullptr);
    gameSound_Release(a, 1);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(GameSoundTest, TheCacheCountsDecodedBytes)
{
    // 8-bit samples take twice their file size once decoded to 16 bits.
    WavWriterFormat bytes8;
    bytes8.bits = 8;
    Put("Sounds/Objects/low.wav", wavWriter_Build(bytes8, wavWriter_Constant(1000, 1, 4000)));
    GameSound* low = gameSound_Get("low", 1, 0);
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->size, 1000u);
    EXPECT_EQ(gameSound_GetCacheUsed(), 2000u);
    // A cache of 3000 bytes cannot hold a second one beside it.
    gameSound_SetCacheSize(3000);
    ASSERT_EQ(gameSound_Cache(low), 1);
    Put("Sounds/Objects/low2.wav", wavWriter_Build(bytes8, wavWriter_Constant(1000, 1, 4000)));
    GameSound* low2 = gameSound_Get("low2", 0, 0);
    ASSERT_NE(low2, nullptr);
    low->pSample->stamp = gameMixer_frame;
    EXPECT_EQ(gameSound_Cache(low2), 0);
    gameSound_Release(low, 1);
    gameSound_Release(low2, 1);
    gameSound_SetCacheSize(GAMESOUND_DEFAULT_CACHE_SIZE);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(GameSoundTest, AdpcmAndMp3SoundsFromOrdinaryToolsGetTheirTrueLength)
{
    ASSERT_TRUE(Tool("mkdir -p Sounds/Voice Sounds/Music"));
    // 1.5 s of IMA ADPCM (4 bits a sample, blocks of 256 bytes) from sox,
    // and 2 s of MP3 from ffmpeg; stereo ADPCM too.
    ASSERT_TRUE(Tool("sox -n -r 22050 -c 1 -e ima-adpcm Sounds/Voice/ima.wav synth 1.5 sine 440"));
    ASSERT_TRUE(Tool("sox -n -r 22050 -c 2 -e ima-adpcm Sounds/Voice/wide.wav synth 0.8 sine 300"));
    ASSERT_TRUE(Tool("ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=22050:duration=2 "
                     "-ac 1 -c:a libmp3lame -b:a 64k Sounds/Music/line.mp3"));
    stdFile_SetRoot(1, tree.Path().c_str(), 1);
    struct Case {
        const char* name;
        uint32_t ms, channels;
        bool mp3;
    } cases[] = {{"ima", 1500, 1, false}, {"wide", 800, 2, false}, {"line", 2000, 1, true}};
    for (const Case& c : cases) {
        GameSound* s = gameSound_Get(c.name, 0, 0);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->IsMP3(), c.mp3) << c.name;
        EXPECT_EQ(s->IsStereo(), c.channels == 2) << c.name;
        EXPECT_EQ(s->bits, 16u) << c.name;
        EXPECT_EQ(s->rate, 22050u) << c.name;
        // Encoders pad to a whole block or frame, never by more than about 60 ms.
        EXPECT_GE(s->duration, c.ms) << c.name;
        EXPECT_LE(s->duration, c.ms + 80) << c.name;
        // Cached, it counts what it decoded to.
        ASSERT_EQ(gameSound_Cache(s), 1) << c.name;
        EXPECT_NEAR(static_cast<double>(gameSound_GetCacheUsed()), c.ms * 22.05 * 2 * c.channels,
                    80 * 22.05 * 2 * c.channels)
            << c.name;
        gameSound_Release(s, 1);
        EXPECT_EQ(gameSound_GetCacheUsed(), 0u) << c.name;
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace
