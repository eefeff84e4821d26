// Voice tables and lip-sync tracks: reading .kvo lines, keys in any case,
// later lines winning, the default line and the duration estimate; reading
// a sound's KLP track.

#include "Game/Gamelib/gameVoice.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Gamelib/gameLipsync.h"
#include "Game/Gamelib/gameSound.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kvoWriter.h"
#include "support/tempDataTree.h"
#include "support/wavWriter.h"

namespace {

// Feeds the voice tables from .kvo files held in memory. The file layer starts before the tables
// and stops after them, and the assertion count is zeroed last, so that a test sees only its own.
class GameVoiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        stdFile_Startup();
        ASSERT_EQ(gameVoice_Startup(), 1);
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        // Memory files do not go with the voice tables, so they are cleared by hand; otherwise the
        // next test could open files left by this one.
        gameVoice_Shutdown();
        platFile_ClearMemoryFiles();
        stdFile_Shutdown();
    }
    static void Put(const std::string& name, const KvoWriter& w)
    {
        // Files are put here with their ending, while LoadFile takes the name with or without
        // .kvo.
        platFile_AddMemoryFile(("Strings/" + name).c_str(), w.text.data(), w.text.size());
    }
};

TEST_F(GameVoiceTest, ReadsLinesAndFindsKeysInAnyCase)
{
    KvoWriter w;
    w.crlf = true;
    w.Line("# a comment").Line("   // another").Line("").Line("\t ");
    w.Voice("Guard_Hello", "guard01", "Halt!  Who goes there?");
    w.Line("  indented\tsnd2\tText after a tab");
    w.Line("nosound");
    w.Line("notext snd3");
    w.Line("notext2 snd3   ");
    w.Voice(std::string(40, 'K'), std::string(40, 's'), "long fields");
    Put("chapter1.kvo", w);
    testing::internal::CaptureStderr();
    EXPECT_EQ(gameVoice_LoadFile("chapter1"), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gameVoice_GetNumLines(), 3u);
    // A line cut short is told with its file and line, not dropped without a word.
    EXPECT_EQ(log,
              "chapter1.kvo(7): the line of \"nosound\" has no sound and no text; it is not read\n"
              "chapter1.kvo(8): the line of \"notext\" has no text; it is not read\n"
              "chapter1.kvo(9): the line of \"notext2\" has no text; it is not read\n");

    const GameVoiceLine* l = gameVoice_Find("GUARD_HELLO");
    EXPECT_STREQ(l->sound, "guard01");
    EXPECT_EQ(l->text, "Halt!  Who goes there?");  // blanks kept, the CR not
    EXPECT_EQ(gameVoice_Find("indented")->text, "Text after a tab");
    // Key and sound each keep the first 31 of their 40 characters, while the text is not cut.
    // Looking up 31 small letters finds the line because case does not matter.
    const GameVoiceLine* cut = gameVoice_Find(std::string(31, 'k').c_str());
    EXPECT_EQ(std::string(cut->sound), std::string(31, 's'));
    EXPECT_EQ(cut->text, "long fields");

    // A key that is not there gives a default line rather than null: an empty sound, and the key
    // itself as the text. Lines that were refused while reading end up here too.
    const GameVoiceLine* none = gameVoice_Find("notext");
    EXPECT_STREQ(none->sound, "");
    EXPECT_EQ(none->text, "notext");
    EXPECT_EQ(gameVoice_Find("Missing_Key")->text, "Missing_Key");
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(GameVoiceTest, TheLaterFileWinsAndAFileIsReadOnce)
{
    KvoWriter a, b;
    a.Voice("greet", "a1", "From A").Voice("greet", "a2", "From A again").Voice("only_a", "a3", "A");
    b.Voice("GREET", "b1", "From B");
    Put("a.kvo", a);
    Put("b.kvo", b);
    EXPECT_EQ(gameVoice_LoadFile("a"), 1);
    EXPECT_EQ(gameVoice_Find("greet")->text, "From A again");
    EXPECT_EQ(gameVoice_LoadFile("b.kvo"), 1);
    EXPECT_EQ(gameVoice_Find("greet")->text, "From B");
    EXPECT_STREQ(gameVoice_Find("greet")->sound, "b1");
    // Replacing a line does not add one: four lines were read in the two files, but only two
    // different keys.
    EXPECT_EQ(gameVoice_GetNumLines(), 2u);
    // A file of that name is not read again.
    platFile_ClearMemoryFiles();
    // The memory files are gone by now, so success can only come from the remembered name, which
    // matches in any case.
    EXPECT_EQ(gameVoice_LoadFile("A"), 1);
    // One that cannot be opened is tried again next time.
    EXPECT_EQ(gameVoice_LoadFile("later"), 0);
    KvoWriter c;
    c.Voice("late", "c1", "Late");
    Put("later.kvo", c);
    EXPECT_EQ(gameVoice_LoadFile("later"), 1);
    EXPECT_EQ(gameVoice_Find("late")->text, "Late");
}

TEST_F(GameVoiceTest, TheTablesStopAtTheirLimits)
{
    for (uint32_t f = 0; f < MAX_VOICEFILES; ++f) {
        KvoWriter w;
        for (uint32_t i = 0; i < 600; ++i) w.Voice("k" + std::to_string(f) + "_" + std::to_string(i), "s", "t");
        Put("f" + std::to_string(f) + ".kvo", w);
        EXPECT_EQ(gameVoice_LoadFile(("f" + std::to_string(f)).c_str()), 1);
    }
    EXPECT_EQ(gameVoice_GetNumLines(), MAX_VOICES);
    EXPECT_EQ(gameVoice_Find("k13_300")->text, "t");
    EXPECT_EQ(gameVoice_Find("k15_599")->text, "k15_599");  // past the 8192nd line
    KvoWriter w;
    w.Voice("k0_0", "s", "replaced");
    Put("extra.kvo", w);
    // The file is refused as a whole, so even a line that would only replace an existing key has
    // no effect.
    EXPECT_EQ(gameVoice_LoadFile("extra"), 0);  // the seventeenth file
    EXPECT_EQ(gameVoice_Find("k0_0")->text, "t");
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST(GameVoiceEstimate, CountsWords)
{
    // The estimate is 500 ms plus 350 ms a word: three words give 500 + 1050 = 1550. Tabs and line
    // ends part words as blanks do, and null counts as an empty text.
    struct Case {
        const char* text;
        uint32_t ms;
    } cases[] = {
        {"three short words", 1550}, {"", 500}, {"  one\t\r\n", 850}, {"a\tb\nc d", 1900}, {nullptr, 500},
    };
    for (const Case& c : cases) EXPECT_EQ(gameVoice_EstimateDuration(c.text), c.ms) << (c.text ? c.text : "null");
    // Only the first 1023 characters count.
    std::string many;
    // This makes 1200 characters, with a word at every even position. The first 1023 reach
    // position 1022, which gives 512 words.
    for (int i = 0; i < 600; ++i) many += "w ";
    EXPECT_EQ(gameVoice_EstimateDuration(many.c_str()), 500u + 350u * 512u);
}

class GameLipsyncLoad : public testing::Test {
protected:
    void SetUp() override
    {
        stdFile_Startup();
        stdFile_SetRoot(1, tree.Path().c_str(), 1);
        ASSERT_EQ(gameSound_Startup(), 1);
        wav = wavWriter_Build(WavWriterFormat{}, wavWriter_Constant(2205, 1, 1000));
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        // The sounds are released while the sound system is still running, so this must come
        // before its shutdown.
        for (GameSound* s : held) gameSound_Release(s, 1);
        gameSound_Shutdown();
        stdFile_Shutdown();
    }
    // Both files must be on disk before the sound is fetched, as the track is read along with it.
    // A null klp leaves the track out, and sounds that were got are kept for release in TearDown.
    GameSound* Speak(const std::string& name, const std::string* klp)
    {
        tree.Write("Sounds/Voice/" + name + ".wav", wav);
        if (klp) tree.WriteText("Sounds/Voice/" + name + ".klp", *klp);
        GameSound* s = gameSound_Get(name.c_str(), 0, 0);
        if (s) held.push_back(s);
        return s;
    }
    TempDataTree tree;
    std::vector<uint8_t> wav;
    std::vector<GameSound*> held;
};

TEST_F(GameLipsyncLoad, ReadsOneShapePerLineAfterTheFirst)
{
    const std::string track = klpWriter_Build("abIJz3h") + "bad line\n7;c\n";
    GameSound* s = Speak("line1", &track);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->flags & GAMESOUND_FLAG_LIPSYNC, 0u);
    // j, z and a digit are past the nine shapes: shape 0.
    const std::vector<uint8_t> want = {0, 1, 8, 0, 0, 0, 7};
    ASSERT_EQ(s->numLipFrames, want.size());
    EXPECT_EQ(std::vector<uint8_t>(s->lipFrames, s->lipFrames + s->numLipFrames), want);

    const std::string unended = klpWriter_Build("bcd", false);
    GameSound* t = Speak("line2", &unended);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->numLipFrames, 2u);  // the last line has no newline

    GameSound* u = Speak("line3", nullptr);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->flags & GAMESOUND_FLAG_LIPSYNC, 0u);
    EXPECT_EQ(u->lipFrames, nullptr);

    const std::string headerOnly = "header\n";
    // The first line is never a shape, so a track with nothing after it counts as no track at all.
    GameSound* v = Speak("line4", &headerOnly);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->flags & GAMESOUND_FLAG_LIPSYNC, 0u);

    std::string huge = klpWriter_Build(std::string(6000, 'c'));
    GameSound* w = Speak("line5", &huge);
    ASSERT_NE(w, nullptr);
    // A track that is too long is cut at the limit; the sound still loads and no assertion is
    // raised.
    EXPECT_EQ(w->numLipFrames, LIPSYNC_MAXFRAMES);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace
