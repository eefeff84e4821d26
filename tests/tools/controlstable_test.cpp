#include <gtest/gtest.h>

#include <string>

#include "Game/Sim/simControl.h"
#include "support/testProgram.h"
#include "support/testTempDir.h"

namespace {

const char kBegin[] = "<!-- controls: the output of tools/controlstable -->\n";
const char kEnd[] = "<!-- end of controls -->";

}  // namespace

// The README's table of the controls is what the tool prints from the game's
// own table of hot keys: a key changed in the game and not in the README
// fails here, and the README is mended by pasting the tool's output.
TEST(ControlsTable, TheReadmesTableIsWhatTheToolPrints)
{
    TestTempDir dir;
    const std::string out = dir.File("table.md");
    const pid_t pid = testProgram_Spawn("/bin/sh", {"-c", "exec \"$0\" >\"$1\"", testProgram_BinDir() + "/controlstable", out},
                                        {}, dir.File("errors.txt"));
    ASSERT_GT(pid, 0);
    ASSERT_EQ(testProgram_WaitOrKill(pid, 60000), 0) << testProgram_ReadFile(dir.File("errors.txt"));
    const std::string printed = testProgram_ReadFile(out);
    EXPECT_EQ(printed, simControl_ControlsTable());

    const std::string readme = testProgram_ReadFile(std::string(CORVANE_SOURCE_DIR) + "/README.md");
    const size_t begin = readme.find(kBegin);
    ASSERT_NE(begin, std::string::npos) << "the README has no controls table";
    const size_t from = begin + sizeof kBegin - 1;
    const size_t end = readme.find(kEnd, from);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(readme.substr(from, end - from), printed) << "paste the output of build/bin/controlstable into the README";
}

// Every player's hot key is in the table once with its words, the keys the
// mouse does not drive as well; the rows the table leaves out are the
// storyteller's, the developer's and those that only read the frame.
TEST(ControlsTable, ItListsThePlayersKeysInTheOrderTheGameReadsThem)
{
    const std::string table = simControl_ControlsTable();
    size_t count = 0;
    const SimHotKey* keys = simControl_HotKeys(&count);
    ASSERT_GT(count, 0u);
    size_t last = 0;
    for (size_t i = 0; i < count; ++i) {
        const SimHotKey& k = keys[i];
        EXPECT_NE(k.pfnAct, nullptr) << i;
        EXPECT_GE(k.count, 1) << i;
        if (!k.pKeys || !k.pWhat) continue;
        const size_t at = table.find(std::string("| ") + k.pKeys + " |");
        ASSERT_NE(at, std::string::npos) << k.pKeys;
        EXPECT_NE(table.find(k.pWhat, at), std::string::npos) << k.pKeys;
        // A key's first row sets its line's place.
        bool first = true;
        for (size_t j = 0; j < i; ++j)
            if (keys[j].pKeys && keys[j].pWhat && std::string(keys[j].pKeys) == k.pKeys) first = false;
        if (first) {
            EXPECT_GT(at, last) << k.pKeys;
            last = at;
        }
    }
    for (const char* words : {"| Space | skip the spoken line; stop the character |", "| Q | open or close the journal |",
                              "| - (held), Keypad - (held) | zoom the camera out |", "| Left click |", "| F12 |"})
        EXPECT_NE(table.find(words), std::string::npos) << words;
    EXPECT_EQ(table.find("storyteller"), std::string::npos);
}
