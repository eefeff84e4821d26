/*
 * Runs the folder functions against a temporary tree whose real names often differ in case and
 * separator from the ones asked for. A search is opened with a mode, drawn entry by entry, can be
 * reset, and is closed by its opener; counting and finding the first entry take the same folder,
 * mode and extension. Creating, deleting and removing are judged by what the tree then holds,
 * including a link that leads out of the removed folder and a read-only file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/stdDir.h"
#include "support/tempDataTree.h"

namespace {

// Marks folders with a trailing slash, so that one list shows both order and kind.
std::vector<std::string> Names(const std::string& folder, int mode, const char* ext)
{
    std::vector<std::string> out;
    StdDirSearch* s = stdDir_OpenSearch(folder.c_str(), mode, ext);
    StdDirEntry e;
    while (stdDir_NextFile(s, &e)) out.push_back(std::string(e.name) + (e.isFolder == 16 ? "/" : ""));
    stdDir_CloseSearch(s);
    return out;
}

using V = std::vector<std::string>;

}  // namespace

TEST(StdDir, SearchModesBuildTheirPatterns)
{
    TempDataTree tree;
    tree.WriteText("Data/one.KOB", "");
    tree.WriteText("Data/two.kob", "");
    tree.WriteText("Data/notes.txt", "");
    tree.WriteText("Data/bare", "");
    tree.WriteText("Data/ends.", "");
    // A folder that has the extension: mode 3 lists it too, while mode 1 leaves it out.
    tree.MakeDir("Data/Sub.kob");
    std::string d = tree.Path() + "\\data";

    StdDirSearch* s = stdDir_OpenSearch(d.c_str(), 3, "kob");
    EXPECT_EQ(std::string(s->pattern), d + "\\*.kob");
    stdDir_CloseSearch(s);

    // Names sort without regard to case, so one.KOB stands before Sub.kob although a capital S has
    // the lower code.
    EXPECT_EQ(Names(d, 0, nullptr), (V{"./", "../", "bare", "ends.", "notes.txt", "one.KOB", "Sub.kob/", "two.kob"}));
    EXPECT_EQ(Names(d, 1, nullptr), (V{"bare", "ends.", "notes.txt", "one.KOB", "two.kob"}));
    EXPECT_EQ(Names(d, 2, nullptr), (V{"./", "../", "Sub.kob/"}));
    EXPECT_EQ(Names(d, 3, "KOB"), (V{"one.KOB", "Sub.kob/", "two.kob"}));
    // An extension holding a dot is a whole name pattern inside the folder.
    EXPECT_EQ(Names(d, 3, "N*.TXT"), (V{"notes.txt"}));
    // Outside 0-3 the folder text is the pattern itself.
    EXPECT_EQ(Names(d + "\\ONE.kob", -1, nullptr), (V{"one.KOB"}));

    EXPECT_EQ(stdDir_CountFiles(d.c_str(), 1, nullptr), 5);
    StdDirEntry first;
    EXPECT_EQ(stdDir_FindFirst(d.c_str(), 3, "txt", &first), 1);
    EXPECT_STREQ(first.name, "notes.txt");
    EXPECT_EQ(stdDir_FindFirst(d.c_str(), 3, "wav", &first), 0);

    s = stdDir_OpenSearch(d.c_str(), 3, "kob");
    StdDirEntry e;
    ASSERT_TRUE(stdDir_NextFile(s, &e));
    ASSERT_TRUE(stdDir_NextFile(s, &e));
    // Two entries have been drawn, so getting one.KOB next shows the search back at its start.
    stdDir_ResetSearch(s);
    ASSERT_TRUE(stdDir_NextFile(s, &e));
    EXPECT_STREQ(e.name, "one.KOB");
    stdDir_CloseSearch(s);
    EXPECT_EQ(stdDir_NextFile(nullptr, &e), 0);
}

TEST(StdDir, ExistsCreateDeleteRemove)
{
    TempDataTree tree;
    tree.WriteText("SaveGames/slot1/!main.ksg", "x");
    EXPECT_EQ(stdDir_Exists((tree.Path() + "\\savegames\\SLOT1").c_str()), 1);
    EXPECT_EQ(stdDir_Exists((tree.Path() + "\\savegames\\slot1\\!MAIN.KSG").c_str()), 1);
    EXPECT_EQ(stdDir_Exists((tree.Path() + "\\savegames\\slot2").c_str()), 0);
    // A folder written with a separator after it, as a shell completes one
    // ("-user mods/"), is that folder; a file so written is nothing.
    EXPECT_EQ(stdDir_Exists((tree.Path() + "/savegames/slot1/").c_str()), 1);
    EXPECT_EQ(stdDir_Exists((tree.Path() + "\\savegames\\slot1\\\\").c_str()), 1);
    EXPECT_EQ(stdDir_Exists((tree.Path() + "/savegames/slot1/!main.ksg/").c_str()), 0);
    EXPECT_EQ(stdDir_Exists((tree.Path() + "/savegames/slot2/").c_str()), 0);
    EXPECT_NE(stdDir_Create((tree.Path() + "\\savegames\\Slot2").c_str()), 0);
    // The parent is matched to SaveGames as it stands on disk, while the new folder takes the case
    // asked for.
    EXPECT_TRUE(tree.Exists("SaveGames/Slot2"));
    EXPECT_EQ(stdDir_Remove((tree.Path() + "\\savegames\\slot1").c_str()), 0);  // not empty
    EXPECT_NE(stdDir_DeleteFile((tree.Path() + "\\savegames\\slot1\\!main.ksg").c_str()), 0);
    EXPECT_NE(stdDir_Remove((tree.Path() + "\\savegames\\slot1").c_str()), 0);
    EXPECT_FALSE(tree.Exists("SaveGames/slot1"));
}

TEST(StdDir, RemoveTreeRemovesEverythingOrStopsAtAReadOnlyFile)
{
    TempDataTree tree;
    tree.WriteText("T/a.txt", "a");
    tree.WriteText("T/Deep/b.txt", "b");
    tree.WriteText("T/Deep/er/c.txt", "c");
    tree.WriteText("Outside/keep.txt", "k");
    ASSERT_EQ(symlink(tree.Abs("Outside").c_str(), tree.Abs("T/link").c_str()), 0);
    EXPECT_EQ(stdDir_RemoveTree((tree.Path() + "\\t").c_str()), 1);
    EXPECT_FALSE(tree.Exists("T"));
    EXPECT_TRUE(tree.Exists("Outside/keep.txt"));  // a link is removed, never followed

    tree.WriteText("R/a.txt", "a");
    tree.WriteText("R/Sub/locked.txt", "l");
    tree.WriteText("R/Sub/z.txt", "z");
    // The system lets a read-only file be deleted when its folder is writable, so the refusal has
    // to come from RemoveTree's own look at the file.
    chmod(tree.Abs("R/Sub/locked.txt").c_str(), 0444);
    EXPECT_EQ(stdDir_RemoveTree(tree.Abs("R").c_str()), 0);
    EXPECT_TRUE(tree.Exists("R/Sub/locked.txt"));
    EXPECT_TRUE(tree.Exists("R/Sub/z.txt"));  // stopped at the first failure
    // a.txt sorts before Sub and was removed first: a call that fails leaves the tree partly gone.
    EXPECT_FALSE(tree.Exists("R/a.txt"));
    EXPECT_EQ(stdDir_RemoveTree(tree.Abs("Missing").c_str()), 0);
}
