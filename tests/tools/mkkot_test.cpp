#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/tempDataTree.h"
#include "support/testProgram.h"

namespace {

// Runs mkkot on the tree's source, its error output kept in the tree.
int RunMkkot(const TempDataTree& tree, const char* source)
{
    return testProgram_RunTool("mkkot", {tree.Abs(source), tree.Abs("global.kot")}, tree.Abs("errors.txt"));
}

}  // namespace

// A modder's slip in the template source stops the build with the file and
// the line, as the other data tools and the compilers name them, so an editor
// goes to it; nothing is written.
TEST(MkKot, ARefusedSourceIsNamedByFileAndLine)
{
    TempDataTree tree;
    struct Case {
        const char* text;
        const char* said;
    } cases[] = {
        {"template vial\nradius 4\nDESCRIPTIONDI name_vial\n", ":3: bad modifier \"DESCRIPTIONDI\"\n"},
        {"# a vial\ntemplate vial\nDESCRIPTIONID\n", ":3: \"DESCRIPTIONID\" without its value\n"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(tree.WriteText("global.kot.txt", c.text));
        EXPECT_NE(RunMkkot(tree, "global.kot.txt"), 0) << c.text;
        EXPECT_EQ(tree.ReadText("errors.txt"), tree.Abs("global.kot.txt") + c.said);
        EXPECT_FALSE(tree.Exists("global.kot")) << c.text;
    }
    ASSERT_TRUE(tree.WriteText("global.kot.txt", "template vial\nradius 4\nDESCRIPTIONID name_vial\n"));
    EXPECT_EQ(RunMkkot(tree, "global.kot.txt"), 0);
    EXPECT_EQ(tree.ReadText("errors.txt"), "");
    EXPECT_TRUE(tree.Exists("global.kot"));
}
