#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/stdKob.h"
#include "support/tempDataTree.h"

TEST(KobPack, PacksAFolderThatTheReaderOpensMemberByMember)
{
    TempDataTree tree;
    tree.WriteText("in/Ui/Title.kui", "title");
    tree.WriteText("in/Misc/Templates/global.kot", "kot");
    std::string cmd = std::string("'") + CORVANE_BINARY_DIR + "/bin/kobpack' '" + tree.Abs("in") + "' '" +
                      tree.Abs("in/packed.kob") + "' >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    StdKob* k = stdKob_Open(tree.Abs("in/packed.kob").c_str(), 4);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->numEntries, 2u);
    StdKobMember* m = stdKob_OpenMember(k, "UI\\title.kui");
    ASSERT_NE(m, nullptr);
    char buf[16] = {};
    EXPECT_EQ(stdKob_Read(buf, 1, sizeof buf, m), 5u);
    EXPECT_STREQ(buf, "title");
    stdKob_CloseMember(m);
    stdKob_Close(k);

    // Running it again packs the same files, not the archive inside the folder.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    k = stdKob_Open(tree.Abs("in/packed.kob").c_str(), 4);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->numEntries, 2u);
    stdKob_Close(k);
}
