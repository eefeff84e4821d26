#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tempDataTree.h"
#include "support/testProgram.h"

namespace {

// A data tool given a value it cannot use, or a file it cannot read, stops
// with one line saying which and writes nothing. Before, a colour with a
// slip ("GG000000", or "FF" without its alpha) and a number with a tail
// ("10x") were read as something else and the picture or model made; a
// folder named as a source made an empty level or scene; a file that is no
// font was told, then buried under the sanitizer's report of FreeType left
// open; a file where the seed corpus was to go ended the seed writer on an
// exception thrown at its first seed.
TEST(DataTools, BadArgumentsAndFilesAreRefusedWithOneLine)
{
    TempDataTree tree;
    ASSERT_TRUE(tree.WriteText("notafont.ttf", "not a font\n"));
    ASSERT_TRUE(tree.WriteText("empty.txt", ""));
    ASSERT_TRUE(tree.MakeDir("folder"));
    ASSERT_TRUE(tree.WriteText("path.txt", "0 0 0 0 0 0\n10 0 0 0 0 0\n"));
    const std::string out = tree.Abs("out.bin"), font = tree.Abs("notafont.ttf"), folder = tree.Abs("folder");
    const std::string colour = " is not a colour of eight hex digits, AARRGGBB\n";
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {"mktga", {"checker", "8", "8", "2", "GG000000", "FFFFFFFF", out}, "mktga: ARGB1 \"GG000000\"" + colour},
        {"mktga", {"checker", "8", "8", "2", "FF000000", "FFFFFFFFF", out}, "mktga: ARGB2 \"FFFFFFFFF\"" + colour},
        {"mktga", {"radial", "8", "8", "FF", "FFFFFFFF", out}, "mktga: ARGB_CENTRE \"FF\"" + colour},
        {"mktga", {"pointer", "16", "FF000000", "0xFFFFFF", out}, "mktga: ARGB_OUTLINE \"0xFFFFFF\"" + colour},
        {"mktga", {"checker", "10x", "8", "2", "FF000000", "FFFFFFFF", out},
         "mktga: sizes must be 1-4096 and the cell at least 1\n"},
        {"mktga", {"reticle", "16.5", "FF000000", "FFFFFFFF", out}, "mktga: a cursor is 4-256 pixels square\n"},
        {"mklabel", {font, "12", "64", "20", "FF000000", "FFFFFFF", "FF808080", "Hi", out},
         "mklabel: ARGB_TEXT \"FFFFFFF\"" + colour},
        {"mklabel", {font, "12", "64px", "20", "FF000000", "FFFFFFFF", "FF808080", "Hi", out},
         "mklabel: pixel height must be 4-128 and sizes 2-4096\n"},
        {"mklabel", {font, "12", "64", "20", "FF000000", "FFFFFFFF", "FF808080", "Hi", out},
         "mklabel: cannot open " + font + "\n"},
        {"mkfont", {font, "12", out}, "mkfont: cannot open " + font + "\n"},
        {"mkfont", {font, "12pt", out}, "mkfont: pixel height must be 4-128\n"},
        {"mkmodel", {"box", "10x", "crate", out},
         "mkmodel: a box needs a size of up to 4096 and a material name of up to 31 characters\n"},
        {"mkmodel", {"slab", "2", "64", "240,5", "crate", out},
         "mkmodel: a slab needs a width, a depth and a height of up to 4096\n"},
        {"mkmodel", {"weapon", "inf", "steel", out},
         "mkmodel: a weapon needs a length of up to 200 and a material name of up to 31 characters\n"},
        {"mklevel", {folder, out}, "mklevel: cannot read " + folder + "\n"},
        {"mklevel", {tree.Abs("empty.txt"), out}, "mklevel: " + tree.Abs("empty.txt") + " holds no room\n"},
        {"mkscene", {folder, out}, "mkscene: cannot read " + folder + "\n"},
        {"mkpath", {folder, out}, "mkpath: cannot read " + folder + "\n"},
        {"mkpath", {tree.Abs("path.txt"), folder + "/no/such/path"},
         "mkpath: cannot write " + folder + "/no/such/path\n"},
        {"mkkot", {folder, out}, "mkkot: cannot read " + folder + "\n"},
        {"mkfuzzcorpus", {tree.Abs("empty.txt")}, "mkfuzzcorpus: cannot make the folder " + tree.Abs("empty.txt") + "\n"},
    };
    for (const Case& c : cases) {
        std::string line = c.tool;
        for (const std::string& a : c.args) line += " " + a;
        EXPECT_NE(testProgram_RunTool(c.tool, c.args, tree.Abs("errors.txt")), 0) << line;
        EXPECT_EQ(tree.ReadText("errors.txt"), c.said) << line;
        EXPECT_FALSE(tree.Exists("out.bin")) << line;
    }
}

}  // namespace
