/*
 * Exercises file access that accepts either slash and any letter case, on temporary folders and on
 * files held in memory. Paths are resolved to the spelling on disk, then opened, listed, written,
 * renamed or deleted through the same layer. Lookups can be remembered between calls, so several
 * tests change the disk directly and check that the next lookup notices. Memory files and injected
 * failures outlive a single call, so the tests using them clear them before they end.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/platFile.h"
#include "support/tempDataTree.h"

namespace {

// Reads until a call returns 0 and appends by byte count, so embedded zero bytes survive. The
// handle stays open and the caller must close it.
std::string ReadAllText(PlatFile* f)
{
    std::string s;
    char buf[256];
    size_t n;
    while ((n = platFile_Read(f, buf, sizeof buf)) > 0) s.append(buf, n);
    return s;
}

}  // namespace

TEST(PlatFile, EveryElementResolvesWithoutCase)
{
    TempDataTree tree;
    tree.WriteText("UI/titlescreen.KUI", "menu\n");
    // Folder and file both differ in case from what was written, and the separators are
    // backslashes, so success needs each of these elements matched by folding.
    std::string game = tree.Path() + "\\ui\\TitleScreen.kui";
    PlatFile* f = platFile_Open(game.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAllText(f), "menu\n");
    EXPECT_EQ(platFile_Close(f), 1);

    std::string real;
    EXPECT_TRUE(platFile_ResolvePath(game.c_str(), real));
    EXPECT_EQ(real, tree.Path() + "/UI/titlescreen.KUI");
    EXPECT_TRUE(platFile_Exists((tree.Path() + "\\ui").c_str()));
    EXPECT_TRUE(platFile_IsFolder((tree.Path() + "\\ui").c_str()));
    EXPECT_EQ(platFile_GetSize(game.c_str()), 5);
    // A folder is not a file to read.
    EXPECT_EQ(platFile_Open((tree.Path() + "\\ui").c_str(), "rb"), nullptr);
}

TEST(PlatFile, AnExactNameWinsOverACaseVariant)
{
    // These two names can exist side by side only on a case-sensitive file system; elsewhere the
    // second write would replace the first.
    TempDataTree tree;
    tree.WriteText("Foo.txt", "upper");
    tree.WriteText("foo.txt", "lower");
    std::string real;
    ASSERT_TRUE(platFile_ResolvePath((tree.Path() + "/foo.txt").c_str(), real));
    EXPECT_EQ(real, tree.Path() + "/foo.txt");
    // This spelling equals neither name and folds to both. Exact order then decides, and 'F' sorts
    // before 'f', so Foo.txt is chosen.
    ASSERT_TRUE(platFile_ResolvePath((tree.Path() + "/FOO.TXT").c_str(), real));
    EXPECT_EQ(real, tree.Path() + "/Foo.txt");  // the first by folded, then exact order
}

TEST(PlatFile, CreatedFilesKeepTheirCaseAndExistingFoldersAreMatched)
{
    TempDataTree tree;
    tree.MakeDir("SAVES");
    std::string p = tree.Path() + "\\saves\\NewGame.KSG";
    PlatFile* f = platFile_Open(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(platFile_Write(f, "abc", 3), 3u);
    EXPECT_EQ(platFile_Close(f), 1);
    EXPECT_EQ(tree.ReadText("SAVES/NewGame.KSG"), "abc");

    // Writing again in another case replaces that file rather than adding one.
    f = platFile_Open((tree.Path() + "/Saves/newgame.ksg").c_str(), "w");
    ASSERT_NE(f, nullptr);
    platFile_Write(f, "xy", 2);
    platFile_Close(f);
    // The result is "xy" and not "xyc", so opening with "w" also cut the old three bytes.
    EXPECT_EQ(tree.ReadText("SAVES/NewGame.KSG"), "xy");
    EXPECT_FALSE(tree.Exists("SAVES/newgame.ksg"));

    EXPECT_EQ(platFile_CreateFolder((tree.Path() + "\\saves\\Slot01").c_str()), 1);
    EXPECT_TRUE(tree.Exists("SAVES/Slot01"));
    // SLOT01 folds to the existing Slot01, so creation reports 0 rather than adding a second
    // folder.
    EXPECT_EQ(platFile_CreateFolder((tree.Path() + "\\saves\\SLOT01").c_str()), 0);
}

TEST(PlatFile, TheFolderCacheSeesFilesAddedAfterALookup)
{
    TempDataTree tree;
    tree.WriteText("Misc/a.txt", "a");
    std::string real;
    EXPECT_FALSE(platFile_ResolvePath((tree.Path() + "/misc/B.TXT").c_str(), real));
    tree.WriteText("Misc/b.txt", "b");  // written behind the layer's back
    EXPECT_TRUE(platFile_ResolvePath((tree.Path() + "/misc/B.TXT").c_str(), real));
    EXPECT_EQ(real, tree.Path() + "/Misc/b.txt");
}

// A name not there is remembered as missing only while the folders that told
// so are unchanged: a file written behind the layer's back after the miss, in
// any case and in a folder that was not there either, is found.
TEST(PlatFile, AMissIsForgottenOnceTheFolderThatToldItChanges)
{
    struct Case {
        const char* lookedFor;
        const char* written;
    } cases[] = {
        {"Ui\\x.kfd", "Ui/x.kfd"},
        {"Ui\\Materials\\y.tga", "Ui/Materials/y.tga"},
        {"z.txt", "Z.TXT"},
        {"New\\w.txt", "New/w.txt"},
    };
    TempDataTree tree;
    tree.MakeDir("Ui");
    // The age grows by a minute each round, so a folder's time differs from the one set in the
    // round before, even after being put back into the past.
    int age = 3600;
    for (const Case& c : cases) {
        // Folders last changed long ago: their listings, and so the miss, are trusted.
        for (const char* folder : {"", "Ui"}) {
            timespec times[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, tree.Abs(folder).c_str(), times, 0), 0);
        }
        age += 60;
        // The first lookup establishes the miss; the second can be answered from what was
        // remembered.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(platFile_OpenWithin(tree.Path().c_str(), c.lookedFor, "rb"), nullptr) << c.lookedFor;
        // The folder that changes is the deepest one that already existed. For New/w.txt it is the
        // tree's root, which gains New; for Ui/Materials/y.tga it is Ui, which gains Materials. A
        // miss tied only to the absent folder would go stale here.
        ASSERT_TRUE(tree.WriteText(c.written, "there"));
        PlatFile* f = platFile_OpenWithin(tree.Path().c_str(), c.lookedFor, "rb");
        ASSERT_NE(f, nullptr) << c.lookedFor;
        EXPECT_EQ(ReadAllText(f), "there");
        platFile_Close(f);
    }
}

// A name remembered as missing on disk is still looked for among the memory
// files made after the miss, and a memory file's bytes replaced under its
// name are the ones read.
TEST(PlatFile, AMemoryFileMadeAfterAMissIsFound)
{
    TempDataTree tree;
    tree.MakeDir("Ui");
    for (const char* folder : {"", "Ui"}) {
        timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, tree.Abs(folder).c_str(), times, 0), 0);
    }
    const std::string inUi = tree.Path() + "/Ui/Late.kfd";
    for (int i = 0; i < 2; ++i) EXPECT_EQ(platFile_OpenWithin(tree.Path().c_str(), "Ui\\late.kfd", "rb"), nullptr);
    platFile_AddMemoryFile(inUi.c_str(), "one", 3);
    PlatFile* f = platFile_OpenWithin(tree.Path().c_str(), "Ui\\late.kfd", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAllText(f), "one");
    platFile_Close(f);
    platFile_AddMemoryFile(inUi.c_str(), "two", 3);
    f = platFile_OpenWithin(tree.Path().c_str(), "UI/LATE.KFD", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAllText(f), "two");
    platFile_Close(f);
    // Nothing was written to disk under this name, so removing the memory file must make the
    // lookup miss again.
    platFile_RemoveMemoryFile(inUi.c_str());
    EXPECT_EQ(platFile_OpenWithin(tree.Path().c_str(), "Ui\\late.kfd", "rb"), nullptr);
    platFile_ClearMemoryFiles();
}

TEST(PlatFile, WildcardsMatchWithoutCase)
{
    // The pattern must cover the whole name, so a.kob.bak fails *.kob. A question mark needs one
    // character, while a star can match none. A dot in the pattern may match the end of a name
    // without one, as with *.* on README and x.* on x.
    const struct { const char *pattern, *name; bool match; } cases[] = {
        {"*.KOB", "a.kob", true},     {"*.kob", "A.KOB", true},  {"*.kob", "a.kob.bak", false},
        {"*.*", "README", true},      {"*.*", ".", true},        {"*.*", "..", true},
        {"*.kob", ".", false},        {"FOO", "foo", true},      {"f?o.t*", "FOO.TXT", true},
        {"f?o", "fo", false},         {"*", "", true},           {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},   {"*.", "name.", true},     {"x.*", "x", true},
        {"x.*", "y", false},
    };
    for (auto c : cases)
        EXPECT_EQ(platFile_MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(PlatFile, SearchesAreSortedAndIncludeTheDotEntries)
{
    TempDataTree tree;
    tree.WriteText("d/Beta.kob", "");
    tree.WriteText("d/alpha.KOB", "");
    tree.WriteText("d/gamma.txt", "");
    tree.MakeDir("d/Sub");
    std::vector<PlatDirEntry> out;
    ASSERT_TRUE(platFile_Search((tree.Path() + "\\D\\*.kob").c_str(), out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].name, "alpha.KOB");
    EXPECT_EQ(out[1].name, "Beta.kob");

    // The vector still holds the two earlier results; six names afterwards show that a search
    // replaces its contents instead of appending.
    ASSERT_TRUE(platFile_Search((tree.Path() + "/d/*.*").c_str(), out));
    std::vector<std::string> names;
    for (auto& e : out) names.push_back(e.name + (e.bFolder ? "/" : ""));
    // Order ignores case, so alpha precedes Beta although 'B' is the smaller byte, and folders are
    // sorted among the files.
    EXPECT_EQ(names, (std::vector<std::string>{"./", "../", "alpha.KOB", "Beta.kob", "gamma.txt", "Sub/"}));
    EXPECT_GT(out[2].writeTime, 116444736000000000ull);  // after 1970 in 1601-based steps

    EXPECT_FALSE(platFile_Search((tree.Path() + "/missing/*.*").c_str(), out));
}

TEST(PlatFile, MemoryFilesReadLikeFilesAndTouchNoDisk)
{
    const char text[] = "line one\nx";
    // Subtracting 1 drops the string's terminating zero, leaving 9 bytes for the first line and 1
    // for the second, 10 in total.
    platFile_AddMemoryFile("Strings\\Fuzz.kls", text, sizeof text - 1);
    EXPECT_TRUE(platFile_Exists("./strings/FUZZ.KLS"));
    PlatFile* f = platFile_Open("strings/fuzz.kls", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(platFile_IsMemory(f));
    EXPECT_EQ(platFile_Size(f), 10);
    char line[64];
    size_t used = 0;
    ASSERT_NE(platFile_Gets(f, line, sizeof line, &used), nullptr);
    EXPECT_STREQ(line, "line one\n");
    EXPECT_EQ(used, 9u);
    ASSERT_NE(platFile_Gets(f, line, sizeof line), nullptr);
    EXPECT_STREQ(line, "x");
    EXPECT_TRUE(platFile_Eof(f));
    EXPECT_EQ(platFile_Gets(f, line, sizeof line), nullptr);
    EXPECT_EQ(platFile_Seek(f, -1, 0), 0);
    // Origin 2 counts from the end, so the position becomes 10 - 2 = 8. A successful seek also
    // clears the end-of-file state left by reading the last line.
    EXPECT_EQ(platFile_Seek(f, -2, 2), 1);
    EXPECT_FALSE(platFile_Eof(f));
    EXPECT_EQ(platFile_Tell(f), 8);
    EXPECT_EQ(platFile_Seek(f, 0, 3), 0);
    EXPECT_EQ(platFile_Write(f, "no", 2), 0u);  // memory files are read only
    platFile_Close(f);
    platFile_RemoveMemoryFile("STRINGS/fuzz.kls");
    EXPECT_EQ(platFile_Open("strings/fuzz.kls", "rb"), nullptr);
    platFile_ClearMemoryFiles();
}

TEST(PlatFile, InjectedFailuresHitTheCountedOperationInTurn)
{
    TempDataTree tree;
    std::string a = tree.Abs("a.tmp"), b = tree.Abs("b.dat");
    // A "save": two writes, a flush and a rename. Count its steps, then fail each.
    auto save = [&]() {
        PlatFile* f = platFile_Open(a.c_str(), "wb");
        if (!f) return false;
        bool ok = platFile_Write(f, "new", 3) == 3 && platFile_Write(f, "!", 1) == 1 && platFile_Flush(f);
        // Close comes first in the expression so that it runs even after a failed write; the other
        // order would skip it and leak the handle. Keeping ok stops a later successful close from
        // hiding an earlier failure.
        ok = platFile_Close(f) && ok;
        return ok && platFile_Rename(a.c_str(), b.c_str());
    };
    tree.WriteText("b.dat", "old");
    // A failure index this high is never reached, so this run just counts the operations.
    platFile_InjectFailure(PLATFILE_OP_ALL, UINT32_MAX, false);
    ASSERT_TRUE(save());
    uint32_t steps = platFile_GetOpCount();
    EXPECT_EQ(steps, 5u);  // write, write, flush, flush at close, rename
    // Indices 0 to 4 hit the first write, the second write, the flush, the flush at close and the
    // rename. The old content must survive each one, because b.dat is untouched until the rename
    // succeeds.
    for (uint32_t n = 0; n < steps; ++n) {
        tree.WriteText("b.dat", "old");
        platFile_InjectFailure(PLATFILE_OP_ALL, n, false);
        EXPECT_FALSE(save()) << "step " << n;
        EXPECT_EQ(tree.ReadText("b.dat"), "old") << "step " << n;
    }
    // Passing true keeps the failure in force, so both renames fail until it is cleared.
    platFile_InjectFailure(PLATFILE_OP_RENAME, 0, true);
    EXPECT_EQ(platFile_Rename(b.c_str(), a.c_str()), 0);
    EXPECT_EQ(platFile_Rename(b.c_str(), a.c_str()), 0);
    platFile_ClearFailure();
    EXPECT_EQ(platFile_Rename(b.c_str(), a.c_str()), 1);
}

TEST(PlatFile, AReadOnlyFileIsNotDeleted)
{
    TempDataTree tree;
    tree.WriteText("keep.ksg", "x");
    // On POSIX systems, removing a file depends on the folder's permissions and not the file's
    // own, so the refusal has to come from the layer checking the mode.
    chmod(tree.Abs("keep.ksg").c_str(), 0444);
    EXPECT_EQ(platFile_Delete((tree.Path() + "/KEEP.ksg").c_str()), 0);
    EXPECT_TRUE(tree.Exists("keep.ksg"));
    chmod(tree.Abs("keep.ksg").c_str(), 0644);
    EXPECT_EQ(platFile_Delete((tree.Path() + "/KEEP.ksg").c_str()), 1);
    EXPECT_FALSE(tree.Exists("keep.ksg"));
    EXPECT_EQ(platFile_Delete((tree.Path() + "/KEEP.ksg").c_str()), 0);
}
