#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/tempDataTree.h"
#include "support/testProgram.h"

namespace {

// Runs mklevel on the tree's source, its error output kept in the tree.
int RunMklevel(const TempDataTree& tree, const char* source)
{
    return testProgram_RunTool("mklevel", {tree.Abs(source), tree.Abs("level.kil")}, tree.Abs("errors.txt"));
}

std::string SampleSource(const char* name)
{
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/data/sources/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Two rooms as the sample's hall and cellar stand: side by side along x,
// the cellar narrower, sharing the hall's east wall from y 64 to 192.
const char kRooms[] =
    "material stone\n"
    "room hall   0 0 0   256 256 320  material 0\n"
    "room cellar 256 64 0  448 192 256 material 0\n";

}  // namespace

// A modder's slip in a level source stops the build with the file and the
// line, as the other data tools name them, and nothing is written: a room
// turned inside out, rooms cutting into each other, a join of rooms that do
// not meet, an opening reaching past the wall they share, where the
// level came out with walls through rooms or holes into solid space, or a
// line with more numbers than it takes.
TEST(MkLevel, ARefusedSourceIsNamedByFileAndLine)
{
    TempDataTree tree;
    struct Case {
        const char* extra;
        const char* said;
    } cases[] = {
        {"room flat 0 300 0 100 400 0\n", ":4: room flat: its second corner must lie beyond its first on x, y and z\n"},
        {"room back 100 400 0 0 300 100\n", ":4: room back: its second corner must lie beyond its first on x, y and z\n"},
        {"room loft 200 200 0 300 300 100\n", ":4: room loft overlaps room hall\n"},
        {"join hall cellar y 64 128 0 200\n", ":4: rooms hall and cellar do not meet at a y wall\n"},
        {"join hall cellar x 0 100 0 200\n",
         ":4: the opening must lie within the wall hall and cellar share (y 64 to 192, z 0 to 256)\n"},
        {"join hall cellar x 96 160 0 300\n",
         ":4: the opening must lie within the wall hall and cellar share (y 64 to 192, z 0 to 256)\n"},
        {"join hall cellar x 160 96 0 200\n",
         ":4: the opening must lie within the wall hall and cellar share (y 64 to 192, z 0 to 256)\n"},
        // A number too many (a range typed twice, a stray digit) was dropped unseen.
        {"join hall cellar x 96 160 0 256 256\n", ":4: unexpected 256 at the end of the join line\n"},
        {"light hall 128 128 280  255 230 200  200 400 400\n", ":4: unexpected 400 at the end of the light line\n"},
        {"lightmap 16 16 255 230 200 0\n", ":4: unexpected 0 at the end of the lightmap line\n"},
        {"ambient 24 24 24 24\n", ":4: unexpected 24 at the end of the ambient line\n"},
        // Corners no level reaches (whose distances overflow) made a level
        // in which nothing could be walked, hit or drawn.
        {"room far 448 0 0 1e30 256 256\n",
         ":4: room far: its corners must lie within 100000 of the origin on x, y and z\n"},
        {"room deep 448 0 -100001 512 64 0\n",
         ":4: room deep: its corners must lie within 100000 of the origin on x, y and z\n"},
        {"light hall 128 -3e38 280  255 230 200  200 400\n",
         ":4: light: its position must lie within 100000 of the origin on x, y and z\n"},
        // A ramp whose floor would reach its ceiling, or an opening cut where
        // its floor slopes or under its floor.
        {"room ramp 0 256 0 256 512 100 rise y 80\n",
         ":4: room ramp: its floor must rise by less than three quarters of its height\n"},
        {"room ramp 0 256 0 256 512 100 rise z 10\n", ":4: rise <x|y> <height>\n"},
        {"room ramp 0 256 0 256 512 100 rise x 40\njoin hall ramp y 64 128 0 80\n",
         ":5: an opening goes only into a ramp's end walls, across its rise\n"},
        {"room ramp 0 256 0 256 512 100 rise y -40\njoin hall ramp y 64 128 0 80\n",
         ":5: the opening starts below the ramp's floor at that wall\n"},
        // A prism whose corners run clockwise has its walls facing out.
        {"prism turned 0 100 0 -1  0 0  -100 20  -50 80\n",
         ":4: prism turned: its corners must turn left at every corner, seen from above\n"},
        {"prism turned 0 100 0 -1  0 0  0 100  -100 20\nedge turned 5 hall 0 10 0 80\n",
         ":5: prism turned has no such edge\n"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(tree.WriteText("level.txt", std::string(kRooms) + c.extra));
        EXPECT_NE(RunMklevel(tree, "level.txt"), 0) << c.extra;
        EXPECT_EQ(tree.ReadText("errors.txt"), tree.Abs("level.txt") + c.said);
        EXPECT_FALSE(tree.Exists("level.kil")) << c.extra;
    }
    // Rooms that only touch, joined through their shared wall, are what a
    // level is made of, out to its reach.
    ASSERT_TRUE(tree.WriteText("level.txt", std::string(kRooms) + "join hall cellar x 96 160 0 256\n" +
                                                "room edge 448 0 -100000 100000 64 0\n"));
    EXPECT_EQ(RunMklevel(tree, "level.txt"), 0);
    EXPECT_EQ(tree.ReadText("errors.txt"), "");
    EXPECT_TRUE(tree.Exists("level.kil"));
    // A room turned off the axes west of the hall, through its wall.
    ASSERT_TRUE(tree.WriteText("level.txt", std::string(kRooms) + "prism turned 0 100 0 -1  0 20  0 120  -60 140  -90 40\n" +
                                                "edge turned 0 hall 20 80 0 80\n"));
    EXPECT_EQ(RunMklevel(tree, "level.txt"), 0);
    EXPECT_EQ(tree.ReadText("errors.txt"), "");
    // A ramp north of the hall climbing away from it, opened at its foot.
    ASSERT_TRUE(tree.WriteText("level.txt", std::string(kRooms) + "room ramp 0 256 0 256 512 100 rise y 40\n" +
                                                "join hall ramp y 64 128 0 80\n"));
    EXPECT_EQ(RunMklevel(tree, "level.txt"), 0);
    EXPECT_EQ(tree.ReadText("errors.txt"), "");
}

// The sample's own levels build as they stand.
TEST(MkLevel, TheSampleLevelsBuild)
{
    TempDataTree tree;
    for (const char* name : {"level01.txt", "level02.txt"}) {
        const std::string text = SampleSource(name);
        ASSERT_FALSE(text.empty()) << name;
        ASSERT_TRUE(tree.WriteText("level.txt", text));
        EXPECT_EQ(RunMklevel(tree, "level.txt"), 0) << name << ": " << tree.ReadText("errors.txt");
    }
}
