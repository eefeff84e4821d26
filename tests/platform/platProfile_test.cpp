/*
 * Runs the ini file calls on real files in a temporary folder and compares both the values read
 * back and the exact bytes left on disk. Most reads go through the fixture's Get, while writes and
 * repairs are checked by reading the whole file again. The reads share a parse of the last file, a
 * hold count and a memory of reported lines that live outside the fixture, so what one call leaves
 * behind can change what the next one gives. The tests of holding, of shutdown and of rewritten
 * files depend on that order of calls.
 */
#include <gtest/gtest.h>

#include "platform/platProfile.h"
#include "support/testTempDir.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

struct ProfileFixture : testing::Test {
    TestTempDir dir;
    // Members are set up in the order they are declared, so dir must stay above path, whose value
    // comes from it. No file exists at this path until a test writes one.
    std::string path = dir.File("test.ini");
    std::string Get(const char* section, const char* key, const char* def = "<none>")
    {
        char buf[256];
        platProfile_GetString(section, key, def, buf, sizeof buf, path.c_str());
        return buf;
    }
};

}  // namespace

TEST_F(ProfileFixture, ReadsWithTheWindowsRules)
{
    dir.Write("test.ini",
              "; a comment\r\n"
              "[Render]\r\n"
              "  Gamma =  1.5  \r\n"
              "Name=\"quoted value\"\r\n"
              "Empty=\r\n"
              "Neg=-12abc\r\n"
              "Text=abc\r\n"
              "[ other ]\r\n"
              "Gamma=2\r\n"
              "[render]\r\n"
              "Gamma=ignored: the first section of a name wins\r\n");
    // The blanks around both the key and the value are dropped: "  Gamma =  1.5  " gives "1.5".
    // The second [render] section also has a Gamma, which must not win.
    EXPECT_EQ(Get("render", "GAMMA"), "1.5");
    EXPECT_EQ(Get("RENDER", "name"), "quoted value");
    EXPECT_EQ(Get("Other", "gamma"), "2");
    EXPECT_EQ(Get("Render", "Missing"), "<none>");
    EXPECT_EQ(Get("Nowhere", "Gamma"), "<none>");
    // A key with nothing after the "=" still counts as found, so the default is not used here,
    // though GetInt below does fall back to it for the same key.
    EXPECT_EQ(Get("Render", "Empty"), "");

    const char* p = path.c_str();
    // The number is read from the front and stops at the first character that does not belong to
    // it: "-12abc" gives -12.
    EXPECT_EQ(platProfile_GetInt("Render", "Neg", 7, p), -12);
    EXPECT_EQ(platProfile_GetInt("Render", "Text", 7, p), 7);  // no number: the default
    EXPECT_EQ(platProfile_GetInt("Render", "Empty", 7, p), 7);
    EXPECT_EQ(platProfile_GetInt("Render", "Missing", 7, p), 7);
}

TEST_F(ProfileFixture, GetStringCutsToTheBuffer)
{
    dir.Write("test.ini", "[s]\nk=abcdefgh\n");
    // Filled with x so that the terminator has to come from the call. Four bytes hold "abc" and
    // the zero, and the result is 3: the characters copied, not the 8 the value has.
    char buf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(platProfile_GetString("s", "k", "", buf, sizeof buf, path.c_str()), 3u);
    EXPECT_STREQ(buf, "abc");
    char def[3];
    // The default obeys the same limit as a value: three bytes leave room for "lo" and the
    // terminator.
    platProfile_GetString("s", "none", "long default", def, sizeof def, path.c_str());
    EXPECT_STREQ(def, "lo");
}

TEST_F(ProfileFixture, WritesUpdateInPlaceAndKeepTheRest)
{
    dir.Write("test.ini",
              "; keep me\r\n"
              "[A]\r\n"
              "One=1\r\n"
              "Two=2\r\n"
              "\r\n"
              "[B]\r\n"
              "x=y\r\n");
    const char* p = path.c_str();
    // The names match in any case, but the file keeps its own spelling: the line becomes "One=11",
    // not "ONE=11".
    ASSERT_TRUE(platProfile_WriteString("a", "ONE", "11", p));
    // A new key goes after the last line of its section that is not blank, so the empty line
    // before [B] stays where it was.
    ASSERT_TRUE(platProfile_WriteString("A", "Three", "3", p));
    // A section the file lacks is added at the end, with an empty line before it and the CR LF
    // ends the file already uses.
    ASSERT_TRUE(platProfile_WriteString("C", "New", "n", p));
    EXPECT_EQ(dir.Read("test.ini"),
              "; keep me\r\n"
              "[A]\r\n"
              "One=11\r\n"
              "Two=2\r\n"
              "Three=3\r\n"
              "\r\n"
              "[B]\r\n"
              "x=y\r\n"
              "\r\n"
              "[C]\r\n"
              "New=n\r\n");
}

TEST_F(ProfileFixture, WritingCreatesTheFileAndNoTempFileStays)
{
    const char* p = path.c_str();
    ASSERT_TRUE(platProfile_WriteString("S", "K", "v", p));
    EXPECT_EQ(dir.Read("test.ini"), "[S]\nK=v\n");
    EXPECT_EQ(Get("s", "k"), "v");
    // Counts what is in the folder after the write. A leftover working file beside test.ini would
    // make this 2.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Path())) (void)e, ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(ProfileFixture, ALineEndInAValueCannotPlantAKey)
{
    const char* p = path.c_str();
    // The value is cut at its first line end. Written whole, it would become three lines, and the
    // last two would read back as a section T with a key of its own.
    platProfile_WriteString("S", "Name", "bob\n[T]\nevil=1", p);
    EXPECT_EQ(Get("S", "Name"), "bob");
    EXPECT_EQ(Get("T", "evil"), "<none>");
}

TEST_F(ProfileFixture, AFailedWriteKeepsTheOldFile)
{
    // The parent folders do not exist, and the write reports failure instead of making them.
    std::string missing = dir.File("no/such/folder/test.ini");
    EXPECT_FALSE(platProfile_WriteString("S", "K", "v", missing.c_str()));
    dir.Write("test.ini", "[S]\nK=old\n");
    // Without write permission on the folder no new file can be made in it, though test.ini itself
    // could still be opened for writing. This makes a write that needs a second file fail before
    // the old one is touched.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    bool wrote = platProfile_WriteString("S", "K", "new", path.c_str());
    // Given back before the checks, so that a failing check cannot leave behind a folder whose
    // files cannot be removed.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all);
    // Root is not bound by the permission bits, so the write may succeed there and its result is
    // not checked.
    if (getuid() != 0) {
        EXPECT_FALSE(wrote);
    }
    if (!wrote) {
        EXPECT_EQ(dir.Read("test.ini"), "[S]\nK=old\n");
    }
}

TEST_F(ProfileFixture, EveryKindOfLineEndAndAByteOrderMarkReadAndAreKept)
{
    struct Case {
        const char* what;
        std::string text, written;
    };
    const std::string bom = "\xEF\xBB\xBF";
    // Each case gives the file before and after Width goes from 640 to 800, and all the other
    // bytes have to match. The CR LF case has no line end after its last line and must not gain
    // one. In the last case the lone CR counts as the end of an empty line, and the write turns it
    // into the LF the rest of the file uses.
    const Case cases[] = {
        {"LF", "[Video]\nWidth=640\n\n[Sound]\nVolume=3\n", "[Video]\nWidth=800\n\n[Sound]\nVolume=3\n"},
        {"CR LF", "[Video]\r\nWidth=640\r\n[Sound]\r\nVolume=3", "[Video]\r\nWidth=800\r\n[Sound]\r\nVolume=3"},
        {"CR alone", "[Video]\rWidth=640\r[Sound]\rVolume=3\r", "[Video]\rWidth=800\r[Sound]\rVolume=3\r"},
        {"a byte-order mark", bom + "[Video]\r\nWidth=640\r\n[Sound]\r\nVolume=3\r\n",
         bom + "[Video]\r\nWidth=800\r\n[Sound]\r\nVolume=3\r\n"},
        {"a lone CR starting a line", "[Video]\n\rWidth=640\n[Sound]\nVolume=3\n",
         "[Video]\n\nWidth=800\n[Sound]\nVolume=3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("test.ini", c.text);
        EXPECT_EQ(Get("video", "width"), "640");
        EXPECT_EQ(Get("sound", "volume"), "3");
        ASSERT_TRUE(platProfile_WriteString("Video", "Width", "800", path.c_str()));
        EXPECT_EQ(dir.Read("test.ini"), c.written);
    }
}

TEST_F(ProfileFixture, UnreadableLinesAreReportedOnceWithTheirNumber)
{
    dir.Write("test.ini", "; comment\n[Video\nWidth=640\njust words\n# another comment\n[Sound]\nVolume=3\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Get("video", "width"), "<none>");  // the header without its "]" is no section
    EXPECT_EQ(Get("sound", "volume"), "3");
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string header = path + "(2): not a section";
    EXPECT_NE(log.find(header), std::string::npos) << log;
    // The first and the last place of the text are the same only when it occurs once, although two
    // reads have gone through the file by now.
    EXPECT_EQ(log.find(header), log.rfind(header)) << "reported once for the same file: " << log;
    EXPECT_NE(log.find(path + "(4): not a section"), std::string::npos) << log;
    EXPECT_EQ(log.find("(1)"), std::string::npos) << log;
    EXPECT_EQ(log.find("(5)"), std::string::npos) << log;
}

TEST_F(ProfileFixture, AStartAfterAShutdownTellsTheUnreadableLinesAgain)
{
    dir.Write("test.ini", "[Video]\nWidth=640\njust words\n");
    const std::string line = path + "(3): not a section";
    // Within a round the second read must add no report. The shutdown at the end forgets what was
    // reported, so the next round has to log the line again even though the file has not changed.
    for (int start = 0; start < 2; ++start) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Get("video", "width"), "640");
        EXPECT_EQ(Get("video", "width"), "640");
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(line), std::string::npos) << "start " << start << ": " << log;
        EXPECT_EQ(log.find(line), log.rfind(line)) << "start " << start << ": " << log;
        platProfile_Shutdown();
    }
}

TEST_F(ProfileFixture, ADamagedFileIsSetAsideAndWrittenAgainWithItsReadableLines)
{
    const std::string damaged = "[Video]\nWidth=640\n\x01\x02garbage\xFF\njust words\n; a comment\n[Sound]\nVolume=3\n";
    dir.Write("test.ini", damaged);
    testing::internal::CaptureStderr();
    // 1 means the file was repaired; the calls at the end of the test show 0 for a file with
    // nothing to repair and for a missing one.
    EXPECT_EQ(platProfile_RepairFile(path.c_str()), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(path + ".bad"), std::string::npos) << log;
    EXPECT_EQ(dir.Read("test.ini.bad"), damaged);  // the player's file, whole
    EXPECT_EQ(dir.Read("test.ini"), "[Video]\nWidth=640\n; a comment\n[Sound]\nVolume=3\n");
    // A new key then goes into its section, not after the damage.
    EXPECT_TRUE(platProfile_WriteString("Video", "Height", "480", path.c_str()));
    // The comment line belongs to [Video], so the new key lands after it and before [Sound].
    EXPECT_EQ(dir.Read("test.ini"), "[Video]\nWidth=640\n; a comment\nHeight=480\n[Sound]\nVolume=3\n");
    // A sound file, and no file at all, are left alone.
    EXPECT_EQ(platProfile_RepairFile(path.c_str()), 0);
    EXPECT_EQ(platProfile_RepairFile(dir.File("missing.ini").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing.ini")));
}

TEST(PlatProfile, StructFormCarriesAChecksum)
{
    const uint8_t bytes[4] = {0x00, 0x00, 0xC0, 0x3F};  // 1.5f
    std::string text = platProfile_EncodeStruct(bytes, 4);
    // Two hex digits for each byte in memory order, then two for the checksum: 00 + 00 + C0 + 3F =
    // FF.
    EXPECT_EQ(text, "0000C03FFF");
    uint8_t back[4] = {};
    EXPECT_TRUE(platProfile_DecodeStruct(text, back, 4));
    EXPECT_EQ(0, memcmp(bytes, back, 4));

    struct Case { const char* text; };
    // In turn: a wrong checksum, no checksum, a byte too many, a character that is no hex digit,
    // and an empty text. The 9 checked below shows that a refused text leaves the output as it
    // was, so a caller can fill in defaults first.
    for (Case c : {Case{"0000C03FFE"}, Case{"0000C03F"}, Case{"0000C03FFF00"}, Case{"0000CG3FFF"}, Case{""}}) {
        uint8_t out[4] = {9, 9, 9, 9};
        EXPECT_FALSE(platProfile_DecodeStruct(c.text, out, 4)) << c.text;
        EXPECT_EQ(out[0], 9) << c.text;
    }
    EXPECT_TRUE(platProfile_DecodeStruct("0000c03fff", back, 4));  // either case of hex digit
}

// The reads look values up in the file they parsed last; what they give must
// be what the document itself finds, for every line a file may hold, and a
// file written again (even to the same length) is read again.
TEST_F(ProfileFixture, ReadsGiveWhatTheDocumentFindsAndFollowTheFile)
{
    // Holds the lines on which a lookup table and a walk through the document could differ: a key
    // before any section, names repeated in another case, a section without a name and a line
    // without "=".
    const std::string text =
        "orphan=before any section\n"
        "[Empty]\n"
        "[A]\n"
        "key=first\n"
        "KEY=second of a name\n"
        " spaced key = v \n"
        "[empty]\n"
        "late=in a later section of a name\n"
        "[a]\n"
        "key=later section\n"
        "other=later section\n"
        "[]\n"
        "blank=section without a name\n"
        "[B]\n"
        "key=b\n"
        "noequals\n";
    dir.Write("test.ini", text);
    PlatProfileFile doc;
    doc.Parse(text);
    const char* sections[] = {"A", "a", " A ", "Empty", "empty", "", "B", "Missing"};
    const char* keys[] = {"key", "KEY", "spaced key", "late", "other", "blank", "orphan", "noequals", "missing"};
    for (const char* s : sections) {
        for (const char* k : keys) {
            // Find is the yardstick here: a null result must match Get's default. The 8 section
            // names and 9 keys make 72 pairs, which include names with blanks around them and
            // names that are not in the file.
            const std::string* want = doc.Find(s, k);
            EXPECT_EQ(Get(s, k), want ? *want : std::string("<none>")) << "[" << s << "] " << k;
        }
    }

    // The same length, another value: read again, not taken from the last parse.
    dir.Write("test.ini", "[A]\nkey=aaaa\n");
    EXPECT_EQ(Get("A", "key"), "aaaa");
    // Both texts are 13 bytes long, so the file's size alone cannot show that it changed.
    dir.Write("test.ini", "[A]\nkey=bbbb\n");
    EXPECT_EQ(Get("A", "key"), "bbbb");
    // Once the file is gone, the values of the last parse must go too.
    std::filesystem::remove(path);
    EXPECT_EQ(Get("A", "key"), "<none>");
}

TEST_F(ProfileFixture, HeldReadsReadTheFileOnceAndSeeTheirOwnWrites)
{
    dir.Write("test.ini", "[s]\nk=1\n");
    platProfile_HoldReads();
    EXPECT_EQ(Get("s", "k"), "1");
    dir.Write("test.ini", "[s]\nk=2\n");  // changed from outside while the reads are held
    // The hold keeps the first parse in use, so the change made on disk is not seen yet.
    EXPECT_EQ(Get("s", "k"), "1");
    ASSERT_TRUE(platProfile_WriteString("s", "w", "written", path.c_str()));
    EXPECT_EQ(Get("s", "w"), "written");
    // The write worked from the file on disk, not from the held parse, so the outside change to k
    // was kept, and the held reads now see it together with the new key.
    EXPECT_EQ(Get("s", "k"), "2");
    platProfile_HoldReads();  // nested
    // Holds are counted: this release ends the inner one, and k=3 stays unseen until the second
    // release below.
    platProfile_ReleaseReads();
    dir.Write("test.ini", "[s]\nk=3\n");
    EXPECT_EQ(Get("s", "k"), "2");
    platProfile_ReleaseReads();
    EXPECT_EQ(Get("s", "k"), "3");
    platProfile_Shutdown();
}
