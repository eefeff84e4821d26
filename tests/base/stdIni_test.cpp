/*
 * Checks that settings written through StdIni come back as the same typed values, and that they
 * land in the right options file. The file path is static state shared by all handles, so a test
 * first points it into a temporary folder, or clears it with a null path to have the file looked
 * for in the current folder, and at the end puts the sandbox path back. Some tests write through a
 * handle and look at the raw text; others plant raw text and read it through a handle.
 */
#include <gtest/gtest.h>

#include "base/stdIni.h"
#include "support/testSandbox.h"
#include "support/testTempDir.h"

#include <cmath>
#include <cstring>

namespace {

// Without the TearDown a later test would go on using a path inside a folder that belonged to this
// one.
struct StdIniFixture : testing::Test {
    TestTempDir dir;
    void SetUp() override { StdIni::SetFilePath(dir.File("lirenne.ini").c_str()); }
    void TearDown() override { StdIni::SetFilePath(testSandbox_IniPath()); }
};

}  // namespace

TEST_F(StdIniFixture, TypedValuesRoundTrip)
{
    StdIni ini("gameOptions");
    EXPECT_EQ(ini.GetInt("Count", 42), 42);
    ini.SetInt("Count", -17);
    EXPECT_EQ(ini.GetInt("Count", 0), -17);

    // The flag is stored as 0 or 1, not as the number passed in: 5 is written as Flag=1.
    ini.SetBool("Flag", 5);
    EXPECT_NE(dir.Read("lirenne.ini").find("Flag=1"), std::string::npos);
    EXPECT_TRUE(ini.GetBool("Flag", false));
    ini.SetBool("Flag", 0);
    EXPECT_FALSE(ini.GetBool("Flag", true));

    ini.SetString("Driver", "gfxcore.dll");
    char buf[5];
    // Five bytes hold four characters and the terminator, so gfxcore.dll is cut to gfxc, not
    // refused.
    ini.GetString("Driver", buf, sizeof buf, "x");
    EXPECT_STREQ(buf, "gfxc");
    ini.GetString("Nothing", buf, sizeof buf, "def");
    EXPECT_STREQ(buf, "def");
}

TEST_F(StdIniFixture, FloatsRoundTripBitForBit)
{
    StdIni ini("render");
    for (float f : {0.0f, -0.0f, 1.0f / 3.0f, 1e-40f, -123456.789f, INFINITY}) {
        ini.SetFloat("F", f);
        float back = ini.GetFloat("F", 99.0f);
        // Bytes are compared because == calls -0.0f and 0.0f equal, and so would miss a lost sign.
        EXPECT_EQ(0, memcmp(&f, &back, sizeof f)) << f;
    }
    EXPECT_EQ(ini.GetFloat("Missing", 2.5f), 2.5f);
}

TEST_F(StdIniFixture, HandEditedFloatWithAWrongCheckByteReadsTheDefault)
{
    // The first eight hex digits are the bytes of 1.5f, low byte first, and the last two are the
    // check byte: FF belongs to this value and FE does not. With no check byte the text is refused
    // too.
    dir.Write("lirenne.ini", "[render]\ngamma=0000C03FFE\nok=0000C03FFF\nshort=0000C03F\nplain=1.5\n");
    StdIni ini("render");
    EXPECT_EQ(ini.GetFloat("gamma", 1.0f), 1.0f);
    EXPECT_EQ(ini.GetFloat("ok", 1.0f), 1.5f);
    EXPECT_EQ(ini.GetFloat("short", 1.0f), 1.0f);
    EXPECT_EQ(ini.GetFloat("plain", 1.0f), 1.5f);  // a plain number, as a player writes one
}

TEST_F(StdIniFixture, FloatsAreWrittenAsPlainNumbersAndTextThatIsNoNumberGivesTheDefault)
{
    StdIni ini("render");
    ini.SetFloat("gamma", 1.2f);
    ini.SetFloat("whole", 2.0f);
    const std::string text = dir.Read("lirenne.ini");
    // Nine significant digits are enough to bring a float back exactly, hence 1.20000005 and not
    // 1.2.
    EXPECT_NE(text.find("gamma=1.20000005"), std::string::npos) << text;
    EXPECT_NE(text.find("whole=2.0"), std::string::npos) << text;
    // The file is replaced under a live handle, and the reads that follow must see the new text.
    dir.Write("lirenne.ini", "[render]\ngamma=banana\nhalf=0.5x\nspaced = 0.75 \nold=0000C03FFF\nwhole=3\n");
    EXPECT_EQ(ini.GetFloat("gamma", 1.0f), 1.0f);
    // A float must be a number through to its end, blanks around it aside, so 0.5x gives the
    // default; GetInt below is laxer and takes the 12 from 12abc.
    EXPECT_EQ(ini.GetFloat("half", 1.0f), 1.0f);
    EXPECT_EQ(ini.GetFloat("spaced", 1.0f), 0.75f);
    EXPECT_EQ(ini.GetFloat("old", 1.0f), 1.5f);  // the struct form of older files still reads
    EXPECT_EQ(ini.GetFloat("whole", 1.0f), 3.0f);
    dir.Write("lirenne.ini", "[GAMEOPTIONS]\nMousePitch=banana\nCount=12abc\n");
    StdIni game("GAMEOPTIONS");
    EXPECT_TRUE(game.GetBool("MousePitch", true));
    EXPECT_FALSE(game.GetBool("MousePitch", false));
    EXPECT_EQ(game.GetInt("Count", 5), 12);
}

TEST_F(StdIniFixture, SectionNamesKeepThirtyOneCharacters)
{
    std::string longName(40, 'q');
    StdIni ini(longName.c_str());
    EXPECT_EQ(strlen(ini.GetSection()), 31u);
    ini.SetInt("k", 3);
    StdIni shortIni(std::string(31, 'Q').c_str());  // the same section, any case
    EXPECT_EQ(shortIni.GetInt("k", 0), 3);
    shortIni.SetSection("other");
    EXPECT_EQ(shortIni.GetInt("k", 0), 0);
}

TEST(StdIni, PathIsTheCurrentFolderOfAnyLengthAndStaysPut)
{
    TestTempDir dir;
    // Deeper than the 259 characters a Windows current folder could hold.
    std::string deep = dir.Path();
    while (deep.size() < 400) deep += "/" + std::string(40, 'd');
    std::filesystem::create_directories(deep);
    StdIni::SetFilePath(nullptr);
    {
        TestScopedCwd cwd(deep);
        StdIni ini("s");
        ini.SetInt("k", 1);
        EXPECT_EQ(std::string(StdIni::GetFilePath()), std::filesystem::current_path().string() + "/lirenne.ini");
        // The folder was settled by the first use above, so moving elsewhere must not change the
        // file.
        TestScopedCwd elsewhere(dir.Path());
        StdIni again("s");
        EXPECT_EQ(again.GetInt("k", 0), 1);  // still the first folder's file
    }
    EXPECT_TRUE(std::filesystem::exists(deep + "/lirenne.ini"));
    StdIni::SetFilePath(testSandbox_IniPath());
}

// A run that ends forgets the folder it found: the next run's options file is
// the one in the current folder of that run, while a path set by the caller
// stands over both.
TEST(StdIni, AShutdownLetsTheNextRunFindTheOptionsFileInItsOwnFolder)
{
    TestTempDir first, second, fixed;
    StdIni::SetFilePath(nullptr);
    {
        TestScopedCwd cwd(first.Path());
        StdIni("s").SetInt("k", 1);
        stdIni_Shutdown();
        TestScopedCwd next(second.Path());
        StdIni ini("s");
        EXPECT_EQ(ini.GetInt("k", 0), 0);
        ini.SetInt("k", 2);
        EXPECT_EQ(std::string(StdIni::GetFilePath()), std::filesystem::current_path().string() + "/lirenne.ini");

        // From here the path is the caller's, which the shutdown must keep: k=3 goes to the fixed
        // folder though the current one is still second.
        StdIni::SetFilePath(fixed.File("lirenne.ini").c_str());
        stdIni_Shutdown();
        StdIni("s").SetInt("k", 3);
    }
    EXPECT_NE(first.Read("lirenne.ini").find("k=1"), std::string::npos);
    EXPECT_NE(second.Read("lirenne.ini").find("k=2"), std::string::npos);
    EXPECT_NE(fixed.Read("lirenne.ini").find("k=3"), std::string::npos);
    StdIni::SetFilePath(testSandbox_IniPath());
}

// A handle made before the shutdown, as a module's settings handle is, reads
// and writes the options file of the current folder after it, not a file of
// no name.
TEST(StdIni, AHandleKeptAcrossAShutdownStillReachesTheOptionsFile)
{
    TestTempDir dir;
    dir.Write("lirenne.ini", "[mixer]\nspeakerType=3\n");
    StdIni::SetFilePath(nullptr);
    {
        TestScopedCwd cwd(dir.Path());
        StdIni kept("mixer");
        EXPECT_EQ(kept.GetInt("speakerType", 0), 3);
        stdIni_Shutdown();
        EXPECT_EQ(kept.GetInt("speakerType", 0), 3);
        kept.SetInt("speakerType", 2);
        EXPECT_EQ(std::string(StdIni::GetFilePath()), std::filesystem::current_path().string() + "/lirenne.ini");
    }
    EXPECT_NE(dir.Read("lirenne.ini").find("speakerType=2"), std::string::npos);
    StdIni::SetFilePath(testSandbox_IniPath());
}

TEST(StdIni, AnOptionsFileInAnyCaseIsTheOneReadAndWritten)
{
    TestTempDir dir;
    dir.Write("LIRENNE.INI", "\xEF\xBB\xBF[Render]\r\nGamma=5\r\n");
    StdIni::SetFilePath(nullptr);
    {
        TestScopedCwd cwd(dir.Path());
        StdIni ini("render");
        EXPECT_EQ(ini.GetInt("gamma", 0), 5);  // behind the byte-order mark
        ini.SetInt("gamma", 7);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/lirenne.ini"));
    // Just the digit changes: the byte-order mark, the line ends and the file's own spelling of
    // Gamma stay, though the key was given in lower case.
    EXPECT_EQ(dir.Read("LIRENNE.INI"), "\xEF\xBB\xBF[Render]\r\nGamma=7\r\n");
    StdIni::SetFilePath(testSandbox_IniPath());
}
