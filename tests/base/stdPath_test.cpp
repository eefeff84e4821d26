/*
 * Checks path helpers that work on caller-owned character buffers and on names that must stay
 * inside a folder. Each call gets a literal path, and both its result and the text left in the
 * buffer are compared. Small buffers show which helpers refuse a result that doesn't fit and which
 * cut it short. The last test covers the checks that reject names able to leave their folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/stdPath.h"
#include "base/stdString.h"

TEST(StdPath, BaseNameAndExtension)
{
    EXPECT_STREQ(stdPath_GetBaseName("Ui\\Materials\\torch.kam"), "torch.kam");
    EXPECT_STREQ(stdPath_GetBaseName("plain"), "plain");
    EXPECT_STREQ(stdPath_GetExtension("Ui\\torch.kam"), "kam");
    EXPECT_STREQ(stdPath_GetExtension("a.b.tar"), "tar");
    // A dot in the folder is not the file's extension.
    EXPECT_EQ(stdPath_GetExtension("Data.old\\readme"), nullptr);
    EXPECT_STREQ(stdPath_GetExtension("name."), "");
}

TEST(StdPath, AddAndChangeExtensionStayInsideTheBuffer)
{
    char p[12] = "Data.d\\file";
    // The eleven characters and the terminator already fill p. The refusal leaves the text whole,
    // with no half-written extension.
    EXPECT_EQ(stdPath_AddExtension(p, sizeof p, "x"), 0);  // would need 14 bytes
    EXPECT_STREQ(p, "Data.d\\file");
    char q[32] = "Data.d\\file";
    EXPECT_EQ(stdPath_AddExtension(q, sizeof q, "kob"), 1);
    EXPECT_STREQ(q, "Data.d\\file.kob");
    EXPECT_EQ(stdPath_AddExtension(q, sizeof q, "tga"), 0);  // already has one
    EXPECT_EQ(stdPath_ChangeExtension(q, sizeof q, "tga"), 1);
    EXPECT_STREQ(q, "Data.d\\file.tga");
    char r[10] = "abc.d";
    // "abc.longer" needs 11 bytes with its terminator and r has 10, so the old extension must
    // survive.
    EXPECT_EQ(stdPath_ChangeExtension(r, sizeof r, "longer"), 0);
    EXPECT_STREQ(r, "abc.d");
}

// A name a reader looked up with its own extension in capitals is told as the
// modder's file is named; a name given in capitals or in mixed case stays.
TEST(StdPath, AMessageTellsTheReadersCapitalExtensionInSmallLetters)
{
    // Backslashes come out as slashes in every row. "LEVEL01.KIL" keeps its capitals because the
    // name itself is in capitals, and ".KSG" keeps them because no name stands before the dot.
    const struct {
        const char* path;
        const char* told;
    } cases[] = {
        {"Levels\\level01.KIL", "Levels/level01.kil"},
        {"Misc\\Templates\\global.KOT", "Misc/Templates/global.kot"},
        {"Guard.KAG", "Guard.kag"},
        {"level01.K2", "level01.k2"},
        {"LEVEL01.KIL", "LEVEL01.KIL"},
        {"notes.Txt", "notes.Txt"},
        {"sample.ksc", "sample.ksc"},
        {"Data.OLD\\README", "Data.OLD/README"},
        {"saves\\.KSG", "saves/.KSG"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char out[64];
        stdPath_CopyForMessage(out, sizeof out, c.path);
        EXPECT_STREQ(out, c.told) << c.path;
    }
    char small[8];
    // Eight bytes hold seven characters and the terminator, so the lowered extension is cut after
    // "kil".
    stdPath_CopyForMessage(small, sizeof small, "abc.KILXYZ");
    EXPECT_STREQ(small, "abc.kil");
}

TEST(StdPath, StripClearTitle)
{
    char a[32] = "x.y\\name.ext";
    EXPECT_STREQ(stdPath_StripExtension(a), "ext");
    EXPECT_STREQ(a, "x.y\\name");
    // The dot still left belongs to the folder "x.y", so there is nothing more to strip.
    EXPECT_EQ(stdPath_StripExtension(a), nullptr);
    char b[32] = "name.ext";
    // Unlike stripping, clearing keeps the dot.
    stdPath_ClearExtension(b);
    EXPECT_STREQ(b, "name.");
    char c[32] = "C:\\games\\level.kil";
    // The title is moved to the front of c itself. The result is one more than its five letters.
    EXPECT_EQ(stdPath_GetTitle(c), 6u);
    EXPECT_STREQ(c, "level");
    char out[6];
    stdPath_CopyTitle(out, sizeof out, "Levels\\townhall.kil");
    EXPECT_STREQ(out, "townh");
    stdPath_CopyDirectory(out, sizeof out, "ab\\cd");
    EXPECT_STREQ(out, "ab");
}

TEST(StdPath, JoinCases)
{
    const struct { const char *folder, *name, *out; } cases[] = {
        {"", "file.txt", "file.txt"},
        {"Misc", "file.txt", "Misc\\file.txt"},
        {"Misc\\", "file.txt", "Misc\\file.txt"},
        {"/tmp/data/", "file.txt", "/tmp/data/file.txt"},
    };
    // A separator is put in only when the folder is not empty and does not already end in a slash
    // of either kind.
    for (auto c : cases) {
        char out[64];
        EXPECT_EQ(stdPath_Join(out, sizeof out, c.folder, c.name), 1);
        EXPECT_STREQ(out, c.out);
    }
    char small[8];
    // Join reports failure but still leaves a terminated, cut text: seven characters of
    // "Misc\file.txt". Callers must check the result before using the path.
    EXPECT_EQ(stdPath_Join(small, sizeof small, "Misc", "file.txt"), 0);
    EXPECT_STREQ(small, "Misc\\fi");
    char three[32];
    EXPECT_EQ(stdPath_Join3(three, sizeof three, "a", "b\\", "c"), 1);
    EXPECT_STREQ(three, "a\\b\\c");
}

TEST(StdPath, PlainNamesRefuseEverythingThatCouldClimbOrEscape)
{
    using namespace std::literals;
    EXPECT_TRUE(stdPath_IsPlainName("slot01", 32));
    EXPECT_TRUE(stdPath_IsPlainName("my path.kcp", 32));
    // The sv literals carry their length, so the zero byte inside "in\0side" reaches the check
    // instead of ending the text. "12345678" fails on length alone: eight characters do not pass a
    // limit of 8.
    for (std::string_view bad : {""sv, "."sv, ".."sv, "..\\x"sv, "a/b"sv, "a\\b"sv, "C:x"sv, "a::b"sv,
                                 "in\0side"sv, "12345678"sv})
        EXPECT_FALSE(stdPath_IsPlainName(bad, 8)) << std::string(bad);
    // Two dots are refused only as a whole path component, so "a..b" and "..." pass.
    for (std::string_view good : {"Ui\\TitleScreen.kui"sv, "a..b\\c"sv, ".\\x"sv, "...\\x"sv, "a/b/"sv})
        EXPECT_TRUE(stdPath_IsContainedPath(good)) << std::string(good);
    // "a/.." is refused although it would resolve to the starting folder: the component itself is
    // enough.
    for (std::string_view bad : {""sv, ".."sv, "..\\x"sv, "Ui\\..\\..\\etc"sv, "a/.."sv, "\\abs"sv, "/abs"sv,
                                 "C:\\x"sv, "c:x"sv, "a:b"sv, "ok\0/../x"sv})
        EXPECT_FALSE(stdPath_IsContainedPath(bad)) << std::string(bad);
    EXPECT_FALSE(stdPath_IsContainedPath(static_cast<const char*>(nullptr)));
}
