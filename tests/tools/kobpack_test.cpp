#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/stdKob.h"
#include "support/kobWriter.h"
#include "support/tempDataTree.h"
#include "support/testProgram.h"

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

// The archive's offsets are 32 bits and its counts and lengths 16: past
// them the fields would wrap and the archive read as other members, or as
// other bytes of them. The writer makes no archive then, and kobpack refuses
// a folder that would pass 4 GB from its files' sizes, before reading any.
TEST(KobWriter, AnArchiveWhoseFieldsWouldWrapIsNotMade)
{
    TempDataTree tree;
    KobWriter many;
    for (int i = 0; i < 0x10000; ++i) many.Add("m" + std::to_string(i), {});
    KobWriter longName;
    longName.Add(std::string(0x10000, 'n'), {1, 2, 3});
    KobWriterMember commented;
    commented.name = "c";
    commented.comment.assign(0x10000, 'c');
    KobWriter longComment;
    longComment.Add(commented);
    for (const KobWriter* w : {&many, &longName, &longComment}) {
        EXPECT_FALSE(w->Fits());
        EXPECT_TRUE(w->Build().empty());
        EXPECT_FALSE(w->WriteFile(tree.Abs("out.kob")));
        EXPECT_FALSE(tree.Exists("out.kob"));
    }
    // At the edges they are made, with the counts and lengths as they are.
    KobWriter edge;
    for (int i = 0; i < 0xFFFE; ++i) edge.Add("m" + std::to_string(i), {});
    edge.AddText(std::string(0xFFFF, 'n'), "x");
    ASSERT_TRUE(edge.Fits());
    KobLayout lay;
    const std::vector<uint8_t> bytes = edge.Build(&lay);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[lay.endRecord + 10] | bytes[lay.endRecord + 11] << 8, 0xFFFF);
    EXPECT_EQ(bytes[lay.local.back() + 26] | bytes[lay.local.back() + 27] << 8, 0xFFFF);
}

TEST(KobPack, AFolderThatWouldPassFourGigabytesIsRefusedBeforeItIsRead)
{
    TempDataTree tree;
    ASSERT_TRUE(tree.WriteText("in/a.txt", "small"));
    // Two files of 2 GiB that take no room on the disk.
    for (const char* name : {"in/big1.bik", "in/big2.bik"}) {
        ASSERT_TRUE(tree.WriteText(name, ""));
        std::error_code ec;
        std::filesystem::resize_file(tree.Abs(name), 0x80000000u, ec);
        ASSERT_FALSE(ec) << ec.message();
    }
    // A tool that reads them after all stops at its first large allocation
    // under the sanitizer, not at the machine's memory.
    const pid_t pid = testProgram_Spawn(testProgram_BinDir() + "/kobpack", {tree.Abs("in"), tree.Abs("out.kob")},
                                        {"ASAN_OPTIONS=max_allocation_size_mb=256"}, tree.Abs("errors.txt"));
    ASSERT_GT(pid, 0);
    EXPECT_EQ(testProgram_WaitOrKill(pid, 60000), 1);
    EXPECT_EQ(tree.ReadText("errors.txt"), "kobpack: the archive would pass 4 GB at big2.bik: nothing written\n");
    EXPECT_FALSE(tree.Exists("out.kob"));
    std::filesystem::remove(tree.Abs("in/big1.bik"));
    std::filesystem::remove(tree.Abs("in/big2.bik"));
}
