/*
 * Checks how stdFile turns a name and a category into an open handle. Root 0 is searched before
 * root 1, loose files come before archive members within a root, and the category supplies the
 * folders to try ahead of the bare name. Archives are opened when a root is set up, so the tests
 * write them before stdFile_Startup or a call that sets the root, while loose files are found as
 * soon as they exist. Reads then go through the handle, whichever kind of file is behind it, and
 * the fixture checks afterwards that no assertion was counted.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kobWriter.h"
#include "support/tempDataTree.h"

namespace {

// SetUp enters the tree before a test calls stdFile_Startup, so the starting folder, which serves
// as root 1, is that tree.
class StdFileTest : public ::testing::Test {
protected:
    // Destroyed with the fixture, after TearDown, so stdFile is shut down before the tree goes.
    TempDataTree tree;

    void SetUp() override
    {
        ASSERT_TRUE(tree.Enter());
        // The counter is global and outlives a test.
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        stdFile_Shutdown();
        // Checked after the shutdown, so an assertion raised while closing counts too; a test that
        // provokes some sets the count back itself.
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }

    static std::string Text(StdFileHandle h)
    {
        std::vector<uint8_t> b;
        EXPECT_TRUE(stdFile_ReadAll(h, b));
        return std::string(b.begin(), b.end());
    }
    static std::string OpenText(const char* name, int category)
    {
        StdFileHandle h = stdFile_Open(name, "rb", category);
        if (!h) return "<none>";
        std::string s = Text(h);
        stdFile_Close(h);
        return s;
    }
};

}  // namespace

TEST_F(StdFileTest, LooseFilesComeBeforeArchivesAndRootsInOrder)
{
    tree.WriteText("Misc/a.txt", "loose root 1");
    tree.Write("data.kob", KobWriter()
                               .AddText("misc/a.txt", "member root 1")
                               .AddText("misc/b.txt", "only in root 1's archive")
                               .Build());
    stdFile_Startup();
    ASSERT_EQ(stdFile_aRoots[1].numArchives, 1u);
    EXPECT_EQ(OpenText("a.txt", FILE_CATEGORY_MISC), "loose root 1");
    // The folder has no loose b.txt, so the search goes on into the archive, again without regard
    // to case.
    EXPECT_EQ(OpenText("B.TXT", FILE_CATEGORY_MISC), "only in root 1's archive");

    StdFileHandle h = stdFile_Open("b.txt", "rb", FILE_CATEGORY_MISC);
    char path[STDFILE_PATH_LEN];
    stdFile_GetPath(h, path);
    EXPECT_STREQ(path, "Misc\\b.txt");  // a member keeps the name as asked
    stdFile_Close(h);

    // An archive in root 0 hides both the loose file and the member of root 1.
    tree.Write("user/u.kob", KobWriter().AddText("Misc/A.TXT", "member root 0").Build());
    // Setting the root opens its archives, so u.kob had to be there first; the loose file written
    // below is found without another call.
    stdFile_SetExtraRoot("user");
    EXPECT_EQ(OpenText("a.txt", FILE_CATEGORY_MISC), "member root 0");
    tree.WriteText("user/Misc/a.txt", "loose root 0");
    EXPECT_EQ(OpenText("a.txt", FILE_CATEGORY_MISC), "loose root 0");
    // The path is built from the root, the category's folder and the name as asked.
    ASSERT_EQ(stdFile_GetFullPath("a.txt", FILE_CATEGORY_MISC, path), 1);
    EXPECT_STREQ(path, "user\\Misc\\a.txt");
    stdFile_SetExtraRoot("");
    EXPECT_EQ(stdFile_aRoots[0].path[0], 0);
    EXPECT_EQ(OpenText("a.txt", FILE_CATEGORY_MISC), "loose root 1");
}

TEST_F(StdFileTest, NamesResolveWithoutCaseOrSeparatorKind)
{
    tree.WriteText("UI/titlescreen.KUI", "layout");
    stdFile_Startup();
    EXPECT_EQ(OpenText("TitleScreen.kui", FILE_CATEGORY_UI), "layout");
    StdFileHandle h = stdFile_OpenPath("ui\\TitleScreen.kui", "rb");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(Text(h), "layout");
    stdFile_Close(h);
    EXPECT_EQ(stdFile_ExistsPath("Ui/TITLESCREEN.kui"), 1);
    EXPECT_EQ(stdFile_GetSize("ui\\titlescreen.kui"), 6);
    // 0 also stands for a file that is not there, so the size alone does not tell it from an empty
    // one.
    EXPECT_EQ(stdFile_GetSize("ui\\missing.kui"), 0);
}

TEST_F(StdFileTest, TheInstallMediumIsSearchedOnlyForLevelsVideoAndStreams)
{
    tree.WriteText("cd/Levels/town.kil", "level");
    tree.WriteText("cd/Video/logo.bik", "movie");
    tree.WriteText("cd/Sounds/Music/theme.mp3", "music");
    tree.WriteText("cd/Misc/only.txt", "misc");
    stdFile_Startup();
    stdFile_SetCDRoot("cd", 1);
    EXPECT_EQ(OpenText("town.kil", FILE_CATEGORY_LEVELS), "level");
    EXPECT_EQ(OpenText("logo.bik", FILE_CATEGORY_VIDEO), "movie");
    EXPECT_EQ(OpenText("theme.mp3", FILE_CATEGORY_STREAMS), "music");
    EXPECT_EQ(OpenText("only.txt", FILE_CATEGORY_MISC), "<none>");
    // The category decides, not the folder in the name: asked for as MISC, the level is not looked
    // for on the medium.
    EXPECT_EQ(OpenText("Levels\\town.kil", FILE_CATEGORY_MISC), "<none>");
    EXPECT_EQ(stdFile_bUseCDRoot, 1);
    // A path has no category to hold it back, so the medium is searched as well.
    EXPECT_EQ(stdFile_ExistsPath("Misc\\only.txt"), 1);
}

// Each step adds the file to an earlier place and expects it to win over the ones already there.
TEST_F(StdFileTest, CategoryFoldersAreTriedInOrderBeforeTheBareName)
{
    tree.WriteText("torch.kam", "bare");
    stdFile_Startup();
    EXPECT_EQ(OpenText("torch.kam", FILE_CATEGORY_MATERIALS), "bare");
    tree.WriteText("Materials/New_Caldera/torch.kam", "last folder");
    EXPECT_EQ(OpenText("torch.kam", FILE_CATEGORY_MATERIALS), "last folder");
    tree.WriteText("Materials/torch.kam", "third folder");
    EXPECT_EQ(OpenText("torch.kam", FILE_CATEGORY_MATERIALS), "third folder");
    tree.Write("m.kob", KobWriter().AddText("ui/materials/torch.kam", "first folder, archive").Build());
    // Sets the same root again to have m.kob opened. Its member wins over a loose file in a later
    // folder, so folder order counts before loose or packed.
    stdFile_SetRoot(1, ".", 1);
    EXPECT_EQ(OpenText("torch.kam", FILE_CATEGORY_MATERIALS), "first folder, archive");
    // This category passes over the three folders that hold the name and gives the file in the
    // root itself.
    EXPECT_EQ(OpenText("torch.kam", FILE_CATEGORY_RESERVED), "bare");
    EXPECT_EQ(stdFile_aCategories[FILE_CATEGORY_STREAMS].numFolders, 3u);
    EXPECT_STREQ(stdFile_aCategories[FILE_CATEGORY_SOUNDS].apFolders[5], "Misc\\Foley");
}

TEST_F(StdFileTest, ThirtyTwoHandlesAtMost)
{
    tree.WriteText("Misc/f.txt", "x");
    stdFile_Startup();
    std::vector<StdFileHandle> open;
    for (int i = 0; i < 32; ++i) {
        StdFileHandle h = stdFile_Open("f.txt", "rb", FILE_CATEGORY_MISC);
        ASSERT_NE(h, 0u);
        open.push_back(h);
    }
    // With every slot taken, the 33rd open gives 0 like any other failure; closing one handle
    // makes room at once.
    EXPECT_EQ(stdFile_Open("f.txt", "rb", FILE_CATEGORY_MISC), 0u);
    stdFile_Close(open[7]);
    StdFileHandle again = stdFile_Open("f.txt", "rb", FILE_CATEGORY_MISC);
    EXPECT_EQ(again, open[7]);  // the lowest free slot
    // The handle in again equals open[7], so this loop closes each slot once.
    for (StdFileHandle h : open) stdFile_Close(h);
}

TEST_F(StdFileTest, WritesNeverLandInArchiveMembers)
{
    // The write below needs a loose Misc folder to land in; the archive's folder is no place for
    // it.
    tree.MakeDir("Misc");
    tree.Write("s.kob", KobWriter().AddText("misc/save.txt", "archived").Build());
    stdFile_Startup();
    StdFileHandle h = stdFile_Open("save.txt", "rb", FILE_CATEGORY_MISC);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(stdFile_Write("zz", 1, 2, h), 0u);
    EXPECT_EQ(stdFile_Printf(h, "%d", 5), 0);
    // The refused writes have not moved the reading position either.
    EXPECT_EQ(Text(h), "archived");
    stdFile_Close(h);

    // Update in place needs the loose file; the member is not an answer.
    EXPECT_EQ(stdFile_Open("save.txt", "r+b", FILE_CATEGORY_MISC), 0u);
    h = stdFile_Open("save.txt", "wb", FILE_CATEGORY_MISC);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(stdFile_Write("new", 1, 3, h), 3u);
    stdFile_Printf(h, " %s=%d", "n", 7);
    EXPECT_EQ(stdFile_Flush(h), 1);
    stdFile_Close(h);
    EXPECT_EQ(tree.ReadText("Misc/save.txt"), "new n=7");
    // The new loose file now comes before the member, whose own bytes are unchanged.
    EXPECT_EQ(OpenText("save.txt", FILE_CATEGORY_MISC), "new n=7");
}

TEST_F(StdFileTest, PathsThatWouldBeCutAreRefused)
{
    std::string root(100, 'u');
    std::string name = "Misc\\" + std::string(30, 'n');  // root + "\" + name is 136 characters
    // This file lies at the first 127 characters of the joined path, so a path cut to that length
    // would open it instead of failing.
    std::string cut = (root + "\\" + name).substr(0, 127);
    tree.WriteText(cut, "the wrong file");
    stdFile_Startup();
    ASSERT_EQ(stdFile_SetRoot(0, root.c_str(), 1), 1);
    EXPECT_EQ(stdFile_OpenPath(name.c_str(), "rb"), 0u);
    EXPECT_EQ(stdFile_OpenPath(std::string(128, 'a').c_str(), "rb"), 0u);
    EXPECT_EQ(stdFile_SetRoot(0, std::string(200, 'r').c_str(), 1), 0);
    // The refused call has emptied the root rather than left the 100-character one in use.
    EXPECT_EQ(stdFile_aRoots[0].path[0], 0);
}

TEST_F(StdFileTest, HostileNamesReachNothingOutsideTheRoots)
{
    tree.WriteText("secret.txt", "outside");
    tree.WriteText("game/Misc/ok.txt", "inside");
    tree.WriteText("user/mine.txt", "inside too");  // no Misc here: writes of Misc names go on to root 1
    // From inside game this link leads to the top of the tree, which is outside both roots.
    ASSERT_EQ(symlink(tree.Path().c_str(), tree.Abs("game/Misc/up").c_str()), 0);
    ASSERT_EQ(symlink("../../secret.txt", tree.Abs("game/Misc/leak.txt").c_str()), 0);
    ASSERT_EQ(symlink("ok.txt", tree.Abs("game/Misc/alias.txt").c_str()), 0);  // a link that stays inside
    stdFile_Startup();
    // Startup's root 1 is the tree itself; moving it to game puts secret.txt outside.
    stdFile_SetRoot(1, "game", 1);
    stdFile_SetRoot(0, tree.Abs("user").c_str(), 1);
    EXPECT_EQ(OpenText("ok.txt", FILE_CATEGORY_MISC), "inside");
    EXPECT_EQ(OpenText("alias.txt", FILE_CATEGORY_MISC), "inside");
    EXPECT_EQ(OpenText("mine.txt", FILE_CATEGORY_MISC), "inside too");

    std::string backslashed = tree.Abs("secret.txt");
    for (char& c : backslashed)
        if (c == '/') c = '\\';
    // The length 27 is given because the constructor would otherwise stop at the NUL after ok.txt.
    const std::string nul("ok.txt\0/../../../secret.txt", 27);
    const std::vector<std::string> hostile = {
        tree.Abs("secret.txt"),         // absolute
        tree.Abs("fresh.txt"),          // absolute, not there yet
        backslashed,                    // "\"-rooted
        "\\secret.txt",
        "/secret.txt",
        "C:\\secret.txt",               // drives
        "c:secret.txt",
        "C:/secret.txt",
        "..",                           // climbing
        "..\\secret.txt",
        "../secret.txt",
        "..\\..\\secret.txt",
        "Misc\\..\\..\\secret.txt",
        "Misc/../../secret.txt",
        ".\\..\\secret.txt",
        "Misc\\up\\secret.txt",         // links that lead out
        "Misc\\UP\\fresh.txt",
        "Misc\\leak.txt",
        "up\\secret.txt",
        std::string(128, 'a'),          // too long to hold
        "Misc\\" + std::string(200, 'n'),
    };
    for (const std::string& name : hostile) {
        SCOPED_TRACE(name);
        const char* n = name.c_str();
        // Write modes are tried as well, since there a wrong answer would create or change a file;
        // the checks after the loop look for that.
        for (const char* mode : {"rb", "r", "rt", "wb", "w", "a", "r+b"}) {
            EXPECT_EQ(stdFile_Open(n, mode, FILE_CATEGORY_MISC), 0u) << mode;
            // Without Misc in front, one step up is enough to leave the root: ..\secret.txt would
            // lead from game straight to the file outside.
            EXPECT_EQ(stdFile_Open(n, mode, FILE_CATEGORY_RESERVED), 0u) << mode;
            EXPECT_EQ(stdFile_OpenPath(n, mode), 0u) << mode;
            EXPECT_EQ(stdFile_OpenCategoryFILE(n, mode, FILE_CATEGORY_MISC), nullptr) << mode;
        }
        char path[STDFILE_PATH_LEN];
        std::vector<uint8_t> bytes;
        EXPECT_EQ(stdFile_Exists(n, FILE_CATEGORY_MISC), 0);
        EXPECT_EQ(stdFile_ExistsPath(n), 0);
        EXPECT_EQ(stdFile_GetFullPath(n, FILE_CATEGORY_MISC, path), 0);
        EXPECT_EQ(stdFile_GetSize(n), 0);
        EXPECT_EQ(stdFile_LoadFile(n, FILE_CATEGORY_MISC, bytes), 0);
        EXPECT_EQ(stdFile_ListByExtension(n, "txt"), 0);
    }
    // The extension can carry a climb just as the folder name can, and is refused the same way.
    EXPECT_EQ(stdFile_ListByExtension("Misc", "../*"), 0);
    EXPECT_EQ(stdFile_ListByExtension("Misc\\up", "txt"), 0);  // a folder reached through a link out
    EXPECT_EQ(stdFile_ListByExtension("Misc", "txt"), 3);      // ok, alias and leak: names only
    // A name is a C string: whatever follows a NUL is never seen.
    EXPECT_EQ(OpenText(nul.c_str(), FILE_CATEGORY_MISC), "inside");
    EXPECT_EQ(tree.ReadText("secret.txt"), "outside");
    EXPECT_FALSE(tree.Exists("fresh.txt"));
    EXPECT_FALSE(tree.Exists("game/fresh.txt"));
    // A refused open must not keep its slot; with 32 slots, such losses would soon stop all
    // opening.
    for (StdFileSlot& s : stdFile_aOpenFiles) EXPECT_EQ(s.bInUse, 0u);

    // A program-made path is opened as it stands, through its own entry.
    StdFileHandle h = stdFile_OpenFullPath(tree.Abs("secret.txt").c_str(), "rb");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(Text(h), "outside");
    stdFile_Close(h);
}

// Needs a file system that tells case apart; elsewhere the folders written here would be one.
TEST_F(StdFileTest, FoldersThatDifferOnlyInCaseAreAllLookedIn)
{
    tree.WriteText("Sounds/Objects/door.wav", "upper");
    tree.WriteText("sounds/objects/bell.wav", "lower");
    tree.WriteText("SOUNDS/Objects/gong.wav", "capitals");
    tree.WriteText("sounds/Objects/door.wav", "hidden by the exact spelling");
    tree.MakeDir("MISC");
    tree.MakeDir("misc/Notes");
    stdFile_Startup();
    EXPECT_EQ(OpenText("door.wav", FILE_CATEGORY_SOUNDS), "upper");
    EXPECT_EQ(OpenText("BELL.WAV", FILE_CATEGORY_SOUNDS), "lower");
    EXPECT_EQ(OpenText("gong.wav", FILE_CATEGORY_SOUNDS), "capitals");
    EXPECT_EQ(stdFile_ExistsPath("SOUNDS\\OBJECTS\\bell.wav"), 1);

    // A new file goes into the first spelling of its folder that is there,
    // and then is found under any spelling.
    StdFileHandle h = stdFile_OpenPath("misc\\notes\\new.txt", "wb");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(stdFile_Write("n", 1, 1, h), 1u);
    stdFile_Close(h);
    EXPECT_EQ(tree.ReadText("misc/Notes/new.txt"), "n");
    EXPECT_EQ(OpenText("notes\\NEW.TXT", FILE_CATEGORY_MISC), "n");

    tree.WriteText("Misc/Templates/upper.kot", "");
    tree.WriteText("misc/templates/lower.kot", "");
    // Both spellings of the folder add to one list.
    ASSERT_EQ(stdFile_ListByExtension("Misc\\Templates", "kot"), 2);
    EXPECT_STREQ(stdFile_aListNames[0], "upper.kot");  // the exact spelling first
    EXPECT_STREQ(stdFile_aListNames[1], "lower.kot");
}

TEST_F(StdFileTest, LooseFilesAndMembersReadAlike)
{
    const std::string content = "ab\ncdefg\nz";
    tree.WriteText("Misc/loose.txt", content);
    tree.Write("r.kob", KobWriter().AddText("misc/packed.txt", content).Build());
    stdFile_Startup();
    for (const char* name : {"loose.txt", "packed.txt"}) {
        SCOPED_TRACE(name);
        StdFileHandle h = stdFile_Open(name, "rt", FILE_CATEGORY_MISC);
        ASSERT_NE(h, 0u);
        // Room for four characters and the terminator: the line cdefg is given as cdef, then as g
        // with its newline.
        char line[5];
        ASSERT_NE(stdFile_Gets(line, sizeof line, h), nullptr);
        EXPECT_STREQ(line, "ab\n");
        ASSERT_NE(stdFile_Gets(line, sizeof line, h), nullptr);
        EXPECT_STREQ(line, "cdef");
        // Three bytes of the first line and four of the second.
        EXPECT_EQ(stdFile_Tell(h), 7);
        ASSERT_NE(stdFile_Gets(line, sizeof line, h), nullptr);
        EXPECT_STREQ(line, "g\n");
        ASSERT_NE(stdFile_Gets(line, sizeof line, h), nullptr);
        EXPECT_STREQ(line, "z");
        EXPECT_EQ(stdFile_Gets(line, sizeof line, h), nullptr);
        EXPECT_NE(stdFile_Eof(h), 0);

        // Offset 3 is the c. The seek works although the end was reached, and two items of 3 bytes
        // then take that whole line with its newline.
        EXPECT_EQ(stdFile_Seek(h, 3, 0), 1);
        char item[8] = {};
        EXPECT_EQ(stdFile_Read(item, 3, 2, h), 2u);
        EXPECT_EQ(std::string(item, 6), "cdefg\n");
        EXPECT_EQ(stdFile_Seek(h, -2, 2), 1);
        EXPECT_EQ(stdFile_Read(item, 4, 1, h), 0u);  // fewer bytes left than one item
        EXPECT_EQ(stdFile_Read(item, 4, 0, h), 0u);
        stdFile_Close(h);
    }
}

// A whole read after part of the file was read gives the rest, all of it and
// nothing twice: it asks the file what is left first, which must not drop
// what the stream had buffered. Larger than the stream's buffer and than one
// piece of the whole read, and not a multiple of either.
TEST_F(StdFileTest, AWholeReadAfterAPartialOneGivesTheRest)
{
    std::string content(200'003, '\0');
    // Dropping or repeating 4096 bytes shifts the 26-letter cycle by 21 places, 20 from i * 7 and
    // 1 from i / 4096, so the comparison would show it.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    tree.WriteText("Misc/loose.bin", content);
    tree.Write("r.kob", KobWriter().AddText("misc/packed.bin", content).Build());
    stdFile_Startup();
    for (const char* name : {"loose.bin", "packed.bin"}) {
        SCOPED_TRACE(name);
        // Nothing, one byte, more than 4096 bytes, all but the last byte, and all; the last case
        // leaves an empty rest, which still counts as success.
        for (const size_t first : {size_t{0}, size_t{1}, size_t{5000}, content.size() - 1, content.size()}) {
            SCOPED_TRACE(first);
            StdFileHandle h = stdFile_Open(name, "rb", FILE_CATEGORY_MISC);
            ASSERT_NE(h, 0u);
            std::string head(first, '\0');
            if (first) {
                ASSERT_EQ(stdFile_Read(head.data(), 1, first, h), first);
            }
            EXPECT_EQ(head, content.substr(0, first));
            std::vector<uint8_t> rest;
            EXPECT_TRUE(stdFile_ReadAll(h, rest));
            // Compared as a bool, so a failure does not print up to 200003 characters.
            EXPECT_TRUE(std::string(rest.begin(), rest.end()) == content.substr(first));
            stdFile_Close(h);
        }
        // What the caller allows is still what it gets: a file larger is refused.
        StdFileHandle h = stdFile_Open(name, "rb", FILE_CATEGORY_MISC);
        ASSERT_NE(h, 0u);
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(stdFile_ReadAll(h, bytes, content.size() - 1));
        // A refusal leaves no part of the file in bytes.
        EXPECT_TRUE(bytes.empty());
        stdFile_Close(h);
    }
}

TEST_F(StdFileTest, TheEndTestOfLooseFilesAndMembersDiffersInTwoPlaces)
{
    // A last line without a newline, then a seek back to the start.
    tree.WriteText("Misc/loose.txt", "a\nz");
    tree.Write("r.kob", KobWriter().AddText("misc/packed.txt", "a\nz").Build());
    stdFile_Startup();
    // Both files go through the same steps, and the end test is read after each one.
    struct Step {
        bool bSeekToStart;  // else a line read
        const char* line;   // what the read gives; null: nothing
        int looseEnd, memberEnd;
    };
    const Step steps[] = {
        {false, "a\n", 0, 0},
        {false, "z", 1, 0},      // the loose read ran into the end; the member stopped at it
        {false, nullptr, 1, 1},  // the next read gives nothing: both at the end
        {true, nullptr, 0, 1},   // a seek clears the loose end, never the member's
        {false, "a\n", 0, 1},    // and the member reads on from the new position
    };
    StdFileHandle loose = stdFile_Open("loose.txt", "rt", FILE_CATEGORY_MISC);
    StdFileHandle packed = stdFile_Open("packed.txt", "rt", FILE_CATEGORY_MISC);
    ASSERT_TRUE(loose && packed);
    // Makes sure that the second handle reads a member; with two loose files there would be no
    // difference to test.
    ASSERT_EQ(stdFile_aOpenFiles[packed - 1].bLoose, 0);
    for (const Step& st : steps) {
        SCOPED_TRACE(st.line ? st.line : "(nothing)");
        for (StdFileHandle h : {loose, packed}) {
            if (st.bSeekToStart) {
                EXPECT_EQ(stdFile_Seek(h, 0, 0), 1);
                // Ends just this handle's turn, so the end test below still runs after a seek.
                continue;
            }
            char line[16];
            const char* got = stdFile_Gets(line, sizeof line, h);
            if (st.line) {
                ASSERT_NE(got, nullptr);
                EXPECT_STREQ(got, st.line);
            } else {
                EXPECT_EQ(got, nullptr);
            }
        }
        // Any nonzero value means the end, so both sides are turned into bools before they are
        // compared.
        EXPECT_EQ(stdFile_Eof(loose) != 0, st.looseEnd != 0);
        EXPECT_EQ(stdFile_Eof(packed) != 0, st.memberEnd != 0);
    }
    stdFile_Close(loose);
    stdFile_Close(packed);
}

TEST_F(StdFileTest, ListingByExtensionSpansRootsAndArchives)
{
    tree.WriteText("Misc/Templates/global.kot", "");
    tree.WriteText("Misc/Templates/_Extra.KOT", "");
    tree.WriteText("Misc/Templates/notes.txt", "");
    tree.Write("t.kob", KobWriter()
                            .AddText("misc/templates/_extra.kot", "")
                            .AddText("elsewhere/deep/packed.kot", "")
                            .AddText("misc/templates/long.kotx", "")
                            .AddText("misc/templates/readme.txt", "")
                            .AddText("misc/templates/noext", "")
                            .Build());
    tree.WriteText("user/Misc/Templates/mine.kot", "");
    stdFile_Startup();
    stdFile_SetExtraRoot("user");
    // One name from root 0, two loose ones from root 1 and two from its archive: _extra.kot is
    // already listed in another case, while packed.kot counts from a folder that was not asked for
    // and long.kotx by the start of its extension.
    ASSERT_EQ(stdFile_ListByExtension("Misc\\Templates", "kot"), 5);
    std::vector<std::string> names(stdFile_aListNames, stdFile_aListNames + stdFile_numListNames);
    EXPECT_EQ(names, (std::vector<std::string>{"mine.kot", "_Extra.KOT", "global.kot", "packed.kot", "long.kotx"}));

    KobWriter many;
    // 1100 names against room for 1024: the listing stops at the limit and returns that count, and
    // a further name is refused.
    for (int i = 0; i < 1100; ++i) many.AddText("m/t" + std::to_string(i) + ".kot", "");
    tree.Write("many.kob", many.Build());
    // The archive was written after the root was opened, so the root is set again.
    stdFile_SetRoot(1, ".", 1);
    EXPECT_EQ(stdFile_ListByExtension("Misc\\Templates", "kot"), 1024);
    EXPECT_EQ(stdFile_AddListName("another.kot"), 0);
}

TEST_F(StdFileTest, AHandleOutlivesTheArchiveItReadFrom)
{
    tree.Write("user/u.kob", KobWriter().AddText("misc/m.txt", "member").Build());
    stdFile_Startup();
    stdFile_SetExtraRoot("user");
    StdFileHandle h = stdFile_Open("m.txt", "rb", FILE_CATEGORY_MISC);
    ASSERT_NE(h, 0u);
    stdFile_SetExtraRoot("");  // the archive closes under the open handle
    char b[8];
    // The handle stays in use but has nothing behind it: reads end at once, and closing it frees
    // the slot as usual.
    EXPECT_EQ(stdFile_Read(b, 1, sizeof b, h), 0u);
    EXPECT_EQ(stdFile_Gets(b, sizeof b, h), nullptr);
    stdFile_Close(h);
    EXPECT_EQ(stdFile_aOpenFiles[h - 1].bInUse, 0u);
}

TEST_F(StdFileTest, EmptyNamesAndBadHandlesFail)
{
    stdFile_Startup();
    EXPECT_EQ(stdFile_Open("", "rb", FILE_CATEGORY_MISC), 0u);
    EXPECT_EQ(stdFile_Open("x", "rb", FILE_CATEGORY_MISC), 0u);
    EXPECT_EQ(stdFile_Exists("x", FILE_CATEGORY_MISC), 0);
    char b[4];
    EXPECT_EQ(stdFile_Read(b, 1, 4, 0), 0u);
    // Handles run from 1 to 32, so 0 and 33 lie just outside.
    EXPECT_EQ(stdFile_Read(b, 1, 4, 33), 0u);
    EXPECT_EQ(stdFile_Open("x", "rb", 25), 0u);
    EXPECT_EQ(stdDebug_nAssertions, 3u);
    // TearDown expects a count of 0, so the three provoked here are taken off.
    stdDebug_nAssertions = 0;
}

TEST_F(StdFileTest, LoadersReadMemoryFilesThroughTheirCategory)
{
    // How fuzz targets hand a loader its bytes: no disk is touched.
    const char bytes[] = "KEY\ttext\n";
    // sizeof less 1 leaves out the terminating NUL, giving 9 bytes. The folder in the name is
    // where the STRINGS category looks.
    platFile_AddMemoryFile("Strings\\fuzz.kls", bytes, sizeof bytes - 1);
    stdFile_Startup();
    std::vector<uint8_t> got;
    ASSERT_EQ(stdFile_LoadFile("FUZZ.kls", FILE_CATEGORY_STRINGS, got), 1);
    EXPECT_EQ(std::string(got.begin(), got.end()), "KEY\ttext\n");
    // The 9 bytes exceed the limit of 4, and the call fails rather than give the first 4.
    EXPECT_EQ(stdFile_LoadFile("fuzz.kls", FILE_CATEGORY_STRINGS, got, 4), 0);  // over the limit
    EXPECT_FALSE(tree.Exists("Strings"));
    platFile_ClearMemoryFiles();
    // The loader keeps no copy of its own: once the memory file is gone, the name is not found.
    EXPECT_EQ(stdFile_LoadFile("fuzz.kls", FILE_CATEGORY_STRINGS, got), 0);
}

// A modder's archive in the folder given with -user (an absolute path of this
// system) is named as that folder and file are named here, never with the
// backslash the archive's path is joined with.
TEST_F(StdFileTest, AnArchiveInTheUserFolderIsNamedInMessagesAsThisSystemNamesIt)
{
    // A member that cannot be read costs itself and a message; the others in the archive still
    // open.
    KobWriterMember packed;
    packed.name = "Misc/packed.txt";
    packed.data = {'x', 'x', 'x', 'x'};
    packed.method = 12;  // bzip2: not read
    KobWriterMember deflated;
    deflated.name = "Misc/deflated.txt";
    deflated.data = std::vector<uint8_t>(3000, 'd');
    deflated.bDeflate = true;
    tree.Write("mods/comp.kob", KobWriter().Add(packed).AddText("misc/kept.txt", "kept").Add(deflated).Build());
    stdFile_Startup();
    // The message comes while the root's archives are opened, so the capture starts before the
    // root is set.
    testing::internal::CaptureStderr();
    stdFile_SetExtraRoot(tree.Abs("mods").c_str());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(OpenText("kept.txt", FILE_CATEGORY_MISC), "kept");
    EXPECT_EQ(OpenText("deflated.txt", FILE_CATEGORY_MISC), std::string(3000, 'd'));  // as a zip tool packs it
    EXPECT_NE(log.find(tree.Abs("mods") + "/comp.kob(0): member Misc/packed.txt is compressed"), std::string::npos)
        << log;
    // Looks at the whole log, so a backslash in another message would fail it too.
    EXPECT_EQ(log.find('\\'), std::string::npos) << log;
    stdFile_SetExtraRoot("");
}
