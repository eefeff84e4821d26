// The copy of the sample tree every running-game test starts from: a built
// tree someone has played in holds that play's options and saved games, and
// a test's copy must not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/sampleData.h"
#include "support/testTempDir.h"

namespace {

void Touch(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "x";
}

}  // namespace

TEST(SampleDataCopy, ACopyOfAPlayedTreeLeavesItsOptionsAndSavedGamesBehind)
{
    TestTempDir built, copy;
    for (const char* f : {"Levels/hall.kil", "codex/SampleHall.class", "Strings/game.kls", "lirenne.ini",
                          "SaveGames/Slot 1/save.sav", "SaveGames/__Undo__/save.sav"})
        Touch(built.File(f));
    ASSERT_EQ(sampleData_CopyTree(copy.Path() + "/tree", built.Path()), "");
    namespace fs = std::filesystem;
    EXPECT_TRUE(fs::exists(copy.File("tree/Levels/hall.kil")));
    EXPECT_TRUE(fs::exists(copy.File("tree/codex/SampleHall.class")));
    EXPECT_TRUE(fs::exists(copy.File("tree/Strings/game.kls")));
    EXPECT_FALSE(fs::exists(copy.File("tree/lirenne.ini")));
    EXPECT_FALSE(fs::exists(copy.File("tree/SaveGames")));
    EXPECT_NE(sampleData_CopyTree(copy.Path() + "/again", built.Path() + "/missing"), "") << "a missing tree";
}
