#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/tempDataTree.h"
#include "support/testProgram.h"

namespace {

// Runs mkpath on the tree's source into `out`, its error output kept in the tree.
int RunMkpath(const TempDataTree& tree, const char* source, const char* out)
{
    return testProgram_RunTool("mkpath", {tree.Abs(source), tree.Abs(out)}, tree.Abs("errors.txt"));
}

const char kPath[] = "30 30 260  330 0 315\n200 40 220  335 0 20\n230 200 180  340 0 120\n";

}  // namespace

// A camera path's source as an editor leaves it: DOS line ends, a blank line
// of spaces, a comment indented or after a keyframe. It is the same path as
// the plain source; each of those lines stopped the build as a bad keyframe.
TEST(MkPath, BlankLinesAndCommentsAsEditorsLeaveThemAreNoKeyframes)
{
    TempDataTree tree;
    ASSERT_TRUE(tree.WriteText("plain.path.txt", kPath));
    ASSERT_EQ(RunMkpath(tree, "plain.path.txt", "plain"), 0) << tree.ReadText("errors.txt");
    ASSERT_TRUE(tree.WriteText("edited.path.txt",
                               "# the flight\r\n30 30 260  330 0 315\r\n\r\n   \r\n  # along the east side\r\n"
                               "200 40 220  335 0 20  # then up\r\n\t\r\n230 200 180  340 0 120\r\n"));
    EXPECT_EQ(RunMkpath(tree, "edited.path.txt", "edited"), 0);
    EXPECT_EQ(tree.ReadText("errors.txt"), "");
    EXPECT_EQ(tree.Read("edited"), tree.Read("plain"));
}

// A source the tool refuses names its file, as the build's other tools do.
TEST(MkPath, ARefusedSourceIsNamedByItsFile)
{
    TempDataTree tree;
    struct Case {
        const char* text;
        const char* said;
    } cases[] = {
        {"# one keyframe\n30 30 260  330 0 315\n", ": a path needs two keyframes\n"},
        {"30 30 260  330 0 315\n200 40 220  335 0\n", ":2: a keyframe is x y z pitch roll yaw\n"},
        {"30 30 260  330 0 315\n200 40 220  335 0 20 5\n", ":2: a keyframe is x y z pitch roll yaw\n"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(tree.WriteText("hall.path.txt", c.text));
        EXPECT_NE(RunMkpath(tree, "hall.path.txt", "hall"), 0) << c.text;
        EXPECT_EQ(tree.ReadText("errors.txt"), tree.Abs("hall.path.txt") + c.said);
        EXPECT_FALSE(tree.Exists("hall")) << c.text;
    }
}
