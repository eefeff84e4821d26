#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/stdDebug.h"
#include "base/stdPath.h"
#include "platform/platMessageBox.h"
#include "support/testTempDir.h"

#include <sys/stat.h>

namespace {
std::string g_boxText, g_boxCaption;
void RecordBox(const char* text, const char* caption, uint32_t) { g_boxText = text; g_boxCaption = caption; }
}  // namespace

TEST(StdDebugDeathTest, AssertShowsTheExpressionAndEndsTheProgram)
{
    platMessageBox_SetHook(RecordBox);
    // Switched off, it returns.
    stdDebug_bAssertsOff = 1;
    g_boxText.clear();
    stdDebug_Assert("n < 4", "game.cpp", 12);
    stdDebug_bAssertsOff = 0;
    EXPECT_TRUE(g_boxText.empty());

    // The box text itself, recorded without ending this process.
    EXPECT_EXIT(
        {
            platMessageBox_SetHook([](const char* t, const char* c, uint32_t) {
                std::fprintf(stderr, "[%s] %s", c, t);
            });
            stdDebug_Assert("n < 4", "game.cpp", 12);
        },
        ::testing::ExitedWithCode(1), "\\[Assert\\] game.cpp\\(12\\):  n < 4");
    platMessageBox_SetHook(nullptr);
}

// What a player or a modder reads names their files as this system does, and
// a line about no file of theirs is the program's own, not one of our sources.
TEST(StdDebug, LinesNameFilesWithThisSystemsSeparatorAndTheProgramForNoFile)
{
    testing::internal::CaptureStderr();
    stdDebug_Printf("ui\\escapeMenu.kui", 4, "a line dropped\n");
    stdDebug_Printf(nullptr, 0, "no Java machine: script %s and the others run without one\n", "Hall");
    stdDebug_ReportMissingFile("ui\\feedBar.kui", "ui");
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out,
              "ui/escapeMenu.kui(4): a line dropped\n"
              "corvane: no Java machine: script Hall and the others run without one\n"
              "corvane: missing or unreadable data file \"ui/feedBar.kui\" (ui)\n");
}

// The program asks for its files in a case of its own ("ui\escapeMenu.kui",
// "level01.KIL"); a file the tree has is named as the tree has it, so that a
// modder finds it by the name read. One that is not there keeps the asked name.
TEST(StdDebug, AFileThatIsThereIsNamedInItsFoldersCase)
{
    TestTempDir dir;
    ASSERT_EQ(mkdir(dir.File("Ui").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("Levels").c_str(), 0755), 0);
    ASSERT_TRUE(dir.Write("Ui/escapeMenu.kui", "name=escapeMenu\n"));
    ASSERT_TRUE(dir.Write("Levels/level01.kil", "x"));
    TestScopedCwd cwd(dir.Path());
    testing::internal::CaptureStderr();
    stdDebug_Printf("ui\\escapeMenu.kui", 4, "a line dropped\n");
    stdDebug_Printf("levels\\level01.KIL", 0, "a sector too many\n");
    stdDebug_ReportMissingFile("ui\\feedBar.kui", "ui");
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out,
              "Ui/escapeMenu.kui(4): a line dropped\n"
              "Levels/level01.kil(0): a sector too many\n"
              "corvane: missing or unreadable data file \"ui/feedBar.kui\" (ui)\n");
}

// A reader telling of many lines of one file finds its name once and hands
// it in made: the line carries it as it stands, and nothing else differs.
TEST(StdDebug, ALineUnderANameMadeAlreadyCarriesItAsItStands)
{
    TestTempDir dir;
    ASSERT_EQ(mkdir(dir.File("Ui").c_str(), 0755), 0);
    ASSERT_TRUE(dir.Write("Ui/escapeMenu.kui", "name=escapeMenu\n"));
    TestScopedCwd cwd(dir.Path());
    char shown[512];
    stdPath_CopyForMessage(shown, sizeof shown, "ui\\escapeMenu.kui");
    testing::internal::CaptureStderr();
    stdDebug_Printf("ui\\escapeMenu.kui", 4, "key \"%s\" refused\n", "x=1");
    stdDebug_PrintfNamed(shown, 4, "key \"%s\" refused\n", "x=1");
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "Ui/escapeMenu.kui(4): key \"x=1\" refused\nUi/escapeMenu.kui(4): key \"x=1\" refused\n");
}
