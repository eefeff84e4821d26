#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/stdDebug.h"
#include "platform/platMessageBox.h"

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
