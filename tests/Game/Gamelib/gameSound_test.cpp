/*
 * Checks the wave header reader on buffers built in memory, then the table of named sounds on
 * files in a temporary data tree. The header cases need no setup, while the named sounds need the
 * file layer rooted at the tree before the sound layer starts. That layer is started on its own,
 * without a mixer, so names, use counts and header fields can be checked but nothing can be
 * decoded into the cache. A sound stays known from its first gameSound_Get until a release with
 * bFree leaves it without users.
 */
#include "Game/Gamelib/gameSound.h"

#include <gtest/gtest.h>

#include "Game/Gamelib/gameMixer.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "support/tempDataTree.h"
#include "support/wavWriter.h"

namespace {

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
    // Every row starts from the same stereo format and differs from the plain one only by its
    // edit, so a refusal can be put down to that edit.
    auto format = [](auto edit) {
        WavWriterFormat s;
        s.channels = 2;
        edit(s);
        return s;
    };
    // The plain data offset is 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk
    // header, 44 in all. The LIST chunk adds 8 + 10 = 62, the odd one 8 + 5 + 1 pad byte = 58. The
    // size is 100 frames × 2 channels × 2 bytes = 400.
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
        // The zeros in the refused rows are fillers and are not compared.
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
    // The extra chunk has no content, so its header follows the format chunk at 36 and its size
    // field is bytes 40 to 43. Adding the 8 header bytes to 0xFFFFFFFF in 32 bits would wrap to 7.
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
        // The root is set again after the write so that lookups work on the tree as it now stands.
        // A failed assertion here leaves only this helper, not the test that called it.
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
    // Two successful gets need two releases; the failed gets above added no user.
    gameSound_Release(a, 0);
    EXPECT_EQ(gameSound_Get("door", 0, 0), a);
    EXPECT_EQ(gameSound_GetNumSounds(), 1u);
    gameSound_Release(a, 1);
    EXPECT_EQ(gameSound_GetNumSounds(), 0u);

    // No mixer: the cache keeps its size, and nothing can be cached without
    // a driver to decode into.
    gameSound_SetCacheSize(5000);
    EXPECT_EQ(gameSound_GetCacheSize(), GAMESOUND_DEFAULT_CACHE_SIZE);
    EXPECT_EQ(gameSound_Get("door", 1, 0), nullptr);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace
