#include <gtest/gtest.h>

#include <string>

#include "support/tempDataTree.h"
#include "support/testProgram.h"

namespace {

// Runs mkscene on the tree's source, its error output kept in the tree.
int RunMkscene(const TempDataTree& tree, const char* source)
{
    return testProgram_RunTool("mkscene", {tree.Abs(source), tree.Abs("scene.ksd")}, tree.Abs("errors.txt"));
}

// A thing placed as the sample's scenes place theirs, and a start point.
const char kScene[] =
    "thing barrel\n"
    "  sector 0\n"
    "  position 40 216 0\n";

}  // namespace

// A line with more values than it takes, or a sector below 0, stops the
// build with the file and the line, and nothing is written: the extra
// number was dropped unseen, and a start point typed with one number too
// many came out as the modder never meant.
TEST(MkScene, ALineWithAValueTooManyIsRefusedByFileAndLine)
{
    TempDataTree tree;
    struct Case {
        const char* extra;
        const char* said;
    } cases[] = {
        {"start 1 0 0 180 60 0 270 90\n", ":4: unexpected 90 at the end of the start line\n"},
        {"conversation 1 0 0 200 128 0 90 0\n", ":4: unexpected 0 at the end of the conversation line\n"},
        {"interest 1 0 64 36 0 0\n", ":4: unexpected 0 at the end of the interest line\n"},
        {"fog 0 0 0 0 0 0 0\n", ":4: unexpected 0 at the end of the fog line\n"},
        {"far 3000 4000\n", ":4: unexpected 4000 at the end of the far line\n"},
        {"thing barrel crate\n", ":4: unexpected crate at the end of the thing line\n"},
        {"  frame 0 0 0 40 216 0 1\n", ":4: unexpected 1 at the end of the frame line\n"},
        // A sector below 0 read as 4294967295, and the game refused the scene.
        {"start 1 0 -1 180 60 0 270\n", ":4: start <id> <order> <sector> <x y z> <yaw>\n"},
        {"interest 1 -2 64 36 0\n", ":4: interest <key> <sector> <x y z>\n"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(tree.WriteText("scene.txt", std::string(kScene) + c.extra));
        EXPECT_NE(RunMkscene(tree, "scene.txt"), 0) << c.extra;
        EXPECT_EQ(tree.ReadText("errors.txt"), tree.Abs("scene.txt") + c.said);
        EXPECT_FALSE(tree.Exists("scene.ksd")) << c.extra;
    }
    // The same lines with their own values, a comment after one and DOS line ends, build.
    ASSERT_TRUE(tree.WriteText("scene.txt", std::string(kScene) +
                                                "  frame 0 0 0 40 216 0\r\nstart 1 0 0 180 60 0 270  # the lead\r\n"
                                                "far 3000\r\n"));
    EXPECT_EQ(RunMkscene(tree, "scene.txt"), 0);
    EXPECT_EQ(tree.ReadText("errors.txt"), "");
    EXPECT_TRUE(tree.Exists("scene.ksd"));
}

