#include "Game/Gamelib/gameSound.h"

#include <gtest/gtest.h>

#include "Game/Gamelib/gameMixer.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "support/kobWriter.h"
#include "support/tempDataTree.h"
#include "support/wavWriter.h"

namespace {

std::vector<uint8_t> MonoWav(uint32_t frames, int16_t value = 1000)
{
    return wavWriter_Build(WavWriterFormat{}, wavWriter_Constant(frames, 1, value));
}

TEST(GameSoundHeader, ReadsTheChunksAndRefusesWhatCannotBeRead)
{
    const std::vector<int16_t> pcm = wavWriter_Constant(100, 2, 7);
    struct Case {
        const char* what;
        WavWriterFormat format;
        std::vector<int16_t> samples;
        int ok;
        uint32_t bits, channels, dataOffset, size;
    };
    auto format = [](auto edit) {
        WavWriterFormat s;
        s.channels = 2;
        edit(s);
        return s;
    };
    const Case cases[] = {
        {"plain stereo", format([](WavWriterFormat&) {}), pcm, 1, 16, 2, 44, 400},
        {"8 bits", format([](WavWriterFormat& s) { s.bits = 8; }), pcm, 1, 8, 2, 44, 200},
        {"a LIST chunk before the data", format([](WavWriterFormat& s) {
             s.extraChunkId = "LIST";
             s.extraChunk.assign(10, 'x');
         }), pcm, 1, 16, 2, 62, 400},
        {"an odd chunk is padded", format([](WavWriterFormat& s) {
             s.extraChunkId = "junk";
             s.extraChunk.assign(5, 'x');
         }), pcm, 1, 16, 2, 58, 400},
        {"a long format chunk", format([](WavWriterFormat& s) { s.fmtExtra = 2; }), pcm, 1, 16, 2, 46, 400},
        {"not WAVE", format([](WavWriterFormat& s) { s.form = "AVI "; }), pcm, 0, 0, 0, 0, 0},
        {"no channels", format([](WavWriterFormat& s) { s.channels = 0; }), {}, 0, 0, 0, 0, 0},
        {"no data chunk", format([](WavWriterFormat& s) { s.bNoData = true; }), pcm, 0, 0, 0, 0, 0},
        {"block align below channels", format([](WavWriterFormat& s) { s.blockAlign = 1; }), pcm, 0, 0, 0, 0, 0},
        {"rate 0", format([](WavWriterFormat& s) { s.rate = 0; }), pcm, 0, 0, 0, 0, 0},
        {"data past the end", format([](WavWriterFormat& s) { s.dataSizeExcess = 1; }), pcm, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = wavWriter_Build(c.format, c.samples);
        GameSoundWaveInfo info{};
        EXPECT_EQ(gameSound_ReadWaveHeader(bytes.data(), bytes.size(), &info), c.ok) << c.what;
        if (!c.ok) continue;
        EXPECT_EQ(info.bits, c.bits) << c.what;
        EXPECT_EQ(info.channels, c.channels) << c.what;
        EXPECT_EQ(info.dataOffset, c.dataOffset) << c.what;
        EXPECT_EQ(info.size, c.size) << c.what;
    }
    // Cut anywhere inside the header: refused, never read past the end.
    std::vector<uint8_t> whole = wavWriter_Build(WavWriterFormat{}, pcm);
    for (size_t n = 0; n < 44; ++n) {
        GameSoundWaveInfo info{};
        EXPECT_EQ(gameSound_ReadWaveHeader(whole.data(), n, &info), 0) << n;
    }
    // A chunk that claims 4 GB cannot move the walk back or past the end.
    WavWriterFormat big;
    big.extraChunkId = "LIST";
    std::vector<uint8_t> bytes = wavWriter_Build(big, pcm);
    bytes[40] = bytes[41] = bytes[42] = bytes[43] = 0xFF;
    GameSoundWaveInfo info{};
    EXPECT_EQ(gameSound_ReadWaveHeader(bytes.data(), bytes.size(), &info), 0);
}

class GameSoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        stdFile_Startup();
        ASSERT_EQ(stdFile_SetRoot(1, tree.Path().c_str(), 1), 1);
        ASSERT_EQ(gameSound_Startup(), 1);
        gameMixer_frame = 100;
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        gameSound_Shutdown();
        stdFile_Shutdown();
    }
    void Put(const std::string& relative, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(tree.Write(relative, bytes));
        stdFile_SetRoot(1, tree.Path().c_str(), 1);
    }
    TempDataTree tree;
};

TEST_F(GameSoundTest, NamesFoldToOneSoundAndCountTheirUsers)
{
    WavWriterFormat stereo;
    stereo.channels = 2;
    Put("Sounds/Objects/Door.wav", wavWriter_Build(stereo, wavWriter_Constant(22050, 2, 5)));

    GameSound* a = gameSound_Get("door", 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(gameSound_Get("DOOR.WAV", 0, 0), a);
    EXPECT_EQ(a->loadCount, 2);
    EXPECT_STREQ(a->name, "door");
    EXPECT_EQ(a->rate, 22050u);
    EXPECT_EQ(a->bits, 16u);
    EXPECT_EQ(a->size, 88200u);
    EXPECT_EQ(a->dataOffset, 44u);
    EXPECT_TRUE(a->IsStereo());
    EXPECT_FALSE(a->IsCached());
    // 88200 × 8 ÷ (16 × 22050) × 1000 = 2000, halved for stereo.
    EXPECT_EQ(a->duration, 1000u);

    EXPECT_EQ(gameSound_Get("nothing", 0, 0), nullptr);
    EXPECT_EQ(gameSound_Get("", 0, 0), nullptr);

    // Released without bFree it stays known; with bFree at 0 it goes.
    gameSound_Release(a, 0);
    gameSound_Release(a, 0);
    EXPECT_EQ(gameSound_Get("door", 0, 0), a);
    EXPECT_EQ(gameSound_GetNumSounds(), 1u);
    gameSound_Release(a, 1);
    EXPECT_EQ(gameSound_GetNumSounds(), 0u);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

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
    EXPECT_EQ(step->pSample->dataSize, 44u + 600u);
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

    gameSound_SetCacheSize(5000);  // no mixer: nothing changes
    EXPECT_EQ(gameSound_GetCacheSize(), GAMESOUND_DEFAULT_CACHE_SIZE);
    GameMixer mixer(1);
    gameMixer_pMixer = &mixer;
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
    gameMixer_pMixer = nullptr;
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace
